#include "harvest/csv_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "harvest/run_state.h"

namespace quelmo::test {
namespace {

TEST(CsvWriter, LinesEndInCrLfAndAreOnDiskBeforeClose) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  CsvWriter writer;
  ASSERT_TRUE(writer.Open(path));
  ASSERT_TRUE(writer.WriteLine("\"a\""));
  EXPECT_EQ(ReadFileBytes(path), "\"a\"\r\n");
  ASSERT_TRUE(writer.WriteLine(""));
  EXPECT_EQ(ReadFileBytes(path), "\"a\"\r\n\r\n");
  EXPECT_TRUE(writer.Close());
  EXPECT_FALSE(writer.IsOpen());
}

TEST(CsvWriter, OpenEmptiesAnExistingFile) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  {
    CsvWriter first;
    ASSERT_TRUE(first.Open(path));
    ASSERT_TRUE(first.WriteLine("old row"));
  }
  CsvWriter second;
  ASSERT_TRUE(second.Open(path));
  EXPECT_EQ(ReadFileBytes(path), "");
}

TEST(CsvWriter, Failures_CarryTheSystemsReason) {
  TempDir dir;
  CsvWriter missingFolder;
  EXPECT_FALSE(missingFolder.Open(dir.File("gone/out.csv")));
  EXPECT_EQ(missingFolder.error(), std::strerror(ENOENT));

  CsvWriter fullDisk;
  ASSERT_TRUE(fullDisk.Open("/dev/full"));
  EXPECT_FALSE(fullDisk.WriteLine("row"));
  EXPECT_EQ(fullDisk.error(), std::strerror(ENOSPC));
}

TEST(CsvWriter, OpenToAppendCutsATornLineAndKeepsWhatCameBefore) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  {
    CsvWriter first;
    ASSERT_TRUE(first.Open(path));
    ASSERT_TRUE(first.WriteLine("header"));
    ASSERT_TRUE(first.WriteLine("row 1"));
  }
  {
    std::ofstream torn(path, std::ios::binary | std::ios::app);
    torn << "\"row 2 cut sh";
  }
  CsvWriter writer;
  ASSERT_TRUE(writer.OpenToAppend(path, std::string("header\r\nrow 1\r\n").size()));
  ASSERT_TRUE(writer.WriteLine("row 2"));
  EXPECT_EQ(ReadFileBytes(path), "header\r\nrow 1\r\nrow 2\r\n");

  CsvWriter missing;
  EXPECT_FALSE(missing.OpenToAppend(dir.File("none.csv"), 0));
  EXPECT_EQ(missing.error(), std::strerror(ENOENT));
}

TEST(StatusLine, ShowsCategoryPrefectureAndShops) {
  const std::string statusText = Utf8ToCp932("接骨・鍼灸院 - 東京都");
  EXPECT_EQ(Cp932ToUtf8(StatusLine(statusText, 3, 25)), "接骨・鍼灸院 - 東京都 : 3/25件 取得中...");
  EXPECT_EQ(Cp932ToUtf8(StatusLine(statusText, 0, 0)), "接骨・鍼灸院 - 東京都 : 0/0件 取得中...");
}

}  // namespace
}  // namespace quelmo::test
