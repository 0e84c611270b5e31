/*
 * Builds the CSV rows the end-to-end tests expect from the demo site's own shop data. DemoShopRow
 * writes each field the way the shop's layout shows it, and DemoEmptyRow gives the row of an
 * unreadable page. DemoRunFile puts the header and one DemoShopRow for each shop of DemoRunShops
 * together, each ending in CR LF. Every row passes through CsvRow, which quotes the fields in
 * UTF-8 and converts the joined line to code page 932.
 */
#include "tests/support/demo_site_rows.h"

#include "harvest/csv_format.h"
#include "platform/codepage.h"
#include "tests/support/test_text.h"

namespace quelmo::test {
namespace {

using demo::DemoShop;
using demo::ShopLayout;

// Fields in UTF-8, quoted and joined as the CSV writes them, then in code page 932.
std::string CsvRow(const std::vector<std::string>& fields) {
  // Every field is quoted, empty ones too, and inner quotes are doubled, so a field a"b becomes
  // "a""b".
  std::string row;
  for (const std::string& field : fields) {
    if (!row.empty()) row += ",";
    row += "\"" + ReplaceAll(field, "\"", "\"\"") + "\"";
  }
  // Conversion comes after joining, so the commas and quotes are converted along with the text.
  return Utf8ToCp932(row);
}

}  // namespace

std::string DemoShopRow(const DemoShop& shop, const std::string& base) {
  const std::string station = shop.station;
  const std::string walk = std::to_string(shop.walkMinutes);
  // The pages write the features' quotes as "&quot;", which the CSV decodes to a full-width
  // closing quote; the decorated page adds "&hellip;".
  std::string features = ReplaceAll(shop.features, "\"", "”");
  std::string access;
  std::string hours;
  // Each layout words its access and hours its own way, and only the decorated page adds a
  // trailing ellipsis to the features.
  switch (shop.layout) {
    case ShopLayout::kComplete:
      access = "JR" + station + "駅 東口から徒歩" + walk + "分 バス停「" + station + "」下車すぐ";
      hours =
          "月〜金 9:00〜20:00 土 9:00〜14:00 定休日：日曜・祝日 "
          "※祝日は10:00〜17:00の短縮営業です。 ※最終受付は終了の30分前です。";
      break;
    case ShopLayout::kSparse:
      access = "JR" + station + "駅から徒歩" + walk + "分";
      hours = "10:00〜19:00（不定休）";
      break;
    case ShopLayout::kDecorated:
      access = "JR" + station + "駅 → 徒歩" + walk + "分";
      hours = "11:00〜21:00（最終受付20:00） 定休日：火曜";
      features += "…";
      break;
  }
  // A sparse page has no reservation phone, reviews or coordinates, so those fields stay empty and
  // parking shows the dash.
  const bool sparse = shop.layout == ShopLayout::kSparse;
  return CsvRow({
      shop.name,
      shop.kana,
      shop.postalCode,
      shop.address + " " + shop.building,
      access,
      sparse ? "" : shop.reservationPhone,
      shop.inquiryPhone,
      hours,
      std::string(demo::CategoryLabel(shop.category)),
      features,
      shop.creditCards,
      sparse ? "―" : shop.parking,
      sparse ? "" : std::to_string(shop.reviews),
      sparse ? "" : shop.latitude,
      sparse ? "" : shop.longitude,
      base + shop.path,
  });
}

std::string DemoEmptyRow(const std::string& url) {
  // Sixteen fields, like DemoShopRow's: all empty except card and parking at indexes 10 and 11 and
  // the address at 15.
  std::vector<std::string> fields(16);
  fields[10] = fields[11] = "―";  // credit card and parking start as "―"
  fields[15] = url;
  return CsvRow(fields);
}

std::vector<DemoShop> DemoRunShops(const std::vector<int>& categories,
                                   const std::vector<int>& prefectures, int shopsPerListing) {
  // Shops come category by category, then prefecture by prefecture, then by number from 1 to the
  // linked count, so a count of zero or less adds nothing for that pair.
  std::vector<DemoShop> shops;
  for (const int category : categories) {
    for (const int prefecture : prefectures) {
      const int linked = demo::LinkedShopCount(category, prefecture, shopsPerListing);
      for (int number = 1; number <= linked; ++number) {
        shops.push_back(demo::MakeShop(category, prefecture, number));
      }
    }
  }
  return shops;
}

std::string DemoRunFile(const std::vector<int>& categories, const std::vector<int>& prefectures,
                        int shopsPerListing, const std::string& base) {
  // The header is asked for in code page 932 so that it matches the rows' encoding.
  std::string file = CsvHeaderLine(CsvEncoding::kCp932) + "\r\n";
  for (const DemoShop& shop : DemoRunShops(categories, prefectures, shopsPerListing)) {
    file += DemoShopRow(shop, base) + "\r\n";
  }
  return file;
}

}  // namespace quelmo::test
