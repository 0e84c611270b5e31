// What a person reads at a terminal of 80 columns: quelmo-harvest --help, and both manual pages
// as man renders them, fit; each character takes the columns the terminal gives it (wcwidth in
// a UTF-8 locale: two for a Japanese one).
#include <clocale>
#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <locale.h>

#include "tests/cli/child_process.h"
#include "tests/support/temp_dir.h"

namespace quelmo::test {
namespace {

using namespace std::chrono_literals;

constexpr int kTerminalColumns = 80;

int Columns(const std::string& line) {
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  EXPECT_NE(utf8, locale_t{}) << "no C.UTF-8 locale";
  const locale_t previous = uselocale(utf8);
  int columns = 0;
  std::mbstate_t state{};
  for (size_t at = 0; at < line.size();) {
    wchar_t c = 0;
    const size_t length = std::mbrtowc(&c, line.data() + at, line.size() - at, &state);
    if (length == 0 || length > line.size() - at) {
      ADD_FAILURE() << "not UTF-8: " << line;
      break;
    }
    columns += std::max(::wcwidth(c), 0);
    at += length;
  }
  uselocale(previous);
  freelocale(utf8);
  return columns;
}

// The lines of text wider than the terminal.
std::vector<std::string> TooWide(const std::string& text) {
  std::vector<std::string> wide;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    if (Columns(line) > kTerminalColumns) wide.push_back(line);
    start = end + 1;
  }
  return wide;
}

// Bold and underline as a terminal pager gets them: "X\bX" and "_\bX" show as X.
std::string WithoutOverstrike(const std::string& text) {
  std::string plain;
  for (char c : text) {
    if (c == '\b') {
      // The character before the backspace is drawn over by the next one.
      while (!plain.empty() && (static_cast<unsigned char>(plain.back()) & 0xC0) == 0x80) {
        plain.pop_back();
      }
      if (!plain.empty()) plain.pop_back();
    } else {
      plain += c;
    }
  }
  return plain;
}

TEST(TextWidth, HelpFitsTheTerminal) {
  TempDir dir;
  const ChildResult help = ChildProcess(QUELMO_HARVEST_BIN, {"--help"}, {}, dir.path()).Wait(60s);
  ASSERT_EQ(help.exitStatus, 0);
  ASSERT_FALSE(help.out.empty());
  EXPECT_EQ(TooWide(help.out), std::vector<std::string>{});
}

TEST(TextWidth, ManualPagesAsManRendersThemFitTheTerminal) {
  if (std::string(QUELMO_MAN).empty()) GTEST_SKIP() << "no man to render the pages";
  for (const char* page :
       {QUELMO_SOURCE_DIR "/cli/quelmo-harvest.1", QUELMO_SOURCE_DIR "/desktop/quelmo.1"}) {
    SCOPED_TRACE(page);
    TempDir dir;
    const ChildResult shown = ChildProcess(QUELMO_MAN, {"--local-file", page},
                                           {{"MANWIDTH", std::to_string(kTerminalColumns)},
                                            {"LANG", "C.UTF-8"},
                                            {"LC_ALL", "C.UTF-8"},
                                            {"MAN_KEEP_FORMATTING", "1"},
                                            {"MANPAGER", "cat"},
                                            {"PAGER", "cat"}},
                                           dir.path())
                                  .Wait(60s);
    ASSERT_EQ(shown.exitStatus, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    const std::string text = WithoutOverstrike(shown.out);
    ASSERT_NE(text.find("SEE ALSO"), std::string::npos) << text;
    EXPECT_EQ(TooWide(text), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace quelmo::test
