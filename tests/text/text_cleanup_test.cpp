#include "harvest/text_cleanup.h"

#include <gtest/gtest.h>

#include "common/tag_stripper.h"
#include "platform/codepage.h"

namespace quelmo {
namespace {

constexpr CsvEncoding kCp932 = CsvEncoding::kCp932;

std::string Sjis(std::string_view utf8) { return Utf8ToCp932(utf8); }

struct Case {
  std::string input;
  std::string expected;
};

TEST(TrimText, RemovesControlsAndSpacesAtBothEndsOnly) {
  const Case cases[] = {
      {"\tword\r", "word"},
      {"  two  words \r\n", "two  words"},
      {"\x01\x1F x \x7F", "x \x7F"},  // DEL is not below 33
      {" \t\r\n", ""},
      {"", ""},
      {Sjis("　全角"), Sjis("　全角")},  // a full-width space stays
  };
  for (const auto& c : cases) EXPECT_EQ(TrimText(c.input), c.expected) << c.input;
}

TEST(NarrowSpaces, FullWidthSpaceBecomesAsciiSpace) {
  EXPECT_EQ(NarrowSpaces(Sjis("　東京都　港区　"), kCp932), Sjis(" 東京都 港区 "));
  EXPECT_EQ(TrimText(NarrowSpaces(Sjis("　東京都"), kCp932)), Sjis("東京都"));
  // 0x81 0x40 as the trail and next lead byte of two characters is no space: "ー" is 81 5B,
  // and "@" alone is not either.
  EXPECT_EQ(NarrowSpaces("\x88\x81\x40", kCp932), "\x88\x81\x40");
}

TEST(FindText, MatchesExactlyAndNeverInsideADoubleByteCharacter) {
  EXPECT_EQ(FindText("x data-ppc_number=", "data-ppc_number=", 0, kCp932), 2u);
  EXPECT_EQ(FindText("Data-PPC_Number=", "data-ppc_number=", 0, kCp932), kNpos);
  EXPECT_EQ(FindText("abcabc", "c", 3, kCp932), 5u);
  EXPECT_EQ(FindText("abc", "x", 0, kCp932), kNpos);
  // "±" is 81 7D: its trail byte is "}", which must not be found.
  EXPECT_EQ(FindText(Sjis("±"), "}", 0, kCp932), kNpos);
  // "ア" is 83 41: its trail byte "A" must not match "a" either.
  EXPECT_EQ(FindText(Sjis("ア") + "a", "a", 0, kCp932), 2u);
}

TEST(ReplaceAllText, ReplacesEveryOccurrenceCharacterWise) {
  EXPECT_EQ(ReplaceAllText("a:b:C", ":", "", kCp932), "abC");
  EXPECT_EQ(ReplaceAllText("LATITUDE latitude", "latitude", "x", kCp932), "x x");
  EXPECT_EQ(ReplaceAllText("aaa", "a", "aa", kCp932), "aaaaaa");  // inserted text is not searched
  EXPECT_EQ(ReplaceAllText(Sjis("±}"), "}", "", kCp932), Sjis("±"));
  EXPECT_EQ(ReplaceAllText("abc", "", "x", kCp932), "abc");
}

TEST(StripTags, RemovesEveryTagAndInsertsNothing) {
  const Case cases[] = {
      {"<td class=\"x\">word</td>", "word"},
      {"<br><span></span>", ""},
      {"a < b", "a < b"},       // no ">" after the "<"
      {"x > y<b>z", "x > yz"},  // a stray ">" stays
      {"one<br>two", "onetwo"},
      {"<a <b>c", "c"},  // "<" inside a tag belongs to it
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripTags(c.input), c.expected) << c.input;
}

TEST(LineAccessors, TrimConvertAndStrip) {
  EXPECT_EQ(LineHead("\t  <span class=\"count_num\">", 3), "<sp");
  EXPECT_EQ(LineHead(" <a", 3), "<a");
  EXPECT_EQ(LineText("  <td>東京都</td>\r", kCp932), Sjis("<td>東京都</td>"));
  EXPECT_EQ(CellText("  <td> 東京都 </td>\r", kCp932), Sjis("東京都"));
  EXPECT_EQ(CellText("<td>\xC3</td>", kCp932), "");  // not well-formed: empty as a whole
  EXPECT_EQ(LineText("<td>\xC3</td>", kCp932), "");
}

}  // namespace
}  // namespace quelmo
