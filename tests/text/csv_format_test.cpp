#include "harvest/csv_format.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace quelmo {
namespace {

std::string Sjis(std::string_view utf8) { return Utf8ToCp932(utf8); }

TEST(CsvHeaderLine, IsTheFixedShiftJisHeaderOf224Bytes) {
  EXPECT_EQ(CsvHeaderLine().size(), 224u);
  EXPECT_EQ(Cp932ToUtf8(CsvHeaderLine()),
            "\"施設名\",\"施設名カナ\",\"郵便番号\",\"住所\",\"アクセス\",\"予約電話番号\","
            "\"お問い合わせ電話番号\",\"営業時間・定休日\",\"カテゴリ\",\"特徴\","
            "\"クレジットカード\",\"駐車場\",\"口コミ件数\",\"緯度（世界測地系）\","
            "\"経度（世界測地系）\",\"詳細ページURL\"");
}

TEST(CsvHeaderLine, InUtf8IsTheSameNamesAfterAByteOrderMark) {
  EXPECT_EQ(CsvHeaderLine(CsvEncoding::kUtf8), "\xEF\xBB\xBF" + Cp932ToUtf8(CsvHeaderLine()));
}

TEST(FormatCsvRecord, InUtf8TheSameRowInUtf8) {
  ShopRecord r = EmptyShopRecord(CsvEncoding::kUtf8);
  r.Name = "𠮷野家, \"本店\" &quot;";
  r.DetailUrl = "https://www.quelmo.jp/shop/1/";
  EXPECT_EQ(
      FormatCsvRecord(r, CsvEncoding::kUtf8),
      "\"𠮷野家, \"\"本店\"\" ”\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"―\",\"―\",\"\","
      "\"\",\"\",\"https://www.quelmo.jp/shop/1/\"");
  EXPECT_EQ(EmptyShopRecord(CsvEncoding::kCp932).CreditCard, Sjis("―"));
}

TEST(FormatCsvRecord, EmptyPageGivesQuotedEmptiesDashesAndTheAddress) {
  ShopRecord r;
  r.DetailUrl = "https://www.quelmo.jp/shop/1/";
  EXPECT_EQ(FormatCsvRecord(r), "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"" + Sjis("―") +
                                    "\",\"" + Sjis("―") +
                                    "\",\"\",\"\",\"\",\"https://www.quelmo.jp/shop/1/\"");
}

TEST(FormatCsvRecord, ValuesAreDecodedAndQuotedSoEachRowKeepsSixteenFields) {
  ShopRecord r;
  r.Name = Sjis("整骨院, 本店");
  r.NameKana = "&quot;A&amp;B&quot;";
  r.Features = "say \"hi\"";
  r.Access = Sjis("駅から5分&nbsp;");
  const std::string line = FormatCsvRecord(r);
  EXPECT_EQ(line.substr(0, line.find(Sjis("―")) - 2),
            "\"" + Sjis("整骨院, 本店") + "\",\"" + Sjis("”A&B”") + "\",\"\",\"\",\"" +
                Sjis("駅から5分 ") + "\",\"\",\"\",\"\",\"\",\"say \"\"hi\"\"\"");
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace quelmo
