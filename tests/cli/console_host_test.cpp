#include "cli/console_host.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace quelmo {
namespace {

// Drives the host through two listings, as a run does, and returns what it printed.
std::string PrintRun(bool terminal) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  {
    ConsoleHost host(out, terminal);
    host.InitProgress(2);
    host.StepProgress();
    host.UpdateStatus(Utf8ToCp932("接骨・鍼灸院 - 北海道 : 1/2件 取得中..."));
    host.UpdateStatus(Utf8ToCp932("接骨・鍼灸院 - 北海道 : 2/2件 取得中..."));
    host.StepProgress();
    host.UpdateStatus(Utf8ToCp932("接骨・鍼灸院 - 沖縄県 : 0/0件 取得中..."));
    host.EndProgress();
  }
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

TEST(ConsoleHostTest, OnATerminalRedrawsOneLineInPlace) {
  EXPECT_EQ(PrintRun(true),
            "\r[1/2] 接骨・鍼灸院 - 北海道 : 1/2件 取得中...\x1b[K"
            "\r[1/2] 接骨・鍼灸院 - 北海道 : 2/2件 取得中...\x1b[K"
            "\r[2/2] 接骨・鍼灸院 - 沖縄県 : 0/0件 取得中...\x1b[K\n");
}

TEST(ConsoleHostTest, ElsewherePrintsEachListingsLastStatusOnItsOwnLine) {
  EXPECT_EQ(PrintRun(false),
            "[1/2] 接骨・鍼灸院 - 北海道 : 2/2件 取得中...\n"
            "[2/2] 接骨・鍼灸院 - 沖縄県 : 0/0件 取得中...\n");
}

}  // namespace
}  // namespace quelmo
