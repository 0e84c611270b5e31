#include "harvest/resume_file.h"

#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine_fixtures.h"

namespace quelmo::test {
namespace {

std::string Row(const std::string& name, const std::string& url) {
  ShopRecord record;
  record.Name = name;
  record.DetailUrl = url;
  return FormatCsvRecord(record, CsvEncoding::kCp932) + "\r\n";
}

TEST(ReadResumePoint, GivesTheVisitedAddressesAndTheAddressOnlyRowsAndCutsATornRow) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  ShopRecord cardOnly = EmptyShopRecord(CsvEncoding::kCp932);
  cardOnly.CreditCard = "VISA";
  cardOnly.DetailUrl = "/c";
  const std::string whole = CsvHeaderLine(CsvEncoding::kCp932) + "\r\n" +
                            Row(Utf8ToCp932("店, \"本店\""), "/a") +
                            Row("", "https://www.quelmo.jp/shop/2/") + Row("", "/a") +
                            FormatCsvRecord(cardOnly, CsvEncoding::kCp932) + "\r\n";
  WriteFileBytes(path, whole + "\"torn row");

  const ResumeRead read = ReadResumePoint(path, CsvEncoding::kCp932);
  ASSERT_TRUE(read.point.has_value()) << read.problem;
  EXPECT_TRUE(read.ours);
  EXPECT_EQ(read.point->detailUrls,
            (std::vector<std::string>{"/a", "https://www.quelmo.jp/shop/2/", "/a", "/c"}));
  // Rows as a page that could not be fetched leaves them: nothing but the address.
  EXPECT_EQ(read.point->addressOnlyRows, (std::vector<size_t>{1, 2}));
  EXPECT_EQ(read.point->wholeLinesSize, whole.size());
}

// Only the beginning of a row without any line break is a row torn by a kill; every other
// tail is someone else's and the file is refused as it is.
TEST(ReadResumePoint, RefusesEveryTailButATornRow) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  const std::string whole = CsvHeaderLine(CsvEncoding::kCp932) + "\r\n" + Row("", "/a");
  const struct {
    const char* name;
    std::string tail;
  } refused[] = {
      {"lines ended by LF alone", Row("", "/b").substr(0, 30) + "\n" + "\"note\"\n"},
      {"a row ended by LF alone", "\"x\",\"/b\"\n"},
      {"a note line", Utf8ToCp932("メモ: 残りは明日\r\n")},
      {"a note without a line end", Utf8ToCp932("メモ")},
      {"a row torn before its LF", Row("", "/b").substr(0, 20) + "\r"},
      {"a CR alone", "\r"},
      {"a row holding an LF", Row("", "/b\n/c")},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(path, whole + c.tail);
    const ResumeRead read = ReadResumePoint(path, CsvEncoding::kCp932);
    EXPECT_FALSE(read.point.has_value());
    EXPECT_TRUE(read.ours);
    EXPECT_NE(read.problem.find("3 行目"), std::string::npos) << read.problem;
  }
}

// A folder or a FIFO is refused with a message: never read (a FIFO would wait for a writer).
TEST(ReadResumePoint, RefusesWhatIsNotARegularFile) {
  TempDir dir;
  const std::string fifo = dir.File("out.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {dir.path(), fifo}) {
    const ResumeRead read = ReadResumePoint(path, CsvEncoding::kCp932);
    EXPECT_FALSE(read.point.has_value());
    EXPECT_NE(read.problem.find("通常のファイルではありません: " + path), std::string::npos)
        << read.problem;
  }
}

TEST(ReadResumePoint, AHeaderAloneIsAStartWithNothingVisited) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  WriteFileBytes(path, CsvHeaderLine(CsvEncoding::kUtf8) + "\r\n");
  const ResumeRead read = ReadResumePoint(path, CsvEncoding::kUtf8);
  ASSERT_TRUE(read.point.has_value()) << read.problem;
  EXPECT_TRUE(read.point->detailUrls.empty());
  EXPECT_EQ(read.point->wholeLinesSize, CsvHeaderLine(CsvEncoding::kUtf8).size() + 2);
}

TEST(ReadResumePoint, RefusesAFileThatIsNotOursOrNotInTheChosenEncoding) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  struct Case {
    std::string bytes;
    CsvEncoding encoding;
    const char* problemHolds;
  };
  const Case cases[] = {
      {CsvHeaderLine(CsvEncoding::kCp932) + "\r\n", CsvEncoding::kUtf8, "UTF-8"},
      {CsvHeaderLine(CsvEncoding::kUtf8) + "\r\n", CsvEncoding::kCp932, "Shift-JIS"},
      {"name,address\r\n", CsvEncoding::kCp932, "見出し行"},
      {CsvHeaderLine(CsvEncoding::kCp932).substr(0, 100), CsvEncoding::kCp932, "見出し行"},
      {"", CsvEncoding::kCp932, "見出し行"},
      {CsvHeaderLine(CsvEncoding::kCp932) + "\r\n" + Row("", "/a") + "\"a\",\"b\"\r\n",
       CsvEncoding::kCp932, "3 行目"},
      {CsvHeaderLine(CsvEncoding::kCp932) + "\r\n" + "\"a\"x\r\n", CsvEncoding::kCp932, "2 行目"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(path, c.bytes);
    const ResumeRead read = ReadResumePoint(path, c.encoding);
    EXPECT_FALSE(read.point.has_value()) << c.problemHolds;
    EXPECT_NE(read.problem.find(c.problemHolds), std::string::npos) << read.problem;
    EXPECT_EQ(read.ours, read.problem.find("行目") != std::string::npos) << read.problem;
  }
  const ResumeRead missing = ReadResumePoint(dir.File("none.csv"), CsvEncoding::kCp932);
  EXPECT_FALSE(missing.point.has_value());
  EXPECT_NE(missing.problem.find("開けません"), std::string::npos) << missing.problem;
}

TEST(VisitReplay, ReplaysTheFileInOrder_FetchesAddressOnlyRowsAgain_NothingAfterADifference) {
  using Visit = VisitReplay::Visit;
  VisitReplay replay(ResumePoint{{"/a", "/b", "/a", "/c"}, {1}, 0});
  EXPECT_EQ(replay.Next("/a"), Visit::kWritten);
  EXPECT_EQ(replay.Next("/b"), Visit::kFetchAgain);
  EXPECT_EQ(replay.row(), 1u);
  EXPECT_EQ(replay.Next("/a"), Visit::kWritten);  // linked twice: two rows, both replayed
  EXPECT_EQ(replay.row(), 2u);
  EXPECT_EQ(replay.Next("/x"), Visit::kNew);  // the site changed here
  EXPECT_EQ(replay.Next("/c"), Visit::kNew);
  EXPECT_EQ(replay.Next("/a"), Visit::kNew);

  // A first visit other than the file's first row: the file is of other conditions.
  VisitReplay other(ResumePoint{{"/a", "/b"}, {}, 0});
  EXPECT_EQ(other.Next("/b"), Visit::kForeign);

  VisitReplay fresh;
  EXPECT_EQ(fresh.Next("/a"), Visit::kNew);
  VisitReplay headerOnly(ResumePoint{});
  EXPECT_EQ(headerOnly.Next("/a"), Visit::kNew);
}

}  // namespace
}  // namespace quelmo::test
