/*
 * Tests reading an output CSV back as a resume point, and replaying its visits. ReadResumePoint
 * returns the detail address of each whole row in file order, plus the byte count of the whole
 * lines to keep, or no point with a problem text. VisitReplay takes those addresses, so a resumed
 * run can skip shops already written until the site's order first differs.
 */
#include "harvest/resume_file.h"

#include <fstream>

#include <gtest/gtest.h>

#include "engine_fixtures.h"

namespace quelmo::test {
namespace {

// A whole output row with only the name and detail address set, ending in CRLF as the file would.
std::string Row(const std::string& name, const std::string& url) {
  ShopRecord record;
  record.Name = name;
  record.DetailUrl = url;
  return FormatCsvRecord(record, CsvEncoding::kCp932) + "\r\n";
}

TEST(ReadResumePoint, GivesTheVisitedAddressesAndCutsATornLine) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  // The name holds a comma and quotes, so the reader must parse quoted fields rather than split on
  // commas; "/a" appears twice and must be kept twice.
  const std::string whole = CsvHeaderLine(CsvEncoding::kCp932) + "\r\n" +
                            Row(Utf8ToCp932("店, \"本店\""), "/a") +
                            Row("", "https://www.quelmo.jp/shop/2/") + Row("", "/a");
  // The trailing text has no line end, so it is left out of both the addresses and wholeLinesSize.
  WriteFileBytes(path, whole + "\"torn row");

  const ResumeRead read = ReadResumePoint(path, CsvEncoding::kCp932);
  ASSERT_TRUE(read.point.has_value()) << read.problem;
  EXPECT_EQ(read.point->detailUrls,
            (std::vector<std::string>{"/a", "https://www.quelmo.jp/shop/2/", "/a"}));
  EXPECT_EQ(read.point->wholeLinesSize, whole.size());

  // A kill between a row and its line end tears the row as well.
  WriteFileBytes(path, whole + Row("", "/b").substr(0, 20) + "\r");
  // Twenty bytes of a row and a lone "\r" still make no whole line, so the kept size stays at
  // whole.size().
  EXPECT_EQ(ReadResumePoint(path, CsvEncoding::kCp932).point->wholeLinesSize, whole.size());
}

TEST(ReadResumePoint, AHeaderAloneIsAStartWithNothingVisited) {
  TempDir dir;
  const std::string path = dir.File("out.csv");
  WriteFileBytes(path, CsvHeaderLine(CsvEncoding::kUtf8) + "\r\n");
  const ResumeRead read = ReadResumePoint(path, CsvEncoding::kUtf8);
  ASSERT_TRUE(read.point.has_value()) << read.problem;
  EXPECT_TRUE(read.point->detailUrls.empty());
  // Header bytes plus two for its CRLF.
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
  }
  // A file that cannot be opened gives no point at all, not an empty start.
  const ResumeRead missing = ReadResumePoint(dir.File("none.csv"), CsvEncoding::kCp932);
  EXPECT_FALSE(missing.point.has_value());
  EXPECT_NE(missing.problem.find("開けません"), std::string::npos) << missing.problem;
}

TEST(VisitReplay, SkipsTheVisitsInTheFileInTheirOrderAndNothingAfterADifference) {
  // Each asked address is compared with the next recorded one. A match moves on and answers true;
  // after "/x" differs, the replay answers false for every address, so "/c" and "/a" are fetched
  // again.
  VisitReplay replay({"/a", "/b", "/a", "/c"});
  EXPECT_TRUE(replay.AlreadyWritten("/a"));
  EXPECT_TRUE(replay.AlreadyWritten("/b"));
  EXPECT_TRUE(replay.AlreadyWritten("/a"));   // linked twice: two rows, both replayed
  EXPECT_FALSE(replay.AlreadyWritten("/x"));  // the site changed here
  EXPECT_FALSE(replay.AlreadyWritten("/c"));
  EXPECT_FALSE(replay.AlreadyWritten("/a"));

  // A default replay holds nothing, so every address counts as new.
  VisitReplay fresh;
  EXPECT_FALSE(fresh.AlreadyWritten("/a"));
}

}  // namespace
}  // namespace quelmo::test
