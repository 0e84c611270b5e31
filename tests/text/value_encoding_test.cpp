#include "harvest/value_encoding.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace quelmo {
namespace {

TEST(FromPageText, ConvertsForCodePage932AndKeepsEveryCharacterForUtf8) {
  EXPECT_EQ(FromPageText("𠮷野家 ①", CsvEncoding::kCp932), Utf8ToCp932("?野家 ①"));
  EXPECT_EQ(FromPageText("𠮷野家 ①", CsvEncoding::kUtf8), "𠮷野家 ①");
  // A damaged line is left out in both.
  for (CsvEncoding encoding : {CsvEncoding::kCp932, CsvEncoding::kUtf8}) {
    EXPECT_EQ(FromPageText("ok \xE3\x81", encoding), "");
  }
}

TEST(CharLength, WalksWholeCharactersOfEitherEncoding) {
  const std::string utf8 = "a€𠮷é";  // 1, 3, 4 and 2 bytes
  std::vector<size_t> lengths;
  for (size_t i = 0; i < utf8.size(); i += CharLength(utf8, i, CsvEncoding::kUtf8)) {
    lengths.push_back(CharLength(utf8, i, CsvEncoding::kUtf8));
  }
  EXPECT_EQ(lengths, (std::vector<size_t>{1, 3, 4, 2}));

  const std::string cp932 = Utf8ToCp932("aｱ漢");  // 1, 1 (half-width kana) and 2 bytes
  EXPECT_EQ(CharLength(cp932, 0, CsvEncoding::kCp932), 1u);
  EXPECT_EQ(CharLength(cp932, 1, CsvEncoding::kCp932), 1u);
  EXPECT_EQ(CharLength(cp932, 2, CsvEncoding::kCp932), 2u);
  // Cut short at the end of the text.
  EXPECT_EQ(CharLength("\xE6\xBC", 0, CsvEncoding::kUtf8), 2u);
  EXPECT_EQ(CharLength("\x8A", 0, CsvEncoding::kCp932), 1u);
}

}  // namespace
}  // namespace quelmo
