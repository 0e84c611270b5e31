#include "tools/demo_site/demo_shops.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "harvest/catalog.h"
#include "platform/whole_number.h"

namespace quelmo::demo {
namespace {

struct NamePair {
  std::string_view name;
  std::string_view kana;
};

constexpr std::array<NamePair, 5> kClinicNames{{
    {"さくら接骨院", "サクラセッコツイン"},
    {"みどり鍼灸整骨院", "ミドリシンキュウセイコツイン"},
    {"ひかり整骨院", "ヒカリセイコツイン"},
    {"あおば鍼灸院", "アオバシンキュウイン"},
    {"はるかぜ接骨院", "ハルカゼセッコツイン"},
}};

constexpr std::array<NamePair, 5> kSalonNames{{
    {"Relax & Beauty ルミエール", "リラックスアンドビューティー ルミエール"},
    {"リラクゼーションサロン 凪", "リラクゼーションサロン ナギ"},
    {"エステサロン ミモザ", "エステサロン ミモザ"},
    {"ボディケア ゆらり", "ボディケア ユラリ"},
    {"サロン・ド・ソレイユ", "サロンドソレイユ"},
}};

constexpr std::array<NamePair, 8> kTowns{{
    {"本町", "ホンマチ"},
    {"駅前", "エキマエ"},
    {"中央", "チュウオウ"},
    {"北口", "キタグチ"},
    {"南町", "ミナミマチ"},
    {"緑が丘", "ミドリガオカ"},
    {"桜台", "サクラダイ"},
    {"港", "ミナト"},
}};

constexpr std::array<std::string_view, 3> kBuildings{"さくらビル２Ｆ", "第一ハイツ１０１",
                                                     "Terrace Garden, 3F"};
constexpr std::array<std::string_view, 3> kCreditCards{"VISA、Master、JCB", "不可",
                                                       "VISA, Master, AMEX"};
constexpr std::array<std::string_view, 3> kParking{"あり（3台）", "なし",
                                                   "近隣にコインパーキングあり"};
constexpr std::array<std::string_view, 2> kFeatures{"土曜営業、駅から徒歩5分以内、交通事故治療",
                                                    "個室あり、女性専用、\"当日予約OK\""};

constexpr std::array<std::string_view, 2> kRoots{"/sekkotsu-seitai", "/relaxation-esthe"};

// Full-width digits, as Japanese addresses are usually written.
std::string WideDigit(int digit) {
  static constexpr std::array<std::string_view, 10> kWide{"０", "１", "２", "３", "４",
                                                          "５", "６", "７", "８", "９"};
  return std::string(kWide[digit % 10]);
}

std::string Format(const char* format, int a, int b, int c = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

// Four digits that look random but follow from seed alone.
int FourDigits(int seed, int salt) {
  const uint32_t mixed = (static_cast<uint32_t>(seed) * 31u + salt) * 2654435761u;
  return static_cast<int>((mixed >> 12) % 10'000);
}

// Degrees from millionths, written the way the site's structured data writes them.
std::string Degrees(int micro) { return Format("%d.%06d", micro / 1'000'000, micro % 1'000'000); }

bool ValidPrefecture(int prefecture) {
  return prefecture >= 1 && prefecture <= static_cast<int>(kPrefectureNames.size());
}

// What the number is multiplied by in a shop's id: 1,000 below a thousand, else the power of
// ten above the number, so an id is the category, two digits of prefecture and the number.
int NumberScale(int number) {
  int scale = 1'000;
  while (scale <= number) scale *= 10;
  return scale;
}

}  // namespace

std::string_view CategoryRoot(int category) { return kRoots[category - 1]; }

std::string_view CategoryLabel(int category) {
  std::string_view caption = kCategories[category - 1].caption;
  caption.remove_prefix(caption.find_first_not_of(' '));
  return caption;
}

std::string ListingPath(int category, int prefecture) {
  return std::string(CategoryRoot(category)) + "/list/reg_" + std::to_string(prefecture) + "/";
}

std::optional<Listing> ListingAt(std::string_view path) {
  for (int category = 1; category <= 2; ++category) {
    const std::string prefix = std::string(CategoryRoot(category)) + "/list/reg_";
    if (!path.starts_with(prefix) || !path.ends_with('/')) continue;
    const std::string_view digits = path.substr(prefix.size(), path.size() - prefix.size() - 1);
    const int prefecture = ParseWholeNumber<int>(digits).value_or(0);
    if (!ValidPrefecture(prefecture) || ListingPath(category, prefecture) != path) {
      return std::nullopt;
    }
    return Listing{category, prefecture};
  }
  return std::nullopt;
}

int AnnouncedShopCount(int category, int prefecture, int shopsPerListing) {
  if (shopsPerListing != kBuiltInShopCounts) return shopsPerListing;
  // Tokyo announces more shops than one page links, as a big listing does, and Osaka's clinics
  // fill three pages; the others hold 0 to 4, so some listings are empty.
  if (prefecture == 13) return category == 1 ? 1234 : 856;
  if (prefecture == 27 && category == 1) return 45;
  return (prefecture * 3 + category) % 5;
}

int LinkedShopCount(int category, int prefecture, int shopsPerListing) {
  const int count = AnnouncedShopCount(category, prefecture, shopsPerListing);
  if (shopsPerListing != kBuiltInShopCounts) return count;
  return count < kShopsPerListingPage ? count : kShopsPerListingPage;
}

DemoShop MakeShop(int category, int prefecture, int number) {
  DemoShop shop;
  shop.category = category;
  shop.prefecture = prefecture;
  shop.number = number;
  shop.id = (category * 100 + prefecture) * NumberScale(number) + number;
  shop.layout = static_cast<ShopLayout>(shop.id % 3);
  shop.path = std::string(CategoryRoot(category)) + "/shop/" + std::to_string(shop.id) + "/";

  const NamePair& stem =
      (category == 1 ? kClinicNames : kSalonNames)[(prefecture + number * 2) % 5];
  const NamePair& town = kTowns[(prefecture * 7 + number) % kTowns.size()];
  const bool clinic = category == 1;
  shop.name = std::string(stem.name) + " " + std::string(town.name) + (clinic ? "院" : "店");
  shop.kana = std::string(stem.kana) + " " + std::string(town.kana) + (clinic ? "イン" : "テン");

  shop.postalCode = Format("%03d-%04d", (prefecture * 20 + number) % 1'000, FourDigits(shop.id, 1));
  shop.address = std::string(kPrefectureNames[prefecture - 1]) + "みどり市" +
                 std::string(town.name) + WideDigit(number % 9 + 1) + "丁目" +
                 WideDigit(prefecture % 9 + 1) + "−" + WideDigit(number % 7 + 1);
  shop.building = std::string(kBuildings[shop.id % kBuildings.size()]);
  shop.station = std::string(town.name);
  shop.walkMinutes = number % 9 + 2;

  shop.inquiryPhone =
      Format("0%d-%04d-%04d", prefecture % 9 + 1, FourDigits(shop.id, 2), FourDigits(shop.id, 3));
  shop.reservationPhone = Format("050-%04d-%04d", FourDigits(shop.id, 4), FourDigits(shop.id, 5));
  shop.creditCards = std::string(kCreditCards[number % kCreditCards.size()]);
  shop.parking = std::string(kParking[(prefecture + number) % kParking.size()]);
  shop.features = std::string(kFeatures[category - 1]);
  shop.reviews = shop.id % 37;
  // Roughly north-east to south-west with the prefecture codes, and near the prefecture's
  // other shops however high the number of a newcomer.
  const int spread = number % 10'000;
  shop.latitude = Degrees(45'100'000 - prefecture * 400'000 + spread * 1'300);
  shop.longitude = Degrees(141'500'000 - prefecture * 300'000 + spread * 2'100);
  return shop;
}

std::optional<DemoShop> ShopAtPath(std::string_view path) {
  for (int category = 1; category <= 2; ++category) {
    const std::string prefix = std::string(CategoryRoot(category)) + "/shop/";
    if (!path.starts_with(prefix) || !path.ends_with('/')) continue;
    const std::string_view digits = path.substr(prefix.size(), path.size() - prefix.size() - 1);
    // Three digits of category and prefecture, then the number in three digits or more.
    if (digits.size() < 6 || digits.size() > 9) return std::nullopt;
    const std::optional<int> parsed = ParseWholeNumber<int>(digits);
    if (!parsed) return std::nullopt;
    const int id = *parsed;
    int numberScale = 1;
    for (size_t i = 3; i < digits.size(); ++i) numberScale *= 10;
    const int prefecture = id / numberScale % 100;
    const int number = id % numberScale;
    if (id / numberScale / 100 != category || !ValidPrefecture(prefecture) || number < 1) {
      return std::nullopt;
    }
    // A number of a thousand or more is written without leading zeros, so one shop has one path.
    DemoShop shop = MakeShop(category, prefecture, number);
    if (shop.path != path) return std::nullopt;
    return shop;
  }
  return std::nullopt;
}

}  // namespace quelmo::demo
