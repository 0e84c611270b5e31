#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "common/site_link.h"
#include "harvest/listing_page.h"
#include "harvest/my_thread.h"
#include "harvest/next_page_link.h"

namespace quelmo {
namespace {

// A listing whose next links never end (or lead round in a circle of new addresses) costs at
// most this many pages.
constexpr int kMaxListingPages = 200;

}  // namespace

// The path of the shop a link line leads to on this site, percent-encoded: a root-relative
// path, or a full address on the site's own host ("https://host/..." gives "//host/..." from
// the line's first "/"). nullopt for a link without one, or to another host.
std::optional<std::string> TMyThread::ShopDetailPath(std::string_view line) const {
  const std::optional<std::string> path = ShopLinkPath(line);
  if (!path) return std::nullopt;
  const std::optional<SiteLink> link = ResolveSiteLink(conditions_.siteBase + "/", *path);
  if (!link) return std::nullopt;
  return link->pathAndQuery;
}

// Hands every shop linked on the listing's first page to ExtractShopDetail, up to the count
// the listing announces, and shows progress after each one. A link without a path on this site
// still counts. With every page asked for, it goes on to the page that each page names as the
// next, counting shops across pages; a shop the listing already gave is not taken again.
void TMyThread::WalkListing(const std::string& address) {
  state_.ShopCount = 0;
  state_.ShopsDone = 0;
  state_.FirstPageShops.reset();
  std::string pageAddress = address;
  std::set<std::string> visited{address};
  // Later pages come back in libcurl's spelling of an address; so does a link back to page 1.
  if (const std::optional<SiteLink> self = ResolveSiteLink(address, address)) {
    visited.insert(self->address);
  }
  std::optional<std::set<std::string>> shopsTaken;  // detail paths, across the listing's pages
  if (conditions_.allPages) shopsTaken.emplace();
  for (int pagesRead = 1;; ++pagesRead) {
    const PageLines lines = FetchPage(pageAddress, AnnouncesShopCount);
    if (pagesRead == 1) {
      if (!lines.empty()) ++listingsRead_;
      state_.ShopCount = ReadShopCount(lines, [this] { return StopRequested(); });
      if (state_.ShopCount <= 0 || StopRequested()) {
        host_.Synchronize([this] { UpdateStatus(); });
        return;
      }
      if (!conditions_.allPages) {
        const auto links = std::count_if(lines.begin(), lines.end(), IsShopLinkLine);
        state_.FirstPageShops = std::min(static_cast<int>(links), state_.ShopCount);
      }
    }
    if (!TakeShopsOnPage(lines, shopsTaken) || !conditions_.allPages ||
        pagesRead == kMaxListingPages) {
      return;
    }
    const std::optional<SiteLink> next = FindNextPageLink(lines, pageAddress);
    if (!next || !visited.insert(next->address).second) return;
    pageAddress = next->address;
  }
}

// The shops of one listing page, in page order; false when the walk ends here: the page links
// no shop new to the listing, the count is reached, or the run is stopping. With shopsTaken, a
// shop already in it is passed over without a count (a site that ignores the page number
// gives the same shops on every page), and each shop taken is added to it.
bool TMyThread::TakeShopsOnPage(const PageLines& lines,
                                std::optional<std::set<std::string>>& shopsTaken) {
  if (conditions_.since) NoteLinkedShops(lines);
  bool linksNewShop = false;
  // The page stays in memory: the detail fetches overwrite the page file.
  for (const std::string_view line : lines) {
    if (IsShopLinkLine(line)) {
      const std::optional<std::string> path = ShopDetailPath(line);
      if (path && shopsTaken && !shopsTaken->insert(*path).second) continue;
      if (path) {
        linksNewShop = true;
        VisitShop(*path);
      }
      ++state_.ShopsDone;
      host_.Synchronize([this] { UpdateStatus(); });
    }
    if (state_.ShopsDone >= state_.ShopCount || StopRequested()) return false;
  }
  return linksNewShop;
}

}  // namespace quelmo
