#include "harvest/gone_shops.h"

#include <optional>
#include <string_view>

#include "platform/codepage.h"

namespace quelmo {
namespace {

// The category whose folder the shop's path lies in; nullopt when none or both.
std::optional<size_t> CategoryOfKey(std::string_view key) {
  std::optional<size_t> found;
  for (size_t c = 0; c < kCategories.size(); ++c) {
    const std::string_view listing = kCategories[c].listingPath;
    const std::string_view folder = listing.substr(0, listing.find("list/"));
    if (key.find(folder) == std::string_view::npos) continue;
    if (found) return std::nullopt;
    found = c;
  }
  return found;
}

// The prefecture the address begins with, spaces before it aside.
std::optional<size_t> PrefectureOfAddress(std::string_view address, CsvEncoding encoding) {
  address.remove_prefix(std::min(address.find_first_not_of(' '), address.size()));
  for (size_t p = 0; p < kPrefectureNames.size(); ++p) {
    const std::string name = encoding == CsvEncoding::kUtf8 ? std::string(kPrefectureNames[p])
                                                            : Utf8ToCp932(kPrefectureNames[p]);
    if (address.starts_with(name)) return p;
  }
  return std::nullopt;
}

}  // namespace

bool ListingsWalked::MayHoldOnlyWalked(const PreviousShop& shop, CsvEncoding encoding) const {
  const std::optional<size_t> category = CategoryOfKey(shop.key);
  const std::optional<size_t> prefecture = PrefectureOfAddress(shop.address, encoding);
  for (size_t c = 0; c < kCategories.size(); ++c) {
    if (category && c != *category) continue;
    for (size_t p = 0; p < kPrefectureNames.size(); ++p) {
      if (prefecture && p != *prefecture) continue;
      if (!complete_[c][p]) return false;
    }
  }
  return true;
}

std::vector<size_t> ListingsWalked::GoneShops(const PreviousList& list) const {
  std::vector<size_t> gone;
  for (size_t i = 0; i < list.shops.size(); ++i) {
    const PreviousShop& shop = list.shops[i];
    if (shop.key.empty() || linked_.contains(shop.key)) continue;
    if (MayHoldOnlyWalked(shop, list.encoding)) gone.push_back(i);
  }
  return gone;
}

}  // namespace quelmo
