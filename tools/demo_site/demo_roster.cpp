/*
 * Keeps, for each listing, a generation number and the shop set built for it, all behind one
 * mutex. Linked builds that set lazily from the generation. FirstPageAsked and FirstPageAnswered
 * bracket each first-page answer that may go out whole, and the next such request waits between
 * them. The generation moves on only after a first page has gone out whole, so an unfinished or
 * faulted answer leaves a retry in the same generation.
 */
#include "tools/demo_site/demo_roster.h"

#include <algorithm>

namespace quelmo::demo {

// Only valid because Linked fills sorted with a sorted copy of numbers.
bool LinkedShops::Has(int number) const {
  return std::binary_search(sorted.begin(), sorted.end(), number);
}

ShopRoster::ShopRoster(int shopsPerListing, TurnoverSettings turnover, uint64_t seed)
    : shopsPerListing_(shopsPerListing), turnover_(turnover), seed_(seed) {}

// The key is (category, prefecture), and the caller must hold mutex_; states_ is mutable so that
// the const Linked can create entries. A new entry starts at the configured generation clamped to
// 1..kMaxGeneration, so a setting of 0 becomes 1.
ShopRoster::State& ShopRoster::StateOf(const Listing& listing) const {
  const auto [it, added] = states_.try_emplace({listing.category, listing.prefecture});
  if (added) it->second.generation = std::clamp(turnover_.generation, 1, kMaxGeneration);
  return it->second;
}

// A shared_ptr is returned so a page being rendered keeps its set even if FirstPageAsked resets
// state.shops meanwhile.
std::shared_ptr<const LinkedShops> ShopRoster::Linked(const Listing& listing) const {
  std::lock_guard lock(mutex_);
  State& state = StateOf(listing);
  if (!state.shops) {
    auto shops = std::make_shared<LinkedShops>();
    shops->numbers = ListingShopNumbers(listing.category, listing.prefecture, shopsPerListing_,
                                        turnover_.share, seed_, state.generation);
    shops->sorted = shops->numbers;
    std::sort(shops->sorted.begin(), shops->sorted.end());
    state.shops = std::move(shops);
  }
  return state.shops;
}

void ShopRoster::FirstPageAsked(const Listing& listing, bool mayGoOutWhole) {
  std::unique_lock lock(mutex_);
  State& state = StateOf(listing);
  // The client has the answer before its sender has told how it went.
  answered_.wait(lock, [&state] { return !state.answering; });
  // A fault answer leaves answering false, since FirstPageAnswered is never called for it and
  // would otherwise block every later first page.
  state.answering = mayGoOutWhole;
  // The generation advances only once the last first page went out whole, and it stops at
  // kMaxGeneration.
  if (!state.firstPageServed || state.generation == kMaxGeneration) return;
  ++state.generation;
  state.firstPageServed = false;
  // Dropping the set makes the next Linked call build the new generation's shops.
  state.shops.reset();
}

void ShopRoster::FirstPageAnswered(const Listing& listing, bool whole) {
  {
    std::lock_guard lock(mutex_);
    State& state = StateOf(listing);
    state.answering = false;
    // With whole false, the next first page stays in this generation, as a retry should.
    state.firstPageServed = whole;
  }
  // Notifying after the lock is released wakes any FirstPageAsked waiting on this or another
  // listing, and each recheck is done under the lock.
  answered_.notify_all();
}

}  // namespace quelmo::demo
