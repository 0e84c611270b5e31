#include "cli/console_host.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace quelmo {
namespace {

using std::chrono::milliseconds;

ListingProgress Progress(const char* listing, int done, int count, int fetches,
                         milliseconds fetchTime) {
  ListingProgress progress;
  progress.listing = Utf8ToCp932(listing);
  progress.shopsDone = done;
  progress.shopCount = count;
  progress.firstPageShops = count;
  progress.fetchesMade = fetches;
  progress.fetchTime = fetchTime;
  progress.pause = milliseconds(1000);
  return progress;
}

// Drives the host through two listings, as a run with a pause of a second does (every fetch
// taking half a second), and returns what it printed.
std::string PrintRun(bool terminal, int columns = 0) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  {
    ConsoleHost host(out, terminal, columns);
    host.InitProgress(2);
    host.StepProgress();
    host.UpdateStatus(Progress("接骨・鍼灸院 - 北海道", 1, 2, 2, milliseconds(1000)));
    host.UpdateStatus(Progress("接骨・鍼灸院 - 北海道", 2, 2, 3, milliseconds(1500)));
    host.StepProgress();
    host.UpdateStatus(Progress("接骨・鍼灸院 - 沖縄県", 0, 0, 4, milliseconds(2000)));
    host.NotifyFinished(RunEnd{});
  }
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// 1.5 s a fetch: one more shop here and the next listing's three fetches, then those three.
TEST(ConsoleHostTest, OnATerminalRedrawsOneLineInPlaceWithTheTimeLeft) {
  EXPECT_EQ(PrintRun(true),
            "\r[1/2 残り約 6 秒] 接骨・鍼灸院 - 北海道 : 1/2件 取得中...\x1b[K"
            "\r[1/2 残り約 5 秒] 接骨・鍼灸院 - 北海道 : 2/2件 取得中...\x1b[K"
            "\r[2/2 残り約 0 秒] 接骨・鍼灸院 - 沖縄県 : 0/0件 取得中...\x1b[K\n");
}

// Cut short of the last column, a Japanese character taking two: 19 of 20 columns here.
TEST(ConsoleHostTest, OnANarrowTerminalTheLineIsCutToFit) {
  EXPECT_EQ(PrintRun(true, 20),
            "\r[1/2 残り約 6 秒] \x1b[K"
            "\r[1/2 残り約 5 秒] \x1b[K"
            "\r[2/2 残り約 0 秒] \x1b[K\n");
  const std::string wider = PrintRun(true, 21);
  EXPECT_EQ(wider.substr(0, wider.find("\x1b[K")), "\r[1/2 残り約 6 秒] 接");
}

TEST(ConsoleHostTest, ElsewherePrintsEachListingsLastStatusOnItsOwnLine) {
  EXPECT_EQ(PrintRun(false),
            "[1/2] 接骨・鍼灸院 - 北海道 : 2/2件 取得中...\n"
            "[2/2] 接骨・鍼灸院 - 沖縄県 : 0/0件 取得中...\n");
}

}  // namespace
}  // namespace quelmo
