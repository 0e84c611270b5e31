/*
 * Finds the shops of a previous list that no listing page of the run linked and that only listings
 * walked to their end could hold. GoneShops builds one PrefectureReader per list, skips shops with
 * an empty or linked key, and checks the rest against complete_, narrowed by the category the
 * key's folder tells and the prefecture the address tells.
 */
#include "harvest/gone_shops.h"

#include <optional>
#include <string_view>
#include <vector>

#include "harvest/value_encoding.h"

namespace quelmo {
namespace {

// The category whose folder the shop's path lies in; nullopt when none or both.
std::optional<size_t> CategoryOfKey(std::string_view key) {
  std::optional<size_t> found;
  for (size_t c = 0; c < kCategories.size(); ++c) {
    const std::string_view listing = kCategories[c].listingPath;
    // Without "list/", find gives npos and the whole listing path serves as the folder.
    const std::string_view folder = listing.substr(0, listing.find("list/"));
    if (key.find(folder) == std::string_view::npos) continue;
    // A key inside two folders tells no category, so every category stays open.
    if (found) return std::nullopt;
    found = c;
  }
  return found;
}

// The prefecture an address begins with, after the postal code the site may put in front of it
// ("〒150-0001 東京都...") and spaces; the texts made once for a whole list.
class PrefectureReader {
 public:
  explicit PrefectureReader(CsvEncoding encoding)
      : leads_{FromPageText("〒", encoding), FromPageText("　", encoding), " ", "-"} {
    for (char digit = '0'; digit <= '9'; ++digit) leads_.emplace_back(1, digit);
    for (const std::string_view name : kPrefectureNames) {
      names_.push_back(FromPageText(name, encoding));
    }
  }

  std::optional<size_t> Read(std::string_view address) const {
    // Passes repeat until one strips nothing, so leads in any order and number go: "〒150-0001 "
    // loses the mark, its digits, the dash and the space.
    for (bool skipped = true; skipped;) {
      skipped = false;
      for (const std::string& lead : leads_) {
        if (address.starts_with(lead)) {
          address.remove_prefix(lead.size());
          skipped = true;
        }
      }
    }
    // The first name in kPrefectureNames order that starts the rest wins.
    for (size_t p = 0; p < names_.size(); ++p) {
      if (address.starts_with(names_[p])) return p;
    }
    return std::nullopt;
  }

 private:
  std::vector<std::string> leads_;
  std::vector<std::string> names_;
};

}  // namespace

bool ListingsWalked::OnlyWalkedListingsMayHold(std::string_view key,
                                               std::optional<size_t> prefecture) const {
  const std::optional<size_t> category = CategoryOfKey(key);
  for (size_t c = 0; c < kCategories.size(); ++c) {
    // An unknown part leaves every index open: no category with prefecture 12 needs every
    // category's listing of prefecture 12 complete.
    if (category && c != *category) continue;
    for (size_t p = 0; p < kPrefectureNames.size(); ++p) {
      if (prefecture && p != *prefecture) continue;
      if (!complete_[c][p]) return false;
    }
  }
  return true;
}

std::vector<size_t> ListingsWalked::GoneShops(const PreviousList& list) const {
  const PrefectureReader prefectures(list.encoding);
  std::vector<size_t> gone;
  for (size_t i = 0; i < list.shops.size(); ++i) {
    const PreviousShop& shop = list.shops[i];
    if (shop.key.empty() || linked_.contains(shop.key)) continue;
    if (OnlyWalkedListingsMayHold(shop.key, prefectures.Read(shop.address))) gone.push_back(i);
  }
  return gone;
}

}  // namespace quelmo
