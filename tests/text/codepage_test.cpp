#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

TEST(Utf8ToCp932, ConvertsJapaneseToWindowsShiftJis) {
  EXPECT_EQ(Utf8ToCp932("東京都"), "\x93\x8C\x8B\x9E\x93\x73");
  EXPECT_EQ(Utf8ToCp932("―"), "\x81\x5C");                      // U+2015, the CSV's default mark
  EXPECT_EQ(Utf8ToCp932("①㈱髙"), "\x87\x40\x87\x8A\xFB\xFC");  // Windows-only characters
  EXPECT_EQ(Utf8ToCp932("10:00〜19:00"),
            "10:00\x81\x60"
            "19:00");
  EXPECT_EQ(Utf8ToCp932(""), "");
}

TEST(Utf8ToCp932, UnrepresentableCharacterBecomesOneQuestionMark) {
  EXPECT_EQ(Utf8ToCp932("caf\xC3\xA9!"), "caf?!");  // é: two bytes, one "?"
  EXPECT_EQ(Utf8ToCp932("a\xF0\x9F\x98\x80"
                        "b"),
            "a?b");  // emoji: four bytes, one "?"
  EXPECT_EQ(Utf8ToCp932("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), "??");
}

TEST(Utf8ToCp932, LineThatIsNotWellFormedConvertsToEmptyText) {
  const char* const malformed[] = {
      "ab\xE6\x9D",  // cut short by the end of the line
      "\xE6\x9D"
      "abc",               // cut short by a byte that is no continuation
      "x\xC3",             // two-byte sequence lacking its second byte
      "\xC0\xAF",          // overlong "/"
      "\xE0\x80\xAF",      // overlong, three bytes
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "ok\xFF",            // never valid in UTF-8
      "\x80",              // lone continuation byte
  };
  for (const char* line : malformed) {
    EXPECT_EQ(Utf8ToCp932(line), "") << testing::PrintToString(line);
  }
}

TEST(Cp932ToUtf8, RoundTripsAndMarksBadBytes) {
  EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932("接骨・鍼灸院 - 東京都 : 3/25件 取得中...")),
            "接骨・鍼灸院 - 東京都 : 3/25件 取得中...");
  EXPECT_EQ(Cp932ToUtf8("\x81\x5C"), "―");
  EXPECT_EQ(Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");  // a lead byte cut short
}

}  // namespace
}  // namespace quelmo
