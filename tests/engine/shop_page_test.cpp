#include "harvest/shop_page.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixtures.h"

namespace quelmo::test {
namespace {

const StopCheck kNeverStop = [] { return false; };

std::array<std::string, 16> Scan(const std::string& fixture) {
  return Utf8Fields(ScanShopDetail(FixtureLines(fixture), kNeverStop, CsvEncoding::kCp932));
}

// The values some fields must hold, by column (0-based, in the CSV's order).
using FieldValues = std::vector<std::pair<size_t, std::string>>;

void ExpectFields(const std::array<std::string, 16>& fields, const FieldValues& expected) {
  for (const auto& [column, value] : expected) {
    EXPECT_EQ(fields[column], value) << "column " << column;
  }
}

TEST(ShopPage, FullPage_EveryRuleFindsItsValue) {
  const std::array<std::string, 16> expected{
      "ひかり接骨院 原宿院", "ヒカリセッコツイン ハラジュクイン", "150-0001",
      "〒150-0001 東京都渋谷区神宮前1-2-3 原宿ビル2F",  // a line break reads as a space
      "JR山手線「原宿駅」表参道口より徒歩3分 東京メトロ千代田線「明治神宮前駅」5番出口より徒歩1分",
      "0120-000-111",
      "03-0000-1111",  // the row after "特徴" is never reached
      // The page's 〜 (U+301C) shares its code with ～ (U+FF5E), which it reads back as.
      "平日 9:00～20:00 土日祝 9:00～17:00 ※最終受付は終了30分前です",
      "接骨院・整骨院 &amp; 鍼灸院",  // references stay encoded until the row is composed
      "駅から徒歩5分以内 土日営業 カード払いOK", "VISA / Master / JCB",
      "なし（近隣にコインパーキングあり）", "12", "35.6717",
      "139.7063",  // the closing brace of the geo object is dropped
      ""};
  EXPECT_EQ(Scan("detail_full_page.html"), expected);
}

TEST(ShopPage, AddressLine_LosesItsTagsAndKeepsItsLineBreaksAsSpaces) {
  const struct {
    const char* line;
    const char* address;
  } cases[] = {
      {"<p class=\"x\">東京都新宿区四谷1-8-14　四谷一丁目ビル2F</p>",
       "東京都新宿区四谷1-8-14 四谷一丁目ビル2F"},
      {"東京都渋谷区神宮前1-2-3<br>原宿ビル2F", "東京都渋谷区神宮前1-2-3 原宿ビル2F"},
      {"<p>大阪府<BR/>大阪市<br />北区</p>", "大阪府 大阪市 北区"},
      {"  京都府 &amp; 1 < 2  ", "京都府 &amp; 1 < 2"},  // a lone "<" is text
  };
  for (const auto& c : cases) {
    const std::vector<std::string> page{"<div class=\"staticMap\">", "<img src=\"m.png\">", c.line,
                                        "</div>"};
    EXPECT_EQ(Utf8Fields(ScanShopDetail(page, kNeverStop, CsvEncoding::kCp932))[3], c.address)
        << c.line;
  }
}

TEST(ShopPage, RepeatedMarkers_AddressAndReservationFirstWin_OthersLastWin) {
  ExpectFields(Scan("detail_first_and_last_wins.html"), {{0, "さくら整体院"},
                                                         {1, "サクラセイタイイン"},
                                                         {2, "530-0001"},
                                                         {3, "大阪府大阪市北区梅田1-1-1"},
                                                         {5, "06-1111-1111"},
                                                         {6, "06-0000-0002"},
                                                         {12, "5"},
                                                         {13, "34.6937"},
                                                         {14, "135.5023"}});
}

TEST(ShopPage, FeaturesRow_EndsTheScan) {
  ExpectFields(Scan("detail_features_before_name.html"),
               {{9, "完全個室 女性スタッフ在籍"}, {0, ""}, {1, ""}, {6, ""}});
}

TEST(ShopPage, GatheredBlocks_JoinTextLinesUntilTheirEndLine) {
  const auto fields = Scan("detail_gathered_blocks.html");
  // Blank and tag-only lines add nothing; "<tr class=...>" does not end a block, "<tr>" does.
  EXPECT_EQ(fields[4], "博多駅筑紫口より徒歩4分 駐輪場あり 祇園駅から徒歩6分");
  // The hours, one space, then the last notes block, which ended at a div opening.
  EXPECT_EQ(fields[7], "11:00～23:00（最終受付22:00） 祝日は10:00～16:00 ※不定休あり");
}

TEST(ShopPage, NotesWithoutHoursRow_BecomeTheHours) {
  const std::vector<std::string> lines{"<div class=\"businessHoursNotes pc\">", "  <p>年中無休</p>",
                                       "</div>"};
  EXPECT_EQ(Utf8Fields(ScanShopDetail(lines, kNeverStop, CsvEncoding::kCp932))[7], "年中無休");
}

TEST(ShopPage, GatheredBlock_NeverTakesTheLastLineNorMoreThan49Lines) {
  std::vector<std::string> atEnd{"<th>アクセス</th>", "徒歩1分", "徒歩2分"};
  EXPECT_EQ(Utf8Fields(ScanShopDetail(atEnd, kNeverStop, CsvEncoding::kCp932))[4], "徒歩1分");

  std::vector<std::string> longBlock{"<th>アクセス</th>"};
  for (int k = 1; k <= 60; ++k) longBlock.push_back(std::to_string(k));
  std::string first49;
  for (int k = 1; k <= 49; ++k) first49 += (k > 1 ? " " : "") + std::to_string(k);
  EXPECT_EQ(Utf8Fields(ScanShopDetail(longBlock, kNeverStop, CsvEncoding::kCp932))[4], first49);
}

TEST(ShopPage, TooFewLinesOrBrokenValues_LeaveFieldsAlone) {
  ExpectFields(Scan("detail_short_page_offsets.html"),
               {{0, ""},  // "施設名" on the third line from the end
                {1, ""},
                {5, ""},  // no space after the reservation number
                {6, ""},  // "電話　" (a full-width space) is no header
                {11, "―"},
                {13, ""},            // no comma after the latitude...
                {14, "127.6809"}});  // ...while the longitude on the same line is taken
}

TEST(ShopPage, InvalidUtf8Lines_GiveEmptyValuesAndMatchNothing) {
  ExpectFields(Scan("detail_invalid_utf8.html"),
               {{3, "東京都港区芝公園4-2-8"},  // the first map block read empty
                {5, ""},                       // the reservation link line is broken
                {6, ""},                       // a broken value replaces the earlier one
                {11, "―"},                     // a broken header cell matches nothing
                {4, "芝公園駅 徒歩2分 御成門駅 徒歩5分"}});
}

// Every shop page has the name's header cell somewhere, also after the features row that ends
// the scan; an error or maintenance page does not.
TEST(ShopPage, NameHeaderCell_TellsAShopsPage) {
  EXPECT_TRUE(HasNameHeaderCell(FixtureLines("detail_full_page.html")));
  EXPECT_TRUE(HasNameHeaderCell(FixtureLines("detail_features_before_name.html")));
  EXPECT_FALSE(HasNameHeaderCell(FixtureLines("detail_gathered_blocks.html")));
  EXPECT_FALSE(HasNameHeaderCell({}));
  const struct {
    std::vector<std::string> lines;
    bool has;
  } cases[] = {
      {{"<p>x</p>", "  <th class=\"h\"> 施設名 </th>"}, true},
      {{"<td>施設名</td>"}, false},  // a data cell
      {{"<th>施設名カナ</th>"}, false},
      {{"<h1>施設名</h1>"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasNameHeaderCell(c.lines), c.has) << c.lines.back();
}

TEST(ShopPage, EmptyPage_GivesDefaults) {
  const std::array<std::string, 16> expected{"", "", "",  "",  "", "", "", "",
                                             "", "", "―", "―", "", "", "", ""};
  EXPECT_EQ(Utf8Fields(ScanShopDetail({}, kNeverStop, CsvEncoding::kCp932)), expected);
}

TEST(ShopPage, CancelInTheMiddle_KeepsWhatWasFoundUpToThatLine) {
  const std::vector<std::string> lines = FixtureLines("detail_full_page.html");
  size_t shopLine = 0;
  while (lines[shopLine].find(":shop=") == std::string::npos) ++shopLine;
  // The check runs after each line; no gathered block comes before the ":shop" line.
  size_t checks = 0;
  const StopCheck stopAfterShopLine = [&] { return ++checks > shopLine; };

  const auto fields = Utf8Fields(ScanShopDetail(lines, stopAfterShopLine, CsvEncoding::kCp932));
  EXPECT_EQ(checks, shopLine + 1);
  ExpectFields(fields, {{2, "150-0001"}, {0, ""}, {5, ""}, {10, "―"}});
}

TEST(ShopPage, CancelDuringAGatheredBlock_EndsItBeforeItsNextLine) {
  const std::vector<std::string> lines{"<th>アクセス</th>", "徒歩1分", "徒歩2分", "</td>"};
  size_t checks = 0;
  const StopCheck stopAtSecondCheck = [&] { return ++checks >= 2; };
  EXPECT_EQ(Utf8Fields(ScanShopDetail(lines, stopAtSecondCheck, CsvEncoding::kCp932))[4],
            "徒歩1分");
}

}  // namespace
}  // namespace quelmo::test
