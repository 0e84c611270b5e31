/*
 * Checks how PageLines splits raw bytes into lines at CR, LF and CR LF, that the lines survive a
 * move, and that ReadPageLines turns a missing file into no lines.
 */
#include "common/page_lines.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace quelmo {
namespace {

using Lines = std::vector<std::string>;

// Copies each line the PageLines yields into a plain vector of strings for comparison.
Lines Texts(const PageLines& lines) { return Lines(lines.begin(), lines.end()); }

struct SplitCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

TEST(PageLines, SplitsAtEveryKindOfBreak) {
  // Each CR, LF or CR LF ends one line. For example, "a\n\rb" is "a", then "" ended by the CR,
  // then "b". "\r\r\n" gives two empty lines, and a final break opens no new line.
  const SplitCase cases[] = {
      {"empty", "", {}},
      {"no break", "abc", {"abc"}},
      {"CR LF, trailing break adds no line", "a\r\nb\r\n", {"a", "b"}},
      {"lone LF", "a\nb", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"two CR LF give an empty line", "a\r\n\r\nb", {"a", "", "b"}},
      {"two breaks at the end", "a\n\n", {"a", ""}},
      {"LF then CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"CR then CR LF", "\r\r\n", {"", ""}},
      {"only a break", "\r\n", {""}},
      {"bytes untouched, BOM kept",
       "\xEF\xBB\xBFx\t\xE3\x81\x82 \r\ny",
       {"\xEF\xBB\xBFx\t\xE3\x81\x82 ", "y"}},
  };
  for (const auto& c : cases) {
    const PageLines lines(c.bytes);
    EXPECT_EQ(Texts(lines), c.lines) << c.name;
    EXPECT_EQ(lines.size(), c.lines.size()) << c.name;
    EXPECT_EQ(lines.empty(), c.lines.empty()) << c.name;
  }
}

// A short page lives inside the object itself: its lines must follow it when it moves.
TEST(PageLines, LinesFollowThePageWhenItMoves) {
  PageLines first("a\r\nbc");
  const PageLines moved = std::move(first);
  EXPECT_EQ(Texts(moved), (Lines{"a", "bc"}));
  EXPECT_EQ(moved[1], "bc");
}

TEST(ReadPageLines, ReadsTheFileOrNothing) {
  test::TempDir dir;
  // A missing file gives an empty PageLines, not an error.
  EXPECT_TRUE(ReadPageLines(dir.File("missing.dat")).empty());

  std::ofstream(dir.File("page.dat"), std::ios::binary) << "<html>\r\n<body>\rend\n";
  EXPECT_EQ(Texts(ReadPageLines(dir.File("page.dat"))), (Lines{"<html>", "<body>", "end"}));
}

}  // namespace
}  // namespace quelmo
