#include "harvest/csv_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "harvest/listing_progress.h"
#include "tests/support/print_failure.h"

namespace quelmo::test {
namespace {

TEST(CsvWriter, LinesEndInCrLfAndAreOnDiskBeforeClose) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  CsvWriter writer;
  ASSERT_EQ(writer.Open(path), std::nullopt);
  ASSERT_EQ(writer.WriteLine("\"a\""), std::nullopt);
  EXPECT_EQ(ReadFileBytes(path), "\"a\"\r\n");
  ASSERT_EQ(writer.WriteLine(""), std::nullopt);
  EXPECT_EQ(ReadFileBytes(path), "\"a\"\r\n\r\n");
  EXPECT_EQ(writer.Close(), std::nullopt);
  EXPECT_FALSE(writer.IsOpen());
}

TEST(CsvWriter, OpenEmptiesAnExistingFile) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  {
    CsvWriter first;
    ASSERT_EQ(first.Open(path), std::nullopt);
    ASSERT_EQ(first.WriteLine("old row"), std::nullopt);
  }
  CsvWriter second;
  ASSERT_EQ(second.Open(path), std::nullopt);
  EXPECT_EQ(ReadFileBytes(path), "");
}

TEST(CsvWriter, Failures_CarryTheSystemsReason) {
  TempDir dir;
  CsvWriter missingFolder;
  EXPECT_EQ(missingFolder.Open(dir.File("gone/out.csv")), Failure{std::strerror(ENOENT)});

  CsvWriter fullDisk;
  ASSERT_EQ(fullDisk.Open("/dev/full"), std::nullopt);
  EXPECT_EQ(fullDisk.WriteLine("row"), Failure{std::strerror(ENOSPC)});
}

TEST(CsvWriter, OpenToAppendCutsATornLineAndKeepsWhatCameBefore) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  {
    CsvWriter first;
    ASSERT_EQ(first.Open(path), std::nullopt);
    ASSERT_EQ(first.WriteLine("header"), std::nullopt);
    ASSERT_EQ(first.WriteLine("row 1"), std::nullopt);
  }
  {
    std::ofstream torn(path, std::ios::binary | std::ios::app);
    torn << "\"row 2 cut sh";
  }
  CsvWriter writer;
  ASSERT_EQ(writer.OpenToAppend(path, std::string("header\r\nrow 1\r\n").size()), std::nullopt);
  ASSERT_EQ(writer.WriteLine("row 2"), std::nullopt);
  EXPECT_EQ(ReadFileBytes(path), "header\r\nrow 1\r\nrow 2\r\n");

  CsvWriter missing;
  EXPECT_EQ(missing.OpenToAppend(dir.File("none.csv"), 0), Failure{std::strerror(ENOENT)});
}

TEST(StatusLine, ShowsCategoryPrefectureAndShops) {
  ListingProgress progress;
  progress.listing = Utf8ToCp932("接骨・鍼灸院 - 東京都");
  EXPECT_EQ(Cp932ToUtf8(StatusLine(progress)), "接骨・鍼灸院 - 東京都 : 0/0件 取得中...");
  progress.shopsDone = 3;
  progress.shopCount = 25;
  EXPECT_EQ(Cp932ToUtf8(StatusLine(progress)), "接骨・鍼灸院 - 東京都 : 3/25件 取得中...");
  // The window's line counts against what the listing announces, first page only or not.
  progress.shopsDone = 20;
  progress.shopCount = 1234;
  progress.firstPageShops = 20;
  EXPECT_EQ(Cp932ToUtf8(StatusLine(progress)), "接骨・鍼灸院 - 東京都 : 20/1234件 取得中...");
}

}  // namespace
}  // namespace quelmo::test
