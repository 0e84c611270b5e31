#include "harvest/csv_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine_fixtures.h"
#include "harvest/listing_progress.h"
#include "platform/files.h"
#include "tests/support/print_failure.h"
#include "tests/support/wait_until.h"

namespace quelmo::test {
namespace {

using namespace std::chrono_literals;

TEST(CsvWriter, LinesEndInCrLfAndAreOnDiskBeforeClose) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  StopSignal stop;
  CsvWriter writer;
  ASSERT_EQ(writer.Take(path, CsvWriter::Missing::kCreate), std::nullopt);
  ASSERT_EQ(writer.WriteLine("\"a\"", stop), std::nullopt);
  EXPECT_EQ(ReadFileBytes(path), "\"a\"\r\n");
  ASSERT_EQ(writer.WriteLine("", stop), std::nullopt);
  EXPECT_EQ(ReadFileBytes(path), "\"a\"\r\n\r\n");
  EXPECT_EQ(writer.Close(), std::nullopt);
  EXPECT_FALSE(writer.IsOpen());
}

// Taking a file changes nothing; only starting over empties it, and cutting keeps what came
// before a torn line.
TEST(CsvWriter, TakeChangesNoByte_StartOverEmpties_CutAfterKeepsTheWholeLines) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  const std::string whole = "header\r\nrow 1\r\n";
  WriteFileBytes(path, whole + "\"row 2 cut sh");
  StopSignal stop;
  {
    CsvWriter writer;
    ASSERT_EQ(writer.Take(path, CsvWriter::Missing::kRefuse), std::nullopt);
    EXPECT_EQ(ReadFileBytes(path), whole + "\"row 2 cut sh");
    ASSERT_EQ(writer.CutAfter(whole.size()), std::nullopt);
    ASSERT_EQ(writer.WriteLine("row 2", stop), std::nullopt);
    EXPECT_EQ(ReadFileBytes(path), whole + "row 2\r\n");
  }
  CsvWriter writer;
  ASSERT_EQ(writer.Take(path, CsvWriter::Missing::kCreate), std::nullopt);
  ASSERT_EQ(writer.StartOver(), std::nullopt);
  EXPECT_EQ(ReadFileBytes(path), "");
}

// The rows were read when the run was planned; a file that lost bytes since must not be padded
// back to that size with zero bytes.
TEST(CsvWriter, CutAfterRefusesAFileThatShrankAndLeavesItAsItIs) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  const std::string whole = "header\r\nrow 1\r\n";
  WriteFileBytes(path, whole);
  CsvWriter writer;
  ASSERT_EQ(writer.Take(path, CsvWriter::Missing::kRefuse), std::nullopt);
  WriteFileBytes(path, "header\r\n");
  EXPECT_TRUE(writer.CutAfter(whole.size()).has_value());
  EXPECT_EQ(ReadFileBytes(path), "header\r\n");
}

TEST(CsvWriter, Failures_CarryTheSystemsReason) {
  TempDir dir;
  StopSignal stop;
  CsvWriter writer;
  const auto missingFolder = writer.Take(dir.File("gone/out.csv"), CsvWriter::Missing::kCreate);
  ASSERT_TRUE(missingFolder.has_value());
  EXPECT_EQ(missingFolder->why, OutputRefusal::Why::kCannotOpen);
  EXPECT_EQ(missingFolder->failure, Failure{std::strerror(ENOENT)});
  const auto missingFile = writer.Take(dir.File("none.csv"), CsvWriter::Missing::kRefuse);
  ASSERT_TRUE(missingFile.has_value());
  EXPECT_EQ(missingFile->failure, Failure{std::strerror(ENOENT)});
  EXPECT_FALSE(FileExists(dir.File("none.csv")));
  const auto folder = writer.Take(dir.path(), CsvWriter::Missing::kRefuse);
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(folder->failure, Failure{std::strerror(EISDIR)});

  ASSERT_EQ(writer.Take("/dev/full", CsvWriter::Missing::kRefuse), std::nullopt);
  EXPECT_EQ(writer.WriteLine("row", stop), Failure{std::strerror(ENOSPC)});
}

// The lock belongs to the open file: a second writer (here in the same process, as another
// run's would be) is refused until the first closes, also after a line was replaced.
TEST(CsvWriter, AFileTakenIsRefusedToASecondWriterUntilClosed_AReplacementKeepsTheLock) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  const std::string link = dir.File("link.csv");
  StopSignal stop;
  CsvWriter first;
  ASSERT_EQ(first.Take(path, CsvWriter::Missing::kCreate), std::nullopt);
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  for (const CsvWriter::Missing missing :
       {CsvWriter::Missing::kCreate, CsvWriter::Missing::kRefuse}) {
    CsvWriter second;
    const auto refusal = second.Take(link, missing);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->why, OutputRefusal::Why::kInUse);
  }

  for (const char* line : {"header", "\"/a\"", "\"/b\"", "\"/c\""}) {
    ASSERT_EQ(first.WriteLine(line, stop), std::nullopt);
  }
  // Through the link: the file it leads to is replaced, the link stays a link.
  CsvWriter viaLink;
  ASSERT_EQ(first.Close(), std::nullopt);
  ASSERT_EQ(viaLink.Take(link, CsvWriter::Missing::kRefuse), std::nullopt);
  ASSERT_EQ(viaLink.CutAfter(ReadFileBytes(path).size()), std::nullopt);
  ASSERT_EQ(viaLink.ReplaceLine(2, "\"whole\",\"/b\""), std::nullopt);
  ASSERT_EQ(viaLink.WriteLine("\"/d\"", stop), std::nullopt);
  EXPECT_EQ(ReadFileBytes(path), "header\r\n\"/a\"\r\n\"whole\",\"/b\"\r\n\"/c\"\r\n\"/d\"\r\n");
  struct stat status {};
  ASSERT_EQ(::lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  CsvWriter late;
  const auto refusal = late.Take(path, CsvWriter::Missing::kRefuse);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->why, OutputRefusal::Why::kInUse);
  ASSERT_EQ(viaLink.Close(), std::nullopt);
  EXPECT_EQ(late.Take(path, CsvWriter::Missing::kRefuse), std::nullopt);
}

// A FIFO opens at once without a reader, and a write that waits for room ends with the stop.
TEST(CsvWriter, AFullFifoNobodyReadsHoldsAWriteOnlyUntilTheStop) {
  TempDir dir;
  const std::string fifo = dir.File("out.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  CsvWriter writer;
  ASSERT_EQ(writer.Take(fifo, CsvWriter::Missing::kRefuse), std::nullopt);
  ASSERT_EQ(writer.StartOver(), std::nullopt);  // nothing to empty in a FIFO

  // The test's own end, to see how full the pipe is; it never reads.
  const int watch = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(watch, 0);
  const int capacity = ::fcntl(watch, F_GETPIPE_SZ);
  StopSignal stop;
  std::optional<Failure> failure;
  std::thread writing([&] {
    const std::string row(100, 'x');
    while (!(failure = writer.WriteLine(row, stop))) {
    }
  });
  // The pipe fills by pages: full once less than a page is left.
  const bool full = WaitUntil(
      [&] {
        int queued = 0;
        return ::ioctl(watch, FIONREAD, &queued) == 0 && queued + 4096 > capacity;
      },
      60s);
  stop.Raise();
  writing.join();
  ::close(watch);
  EXPECT_TRUE(full);
  EXPECT_EQ(failure, Failure{std::strerror(ECANCELED)});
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
