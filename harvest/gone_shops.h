// Which shops of a previous list have left the site, judged soundly from one run's walks.
//
// A shop's row does not name the listing that linked it, so the rule leans on how the site
// files its shops: a shop's detail path lies in its category's folder ("/sekkotsu-seitai/",
// "/relaxation-esthe/"), and its listing is the one of the prefecture its address begins with.
// A shop is gone when no listing page of the run linked it and the run walked to the end every
// listing that could hold it: the one of its category and prefecture, or, where the path or
// the address does not tell, every listing that the missing part leaves open. A listing walked
// only in part (a failed page, the first page only while more exist, the page bound, a stop)
// or announcing no shop calls none of its shops gone.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "harvest/catalog.h"
#include "harvest/previous_list.h"

namespace quelmo {

class ListingsWalked {
 public:
  // A shop link (its ShopKey) on a page of any listing, walked in full or not.
  void Linked(std::string key) { linked_.insert(std::move(key)); }
  // category and prefecture are indexes (prefecture code - 1).
  void WalkedToTheEnd(size_t category, size_t prefecture) {
    complete_[category][prefecture] = true;
  }

  // The places in list.shops of the shops that have left, in list order.
  std::vector<size_t> GoneShops(const PreviousList& list) const;

 private:
  // prefecture: the index its address names, if it names one.
  bool OnlyWalkedListingsMayHold(std::string_view key, std::optional<size_t> prefecture) const;

  std::unordered_set<std::string> linked_;
  std::array<std::array<bool, kPrefectureNames.size()>, kCategories.size()> complete_{};
};

}  // namespace quelmo
