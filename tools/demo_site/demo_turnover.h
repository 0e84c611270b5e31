// Shops that come and go between runs. A listing's first generation links its shops 1 to its
// count; each later one replaces a share of the shops of the generation before, chosen by the
// seed, by shops the listing never linked before, in the places of those that left. The count
// a listing announces stays the same.
#pragma once

#include <cstdint>
#include <vector>

namespace quelmo::demo {

inline constexpr int kMaxGeneration = 100;

struct TurnoverSettings {
  double share = 0;    // of a listing's shops replaced in each new generation, 0 to 1
  int generation = 1;  // what every listing serves first, 1 to kMaxGeneration
};

// The numbers (MakeShop) of the shops the listing links in generation, in listing order.
// Newcomers take the numbers after the highest the listing linked before, so a shop that left
// never comes back. A share that is not a whole number of shops is rounded up or down by the
// seed in each generation, so that small listings change now and then too.
std::vector<int> ListingShopNumbers(int category, int prefecture, int shopsPerListing, double share,
                                    uint64_t seed, int generation);

}  // namespace quelmo::demo
