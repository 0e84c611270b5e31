#include "tools/demo_site/demo_paging.h"

#include <algorithm>
#include <charconv>

namespace quelmo::demo {

int ListingPageCount(int announcedShops) {
  return std::max(1, (announcedShops + kShopsPerListingPage - 1) / kShopsPerListingPage);
}

ShopNumbers ShopsOnListingPage(int announcedShops, int page) {
  const int first = (page - 1) * kShopsPerListingPage + 1;
  return {first, std::min(announcedShops, page * kShopsPerListingPage)};
}

int RequestedListingPage(std::string_view pageParameter) {
  if (pageParameter.empty()) return 1;
  int page = 0;
  const auto [end, ec] =
      std::from_chars(pageParameter.data(), pageParameter.data() + pageParameter.size(), page);
  if (ec != std::errc() || end != pageParameter.data() + pageParameter.size() || page < 1) {
    return 0;
  }
  return page;
}

std::string LaterPagePager(const std::string& listingPath, int page, int pageCount) {
  const std::string before =
      page == 2 ? listingPath : listingPath + "?page=" + std::to_string(page - 1);
  std::string pager = "  <nav class=\"pager\">\n    <a href=\"" + before +
                      "\" class=\"pager_prev\" rel=\"prev\">前へ</a>\n"
                      "    <span class=\"pager_current\">" +
                      std::to_string(page) + "</span>\n";
  if (page < pageCount) {
    const std::string next = listingPath + "?page=" + std::to_string(page + 1);
    pager += "    <a class=\"pager_next\" rel=\"next\"\n       href=\"" + next + "\">次へ</a>\n";
  }
  return pager + "  </nav>\n";
}

std::string LaterPageHeadLink(int page, int pageCount) {
  if (page >= pageCount) return "";
  return "<link rel='next' href='?page=" + std::to_string(page + 1) + "'>";
}

}  // namespace quelmo::demo
