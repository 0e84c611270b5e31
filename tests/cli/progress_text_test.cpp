#include "cli/progress_text.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace quelmo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(ProgressText, DurationsAndNumbers) {
  const std::pair<long long, const char*> durations[] = {
      {0, "0 秒"},
      {59, "59 秒"},
      {60, "1 分"},
      {21 * 60 + 3, "21 分 3 秒"},
      {3600 + 120, "1 時間 2 分"},
      {3 * 3600 + 5, "3 時間 5 秒"},
  };
  for (const auto& [value, text] : durations) EXPECT_EQ(DurationText(seconds(value)), text);
  const std::pair<long long, const char*> numbers[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-1234, "-1,234"}};
  for (const auto& [value, text] : numbers) EXPECT_EQ(GroupedNumber(value), text);
  EXPECT_EQ(TimeLeftText(seconds(40)), "残り約 40 秒");
  EXPECT_EQ(TimeLeftText(seconds(21 * 60 + 31)), "残り約 22 分");  // whole minutes from a minute
}

TEST(ProgressText, FitColumnsCountsWideCharactersTwice) {
  const std::string text = "[1] 東京都（全1234件）";  // 4 + 6 + 2 + 2 + 4 + 2 + 2 columns
  EXPECT_EQ(FitColumns(text, 100), text);
  EXPECT_EQ(FitColumns(text, 22), text);
  EXPECT_EQ(FitColumns(text, 21), "[1] 東京都（全1234件");
  EXPECT_EQ(FitColumns(text, 9), "[1] 東京");
  EXPECT_EQ(FitColumns(text, 5), "[1] ");
}

// Reading only first pages says so where the listing announces more than its first page holds.
TEST(ProgressText, ShopsOfTheFirstPageOnly) {
  ListingProgress progress;
  progress.listing = Utf8ToCp932("接骨・鍼灸院 - 東京都");
  progress.shopsDone = 20;
  progress.shopCount = 1234;
  EXPECT_EQ(ShopsText(progress), "接骨・鍼灸院 - 東京都 : 20/1234件");  // every page, or unknown
  progress.firstPageShops = 20;
  EXPECT_EQ(ShopsText(progress), "接骨・鍼灸院 - 東京都 : 20/20件（1ページ目のみ・全1234件）");
  progress.shopCount = 20;
  EXPECT_EQ(ShopsText(progress), "接骨・鍼灸院 - 東京都 : 20/20件");
}

TEST(ProgressText, TimeLeftFromThePauseAndTheFetchesSoFar) {
  ListingProgress progress;
  progress.pause = milliseconds(1000);
  EXPECT_EQ(TimeLeft(progress, {1, 3}), std::nullopt);  // nothing fetched
  // First of three listings: the listing page and 4 of 10 shops fetched in 2.5 s.
  progress.shopsDone = 4;
  progress.shopCount = 1234;
  progress.firstPageShops = 10;
  progress.fetchesMade = 5;
  progress.fetchTime = milliseconds(2500);
  // 6 fetches left here; 11 for each of two listings to come; 1.5 s each.
  EXPECT_EQ(TimeLeft(progress, {1, 3}), seconds(42));
  // Every page read: the listing's own count decides.
  progress.firstPageShops.reset();
  progress.shopCount = 10;
  EXPECT_EQ(TimeLeft(progress, {3, 3}), seconds(9));
}

}  // namespace
}  // namespace quelmo
