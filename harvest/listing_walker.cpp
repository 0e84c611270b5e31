#include <optional>
#include <string>
#include <vector>

#include "harvest/listing_page.h"
#include "harvest/my_thread.h"

namespace quelmo {

// Hands every shop linked on the listing's first page to ExtractShopDetail, up to the count
// the listing announces, and shows progress after each one.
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
      if (const std::optional<std::string> path = ShopLinkPath(line)) ExtractShopDetail(*path);
      ++state_.ShopsDone;
      host_.Synchronize([this] { UpdateStatus(); });
    }
    if (state_.ShopsDone >= state_.ShopCount || StopRequested()) break;
  }
}

}  // namespace quelmo
