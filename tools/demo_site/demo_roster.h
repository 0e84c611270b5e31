// Which shops each listing of the running site links now. Every listing starts in the
// generation the settings give and moves on to the next (demo_turnover.h) when its first page
// is asked again after it went out as it is in this generation: a repeat walk of the same
// listings meets new shops and misses those that left, while the later pages of one walk and a
// retry after a fault stay in the generation they began in. A shop's detail page is there
// while its listing links it. Thread-safe: a first page asked while another may still be going
// out whole waits for that answer to end, so that a quick repeat walk is never taken for a retry.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "tools/demo_site/demo_shops.h"
#include "tools/demo_site/demo_turnover.h"

namespace quelmo::demo {

// The shops a listing links in one generation.
struct LinkedShops {
  std::vector<int> numbers;  // in listing order
  std::vector<int> sorted;   // the same, for Has

  bool Has(int number) const;
};

class ShopRoster {
 public:
  // shopsPerListing: as DemoSiteSettings has it.
  explicit ShopRoster(int shopsPerListing, TurnoverSettings turnover = {}, uint64_t seed = 1);

  int shopsPerListing() const { return shopsPerListing_; }
  std::shared_ptr<const LinkedShops> Linked(const Listing& listing) const;
  // The listing's first page is being asked: the next generation when the first page already
  // went out as it is in this one. mayGoOutWhole: the answer will be the page as it is (not a
  // fault), unless the client leaves; FirstPageAnswered then tells how it went.
  void FirstPageAsked(const Listing& listing, bool mayGoOutWhole);
  // The answer of a first page asked with mayGoOutWhole has ended; whole: it went out as it is.
  void FirstPageAnswered(const Listing& listing, bool whole);

 private:
  struct State {
    int generation = 1;
    bool firstPageServed = false;
    bool answering = false;                    // a first page that may go out whole is being sent
    std::shared_ptr<const LinkedShops> shops;  // of generation, made when first asked
  };
  State& StateOf(const Listing& listing) const;  // with mutex_ held

  const int shopsPerListing_;
  const TurnoverSettings turnover_;
  const uint64_t seed_;
  mutable std::mutex mutex_;
  std::condition_variable answered_;
  mutable std::map<std::pair<int, int>, State> states_;
};

}  // namespace quelmo::demo
