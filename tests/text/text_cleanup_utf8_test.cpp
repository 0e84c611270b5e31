// The clean-up for a UTF-8 file: the same operations on UTF-8 values, character by character.
#include <gtest/gtest.h>

#include "harvest/text_cleanup.h"

namespace quelmo {
namespace {

constexpr CsvEncoding kUtf8 = CsvEncoding::kUtf8;

TEST(TextCleanupUtf8, SearchesStepOverWholeCharacters) {
  // "ぁ" is E3 81 81: read as code page 932 its last byte would swallow the "&" after it.
  EXPECT_EQ(ReplaceAllText("ぁ&amp;", "&amp;", "&", kUtf8), "ぁ&");
  EXPECT_EQ(FindText("ぁ(12)", "(", 0, kUtf8), 3u);
  EXPECT_EQ(FindText("𠮷a", "a", 0, kUtf8), 4u);
  EXPECT_EQ(ReplaceAllText("ÀÀ", "à", "x", kUtf8), "ÀÀ");  // only ASCII letters fold
}

TEST(TextCleanupUtf8, LinesKeepEveryCharacterAndLoseTheSameDamage) {
  EXPECT_EQ(LineText("  <td>𠮷野家</td>\r", kUtf8), "<td>𠮷野家</td>");
  EXPECT_EQ(CellText("<td>\xC3</td>", kUtf8), "");  // not well-formed: empty as a whole
  EXPECT_EQ(NarrowSpaces("　東京都　港区", kUtf8), " 東京都 港区");
  EXPECT_EQ(BlockText("<p>〒150　東京都<br>髙島ビル</p>", kUtf8), "〒150 東京都 髙島ビル");
}

}  // namespace
}  // namespace quelmo
