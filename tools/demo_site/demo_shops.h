// The demo site's made-up shops: every value follows from the category, the prefecture and
// the shop's number in its listing, so the same address always gives the same page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmo::demo {

inline constexpr int kShopsPerListingPage = 20;
// The setting for the shops of every listing: kBuiltInShopCounts, or 1 to kMaxShopsPerListing.
inline constexpr int kBuiltInShopCounts = 0;
inline constexpr int kMaxShopsPerListing = 5000;

// The category's folder on the site ("/sekkotsu-seitai" for 1, "/relaxation-esthe" for 2).
std::string_view CategoryRoot(int category);
std::string_view CategoryLabel(int category);  // 接骨・鍼灸院 / マッサージ・エステサロン

// A listing: one category in one prefecture.
struct Listing {
  int category = 0;
  int prefecture = 0;
};
// "<category root>/list/reg_<code>/"
std::string ListingPath(int category, int prefecture);
// The listing whose pages are at path (without a query).
std::optional<Listing> ListingAt(std::string_view path);

// How many shops the listing announces, and how many its first page links. With the built-in
// counts each listing page links at most kShopsPerListingPage and names the next page
// (demo_paging.h); with a set count the first page links all of them.
int AnnouncedShopCount(int category, int prefecture, int shopsPerListing);
int LinkedShopCount(int category, int prefecture, int shopsPerListing);

// Which of the detail page layouts a shop's page uses.
enum class ShopLayout { kComplete, kSparse, kDecorated };

// One shop, texts in UTF-8 as a person reads them; the pages escape them for HTML.
struct DemoShop {
  int category = 0;
  int prefecture = 0;
  // Its place in the listing (1-based) as the site first lists it; shops that come later
  // (demo_turnover.h) take the numbers after the listing's count.
  int number = 0;
  int id = 0;  // category, two digits of prefecture, number in at least three digits
  ShopLayout layout = ShopLayout::kComplete;
  std::string path;  // "/sekkotsu-seitai/shop/105001/", "/sekkotsu-seitai/shop/1131234/"
  std::string name;
  std::string kana;
  std::string postalCode;
  std::string address;   // up to the building
  std::string building;  // after a full-width space on the page
  std::string station;
  int walkMinutes = 0;
  std::string inquiryPhone;
  std::string reservationPhone;
  std::string creditCards;
  std::string parking;
  std::string features;
  int reviews = 0;
  std::string latitude;  // as the page writes it
  std::string longitude;
};

DemoShop MakeShop(int category, int prefecture, int number);

// The shop whose detail page is at path, whether or not its listing links it now.
std::optional<DemoShop> ShopAtPath(std::string_view path);

}  // namespace quelmo::demo
