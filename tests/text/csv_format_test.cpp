/*
 * Checks how harvested values become CSV text. DecodeEntities turns the site's character
 * references into text in the chosen encoding, CsvHeaderLine gives the fixed header, and
 * FormatCsvRecord decodes, quotes and guards each of a ShopRecord's sixteen fields. Expected
 * values are written in UTF-8 and passed through Sjis for the code page 932 runs, so one readable
 * literal serves both encodings. Cp932ToUtf8 goes the other way, so the header can be compared by
 * its names.
 */
#include "harvest/csv_format.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace quelmo {
namespace {

// Turns a readable UTF-8 literal into the code page 932 bytes the functions under test expect; a
// character that code page lacks would come out as "?".
std::string Sjis(std::string_view utf8) { return Utf8ToCp932(utf8); }

// One input and the exact text it must give.
struct Case {
  std::string input;
  std::string expected;
};

TEST(DecodeEntities, DecodesTheSitesReferencesInOrder) {
  // Names match without regard to case, the semicolon after nbsp is optional, and "&amp;quot;"
  // shows that the "&" made from "&amp;" is never read again as the start of a reference.
  const Case cases[] = {
      {"it&#039;s", "it's"},
      {"&infin;&rsquo;&times;&rarr;&darr;", Sjis("∞’×→↓")},
      {Sjis("11:00&nbsp;(最終)"), Sjis("11:00 (最終)")},
      {"a&nbsp;;b", "a ;b"},  // one semicolon belongs to the reference
      {"a&nbspb", "a b"},
      {"&quot;x&quot;", Sjis("”x”")},
      {"&#9833;&#10145;&hellip;", Sjis("♪→…")},
      {"&amp;quot;", "&quot;"},  // made by the last row, never decoded again
      {"&amp;amp;", "&amp;"},
      {"&AMP;&Quot;&NBSP&HeLLiP;", Sjis("&” …")},
      {"&#39; &lt; &gt; &#12354; &copy;", "&#39; &lt; &gt; &#12354; &copy;"},  // left alone
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeEntities(c.input, CsvEncoding::kCp932), c.expected) << c.input;
  }
}

TEST(DecodeEntities, InUtf8TheSameReferencesAsUtf8) {
  const std::string all =
      "&#039;&infin;&rsquo;&nbsp;&nbsp&times;&rarr;&darr;&quot;&#9833;&#10145;&hellip;&amp;";
  // Both "&nbsp;" and "&nbsp" give a plain space, which is why two spaces follow the apostrophe's
  // neighbours here.
  EXPECT_EQ(DecodeEntities(all, CsvEncoding::kUtf8), "'∞’  ×→↓”♪→…&");
  // The same characters the Shift-JIS file gets.
  EXPECT_EQ(Utf8ToCp932(DecodeEntities(all, CsvEncoding::kUtf8)),
            DecodeEntities(all, CsvEncoding::kCp932));
  // The "quot;" after a decoded "&AMP;" stays literal, and a numeric reference outside the list is
  // kept as it is.
  EXPECT_EQ(DecodeEntities("&AMP;quot; &#12354;", CsvEncoding::kUtf8), "&quot; &#12354;");
}

TEST(CsvHeaderLine, IsTheFixedShiftJisHeaderOf224Bytes) {
  // The length counts code page 932 bytes, where each Japanese character of the header takes two.
  EXPECT_EQ(CsvHeaderLine(CsvEncoding::kCp932).size(), 224u);
  EXPECT_EQ(Cp932ToUtf8(CsvHeaderLine(CsvEncoding::kCp932)),
            "\"施設名\",\"施設名カナ\",\"郵便番号\",\"住所\",\"アクセス\",\"予約電話番号\","
            "\"お問い合わせ電話番号\",\"営業時間・定休日\",\"カテゴリ\",\"特徴\","
            "\"クレジットカード\",\"駐車場\",\"口コミ件数\",\"緯度（世界測地系）\","
            "\"経度（世界測地系）\",\"詳細ページURL\"");
}

TEST(CsvHeaderLine, InUtf8IsTheSameNamesAfterAByteOrderMark) {
  // The UTF-8 header is the code page 932 header converted, after the three bytes of a byte order
  // mark.
  EXPECT_EQ(CsvHeaderLine(CsvEncoding::kUtf8),
            "\xEF\xBB\xBF" + Cp932ToUtf8(CsvHeaderLine(CsvEncoding::kCp932)));
}

TEST(FormatCsvRecord, InUtf8TheSameRowInUtf8) {
  ShopRecord r = EmptyShopRecord(CsvEncoding::kUtf8);
  // The first character exists only in UTF-8, the comma stays inside the field because the field
  // is quoted, each embedded quote is doubled, and "&quot;" is decoded.
  r.Name = "𠮷野家, \"本店\" &quot;";
  r.DetailUrl = "https://www.quelmo.jp/shop/1/";
  EXPECT_EQ(
      FormatCsvRecord(r, CsvEncoding::kUtf8),
      "\"𠮷野家, \"\"本店\"\" ”\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"―\",\"―\",\"\","
      "\"\",\"\",\"https://www.quelmo.jp/shop/1/\"");
  // The dash in the credit-card field is converted into the record's encoding.
  EXPECT_EQ(EmptyShopRecord(CsvEncoding::kCp932).CreditCard, Sjis("―"));
}

TEST(FormatCsvRecord, EmptyPageGivesQuotedEmptiesDashesAndTheAddress) {
  // A default ShopRecord, not one from EmptyShopRecord, still shows the dash in fields eleven and
  // twelve.
  ShopRecord r;
  r.DetailUrl = "https://www.quelmo.jp/shop/1/";
  EXPECT_EQ(FormatCsvRecord(r, CsvEncoding::kCp932),
            "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"" + Sjis("―") + "\",\"" +
                Sjis("―") + "\",\"\",\"\",\"\",\"https://www.quelmo.jp/shop/1/\"");
}

TEST(FormatCsvRecord, ValuesAreDecodedAndQuotedSoEachRowKeepsSixteenFields) {
  ShopRecord r;
  r.Name = Sjis("整骨院, 本店");
  r.NameKana = "&quot;A&amp;B&quot;";
  r.Features = "say \"hi\"";
  r.Access = Sjis("駅から5分&nbsp;");
  const std::string line = FormatCsvRecord(r, CsvEncoding::kCp932);
  // find gives the dash's first byte; stepping back two drops the comma and opening quote before
  // it, so the prefix ends at the closing quote of field ten, the doubled quotes of "say ""hi""".
  EXPECT_EQ(line.substr(0, line.find(Sjis("―")) - 2),
            "\"" + Sjis("整骨院, 本店") + "\",\"" + Sjis("”A&B”") + "\",\"\",\"\",\"" +
                Sjis("駅から5分 ") + "\",\"\",\"\",\"\",\"\",\"say \"\"hi\"\"\"");
  // With no CR or LF in the line, one record never spans two rows.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.find('\r'), std::string::npos);
}

// A cell a spreadsheet would run as a formula stays text: an apostrophe goes in front of a value
// that begins with "=", "+", "-", "@", TAB or CR, in both encodings, after the references are
// decoded; nothing else changes.
TEST(FormatCsvRecord, ValueThatASpreadsheetWouldRun_GetsALeadingApostrophe) {
  // Both strings are UTF-8 and are converted per encoding in the loop below.
  const struct {
    std::string value;  // UTF-8
    std::string cell;   // between the quotes, UTF-8
  } cases[] = {
      {"=HYPERLINK(\"http://x.test/\",\"本店\")",
       "'=HYPERLINK(\"\"http://x.test/\"\",\"\"本店\"\")"},
      {"+81 3-0000-1111", "'+81 3-0000-1111"},
      {"-1+2", "'-1+2"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tcmd", "'\tcmd"},
      {"\rcmd", "'\rcmd"},
      {"&#039;=1", "'=1"},  // begins with an apostrophe already once decoded
      {"a=b-c", "a=b-c"},
      {"03-0000-1111", "03-0000-1111"},
      {"―", "―"},
      {"", ""},
  };
  // Each case runs once per encoding; inEncoding leaves the literal as UTF-8 or converts it for
  // the code page 932 run.
  for (const CsvEncoding encoding : {CsvEncoding::kCp932, CsvEncoding::kUtf8}) {
    const auto inEncoding = [encoding](const std::string& utf8) {
      return encoding == CsvEncoding::kCp932 ? Sjis(utf8) : utf8;
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.value);
      ShopRecord r = EmptyShopRecord(encoding);
      r.Name = inEncoding(c.value);
      const std::string line = FormatCsvRecord(r, encoding);
      // Only the first field and the opening of the second are compared, so later fields cannot
      // affect the check.
      EXPECT_TRUE(line.starts_with("\"" + inEncoding(c.cell) + "\",\"\",")) << line;
    }
  }
}

}  // namespace
}  // namespace quelmo
