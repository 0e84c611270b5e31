// A shop page scanned for a UTF-8 file gives the values of the Shift-JIS file, in UTF-8, and
// keeps the characters Shift-JIS lacks.
#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "harvest/shop_page.h"

namespace quelmo::test {
namespace {

// Never asks to stop, so every line of the page is scanned.
const StopCheck kNeverStop = [] { return false; };

// Lists the record's fields in the CSV's column order, so column k here matches column k of the
// row.
std::array<std::string, 16> Fields(const ShopRecord& r) {
  return {r.Name,        r.NameKana,         r.PostalCode,   r.Address,
          r.Access,      r.ReservationPhone, r.InquiryPhone, r.BusinessHours,
          r.Category,    r.Features,         r.CreditCard,   r.Parking,
          r.ReviewCount, r.Latitude,         r.Longitude,    r.DetailUrl};
}

TEST(ShopPageUtf8, EveryFixtureGivesTheShiftJisValuesInUtf8) {
  for (const char* fixture : {"detail_full_page.html", "detail_features_before_name.html",
                              "detail_first_and_last_wins.html", "detail_gathered_blocks.html",
                              "detail_invalid_utf8.html", "detail_short_page_offsets.html"}) {
    SCOPED_TRACE(fixture);
    const std::vector<std::string> lines = FixtureLines(fixture);
    // The same lines are scanned for each encoding, so any difference comes from the encoding
    // alone.
    const auto cp932 = Fields(ScanShopDetail(lines, kNeverStop, CsvEncoding::kCp932));
    const auto utf8 = Fields(ScanShopDetail(lines, kNeverStop, CsvEncoding::kUtf8));
    for (size_t column = 0; column < cp932.size(); ++column) {
      // Converting the UTF-8 value to CP932 must give the CP932 scan's value byte for byte.
      EXPECT_EQ(Utf8ToCp932(utf8[column]), cp932[column]) << "column " << column;
    }
  }
  // Column 10's "―" default holds for a UTF-8 scan too.
  EXPECT_EQ(Fields(ScanShopDetail({}, kNeverStop, CsvEncoding::kUtf8))[10], "―");
}

TEST(ShopPageUtf8, KeepsCharactersShiftJisLacks) {
  std::vector<std::string> lines = FixtureLines("detail_full_page.html");
  for (std::string& line : lines) {
    if (const size_t at = line.find("ひかり接骨院 原宿院");
        at != std::string::npos && line.find("<title>") == std::string::npos) {
      // Only the name line is changed, not the title, and 𠮷 has no CP932 code.
      line.replace(at, std::string("ひかり").size(), "𠮷");
    }
  }
  EXPECT_EQ(ScanShopDetail(lines, kNeverStop, CsvEncoding::kUtf8).Name, "𠮷接骨院 原宿院");
  // The CP932 scan has no code for the character and puts "?" in its place.
  EXPECT_EQ(Cp932ToUtf8(ScanShopDetail(lines, kNeverStop, CsvEncoding::kCp932).Name),
            "?接骨院 原宿院");
}

}  // namespace
}  // namespace quelmo::test
