#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/page_address.h"
#include "harvest/listing_page.h"
#include "harvest/my_thread.h"

namespace quelmo {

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
// still counts.
void TMyThread::WalkListing(const std::string& address) {
  state_.ShopCount = 0;
  state_.ShopsDone = 0;
  const std::vector<std::string> lines = FetchPage(address);
  const StopCheck stop = [this] { return StopRequested(); };
  state_.ShopCount = ReadShopCount(lines, stop);
  if (state_.ShopCount <= 0 || StopRequested()) {
    host_.Synchronize([this] { UpdateStatus(); });
    return;
  }
  // The page stays in memory: the detail fetches overwrite the page file.
  for (const std::string& line : lines) {
    if (IsShopLinkLine(line)) {
      if (const std::optional<std::string> path = ShopDetailPath(line)) ExtractShopDetail(*path);
      ++state_.ShopsDone;
      host_.Synchronize([this] { UpdateStatus(); });
    }
    if (state_.ShopsDone >= state_.ShopCount || StopRequested()) break;
  }
}

}  // namespace quelmo
