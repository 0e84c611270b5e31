#include "tools/demo_site/demo_turnover.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "tools/demo_site/demo_random.h"
#include "tools/demo_site/demo_shops.h"

namespace quelmo::demo {

std::vector<int> ListingShopNumbers(int category, int prefecture, int shopsPerListing, double share,
                                    uint64_t seed, int generation) {
  const int count = AnnouncedShopCount(category, prefecture, shopsPerListing);
  std::vector<int> numbers(count);
  std::iota(numbers.begin(), numbers.end(), 1);
  // Shops to replace per generation: whole ones, and a fraction that the seed rounds. The
  // tolerance keeps 10 % of 50 at 5 whatever the floating point makes of it.
  const double replaced = count * share;
  const int whole = static_cast<int>(std::floor(replaced + 1e-9));
  const double fraction = std::max(0.0, replaced - whole);
  const uint64_t listing = Mix(seed ^ Mix(static_cast<uint64_t>(category * 100 + prefecture)));
  int nextNumber = count + 1;
  std::vector<std::pair<uint64_t, int>> draws(count);  // a draw for each place; lowest leave
  std::vector<int> leaving;
  for (int step = 2; step <= std::min(generation, kMaxGeneration); ++step) {
    const uint64_t stepDraw = Mix(listing + static_cast<uint64_t>(step));
    const int replacing =
        std::min(count, whole + (fraction > 1e-9 && UnitShare(stepDraw) < fraction ? 1 : 0));
    if (replacing == 0) continue;
    for (int place = 0; place < count; ++place) {
      draws[place] = {Mix(stepDraw + Mix(static_cast<uint64_t>(place))), place};
    }
    std::nth_element(draws.begin(), draws.begin() + (replacing - 1), draws.end());
    leaving.clear();
    for (int i = 0; i < replacing; ++i) leaving.push_back(draws[i].second);
    std::sort(leaving.begin(), leaving.end());
    for (const int place : leaving) numbers[place] = nextNumber++;
  }
  return numbers;
}

}  // namespace quelmo::demo
