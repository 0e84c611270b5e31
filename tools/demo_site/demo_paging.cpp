/*
 * Works out how a listing's shops split into pages and writes the links between those pages.
 * ShopsPerPage is the one place where the two modes differ: the built-in counts use
 * kShopsPerListingPage shops a page, and a set count puts every announced shop on one page. The
 * parameter readers turn a request target into a page number, which ListingPage then checks
 * against ListingPageCount.
 */
#include "tools/demo_site/demo_paging.h"

#include <algorithm>

#include "platform/whole_number.h"
#include "tools/demo_site/demo_shops.h"

namespace quelmo::demo {

namespace {

int ShopsPerPage(int announcedShops, int shopsPerListing) {
  // max(1, ...) keeps the divisor positive for a listing of 0 shops.
  return shopsPerListing == kBuiltInShopCounts ? kShopsPerListingPage : std::max(1, announcedShops);
}

}  // namespace

int ListingPageCount(int announcedShops, int shopsPerListing) {
  const int perPage = ShopsPerPage(announcedShops, shopsPerListing);
  // Ceiling division with a floor of 1: 45 shops at 20 a page give (45 + 19) / 20 = 3 pages.
  return std::max(1, (announcedShops + perPage - 1) / perPage);
}

ShopNumbers ShopsOnListingPage(int announcedShops, int shopsPerListing, int page) {
  const int perPage = ShopsPerPage(announcedShops, shopsPerListing);
  // With 45 shops at 20 a page, page 3 holds places 41 to 45, and a page past the end gives last
  // below first.
  return {(page - 1) * perPage + 1, std::min(announcedShops, page * perPage)};
}

std::string_view PageParameter(std::string_view target) {
  const size_t query = target.find('?');
  if (query == std::string_view::npos) return {};
  std::string_view rest = target.substr(query + 1);
  while (!rest.empty()) {
    const std::string_view pair = rest.substr(0, rest.find('&'));
    // The first "page=" pair is taken as is, without percent-decoding, so "?sort=x&page=3" gives
    // "3".
    if (pair.starts_with("page=")) return pair.substr(5);
    // min keeps remove_prefix in range when the last pair has no '&' after it.
    rest.remove_prefix(std::min(rest.size(), pair.size() + 1));
  }
  return {};
}

int RequestedListingPage(std::string_view pageParameter) {
  if (pageParameter.empty()) return 1;
  const int page = ParseWholeNumber<int>(pageParameter).value_or(0);
  // Zero, negative and unparsable values all become 0, which ListingPage treats as out of range.
  return page < 1 ? 0 : page;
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
