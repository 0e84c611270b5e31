// quelmo-harvest as automation runs it: the real binary, the real fetcher, the demo site.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "harvest/csv_format.h"
#include "platform/codepage.h"
#include "tests/cli/closing_line.h"
#include "tests/cli/harvest_cli_fixture.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/raw_socket_server.h"
#include "tests/support/test_text.h"
#include "tests/support/wait_until.h"
#include "tools/demo_site/demo_site.h"

namespace quelmo::test {
namespace {

using namespace std::chrono_literals;

// The header row the file starts with; its exact bytes are checked in the small run.
const std::string kCsvHeader = CsvHeaderLine(CsvEncoding::kCp932) + "\r\n";

class HarvestCliTest : public HarvestCliFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(site_.Start()); }

  demo::DemoSite site_;
};

TEST_F(HarvestCliTest, SmallRunWritesTheWindowsFileInCategoryAndPrefectureOrder) {
  // Given out of order and with a repeat; an empty listing (category 1, 岩手県) in the middle.
  const ChildResult result =
      Run({"--out", outPath(), "--category", "2", "--category", "1", "--pref", "5,3,5", "--site",
           site_.baseAddress() + "/", "--pause-ms", "0"});

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::string expected = ReplaceAll(ReadFileBytes(QUELMO_TEST_DATA "/cli_small_run.csv"),
                                          "{SITE}", site_.baseAddress());
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ReadFileBytes(outPath()), expected);
  // Not a terminal: one line per listing, with the listing's last status; then the closing line.
  EXPECT_EQ(WithClosingTimeMasked(result.err),
            "[1/4] 接骨・鍼灸院 - 岩手県 : 0/0件 取得中...\n"
            "[2/4] 接骨・鍼灸院 - 秋田県 : 1/1件 取得中...\n"
            "[3/4] マッサージ・エステサロン - 岩手県 : 1/1件 取得中...\n"
            "[4/4] マッサージ・エステサロン - 秋田県 : 2/2件 取得中...\n"
            "完了: 4 件を書き出しました（TIME）\n");
  EXPECT_EQ(site_.requestCount(), 9);  // robots.txt, four listings, four shops
  EXPECT_TRUE(ToolTmpIsEmpty());
}

TEST_F(HarvestCliTest, ListingWithoutShopsExitsOneAndLeavesTheHeaderAlone) {
  const ChildResult result = Run({"--out", outPath(), "--category", "1", "--pref", "3", "--site",
                                  site_.baseAddress(), "--pause-ms", "0"});

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(WithClosingTimeMasked(result.err),
            "[1/1] 接骨・鍼灸院 - 岩手県 : 0/0件 取得中...\n"
            "quelmo-harvest: 該当する情報は見つかりませんでした。\n"
            "完了: 0 件を書き出しました（TIME）\n");
  EXPECT_EQ(ReadFileBytes(outPath()), kCsvHeader);
  EXPECT_TRUE(ToolTmpIsEmpty());
}

TEST_F(HarvestCliTest, SiteThatRefusesConnectionsExitsThreeAsUnreachable) {
  const ChildResult result =
      Run({"--out", outPath(), "--category", "1", "--category", "2", "--pref", "1,47", "--site",
           "http://127.0.0.1:" + std::to_string(RefusingPort()), "--pause-ms", "0"});

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 3) << result.err;
  // The run ends at its first page, robots.txt.
  EXPECT_TRUE(WithClosingTimeMasked(result.err)
                  .ends_with("\nquelmo-harvest: サイトへのアクセスができませんでした。\n"
                             "中止: 0 件を書き出しました（取得できなかったページ 1 件、TIME）\n"))
      << result.err;
  EXPECT_EQ(ReadFileBytes(outPath()), kCsvHeader);
  EXPECT_TRUE(ToolTmpIsEmpty());
}

// The output, or the report, in a missing folder: refused before the run starts, and no output
// left behind.
TEST_F(HarvestCliTest, FileInAMissingFolderExitsFourNamingThePathBeforeAnyFetch) {
  const std::string missing = dir_.File("no-such-folder/out.csv");
  const struct {
    std::string out;
    std::vector<std::string> more;
  } cases[] = {
      {missing, {}},
      {outPath(), {"--report", missing}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.more.empty() ? "output" : "report");
    std::vector<std::string> args{"--out", c.out,    "--category",        "1",          "--pref",
                                  "5",     "--site", site_.baseAddress(), "--pause-ms", "0"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const ChildResult result = Run(args);

    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitStatus, 4) << result.err;
    // Refused before the run starts, as a file in use is: no closing line.
    EXPECT_EQ(result.err, "quelmo-harvest: ファイルに書き込めませんでした: " + missing +
                              " (No such file or directory)\n");
    EXPECT_EQ(site_.requestCount(), 0);
    EXPECT_TRUE(ToolTmpIsEmpty());
    EXPECT_FALSE(std::filesystem::exists(c.out));
  }
}

// Progress piped to a reader that went away (`2>&1 | head -1`) must not cut the run short.
TEST_F(HarvestCliTest, ProgressReaderGoneStillFinishesTheRun) {
  int progressPipe[2];
  ASSERT_EQ(::pipe2(progressPipe, O_CLOEXEC), 0);
  ::close(progressPipe[0]);
  auto child = Start({"--out", outPath(), "--category", "1", "--category", "2", "--pref", "3,5",
                      "--site", site_.baseAddress(), "--pause-ms", "0"},
                     progressPipe[1]);
  ::close(progressPipe[1]);
  const ChildResult result = child->Wait(kRunTimeout);

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.termSignal, 0);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(ReadFileBytes(outPath()),
            ReplaceAll(ReadFileBytes(QUELMO_TEST_DATA "/cli_small_run.csv"), "{SITE}",
                       site_.baseAddress()));
  EXPECT_TRUE(ToolTmpIsEmpty());
}

TEST_F(HarvestCliTest, BadArgumentsExitTwoWithOneLineNamingThem) {
  const std::string out = outPath();
  const std::string site = site_.baseAddress();
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the whole line when exact, else a part that names the argument
    bool exact;
  };
  const std::vector<Case> cases{
      {{"--out", out, "--pref", "13"}, "分類は1つ以上を選択してください。", true},
      {{"--out", out}, "分類は1つ以上を選択してください。", true},  // the category is checked first
      {{"--out", out, "--category", "1"}, "都道府県は1つ以上を選択してください。", true},
      {{"--out", out, "--category", "1", "--pref", ""},
       "都道府県は1つ以上を選択してください。",
       true},
      {{"--category", "1", "--pref", "13"}, "--out", false},
      {{"--out", out, "--out", out, "--category", "1", "--pref", "13"}, "--out", false},
      {{"--category", "1", "--pref", "13", "--out"}, "--out", false},
      {{"--out", out, "--category", "3", "--pref", "13"}, "--category", false},
      {{"--out", out, "--category", "", "--pref", "13"}, "--category", false},
      {{"--out", out, "--category", "1", "--pref", "48"}, ": 48", false},
      {{"--out", out, "--category", "1", "--pref", "0"}, ": 0", false},
      {{"--out", out, "--category", "1", "--pref", "13,,14"}, ": 13,,14", false},
      {{"--out", out, "--category", "1", "--pref", "13, 14"}, ": 13, 14", false},
      {{"--out", out, "--category", "1", "--pref", "-1"}, ": -1", false},
      {{"--out", out, "--category", "1", "--pref", "ALL"}, ": ALL", false},
      {{"--out", out, "--category", "1", "--pref", "13", "--site", "ftp://127.0.0.1"},
       "ftp://127.0.0.1",
       false},
      {{"--out", out, "--category", "1", "--pref", "13", "--site", "127.0.0.1:80"},
       "127.0.0.1:80",
       false},
      {{"--out", out, "--category", "1", "--pref", "13", "--pause-ms", "-1"}, ": -1", false},
      {{"--out", out, "--category", "1", "--pref", "13", "--pause-ms", "1s"}, ": 1s", false},
      {{"--out", out, "--category", "1", "--pref", "13", "--pause-ms", "99999999999999999999"},
       "--pause-ms",
       false},
      {{"--out", out, "--category", "1", "--pref", "13", "--verbose"}, "--verbose", false},
      {{"--out", out, "--category", "1", "--pref", "13", "extra"}, "extra", false},
  };
  for (const Case& c : cases) {
    const ChildResult result = Run(c.args);
    std::string shown;
    for (const auto& arg : c.args) shown += "[" + arg + "] ";
    SCOPED_TRACE(shown);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(result.out.empty());
    // The program's name, the message on one line, then where to learn more.
    const std::string hint = "詳しくは 'quelmo-harvest --help' を実行してください。\n";
    if (c.exact) {
      EXPECT_EQ(result.err, "quelmo-harvest: " + c.message + "\n" + hint);
    } else {
      EXPECT_TRUE(result.err.starts_with("quelmo-harvest: ")) << result.err;
      EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
      EXPECT_EQ(result.err.find('\n') + 1, result.err.size() - hint.size()) << result.err;
      EXPECT_TRUE(result.err.ends_with(hint)) << result.err;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(site_.requestCount(), 0);
}

TEST_F(HarvestCliTest, HelpPrintsTheUsageAndExitsZero) {
  const ChildResult result = Run({"--help"});
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.out.find("--category"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("--pref"), std::string::npos) << result.out;
  EXPECT_TRUE(result.err.empty());
}

TEST_F(HarvestCliTest, VersionPrintsTheNameAndTheProjectsVersion) {
  const ChildResult result = Run({"--version"});
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "quelmo-harvest " QUELMO_VERSION "\n");
  EXPECT_TRUE(result.err.empty());
}

// Waits until the site has received count requests; false after the time-out.
bool AwaitRequests(const demo::DemoSite& site, int count) {
  return WaitUntil([&] { return site.requestCount() >= count; }, kRunTimeout);
}

// A stop during the ten-minute pause after the listing's fetch ends the pause at once; the
// listing then yields nothing more.
TEST_F(HarvestCliTest, StopSignalCutsAPauseShort) {
  auto child = Start({"--out", outPath(), "--category", "1", "--pref", "13", "--site",
                      site_.baseAddress(), "--pause-ms", "600000"});
  ASSERT_TRUE(AwaitRequests(site_, 1));
  child->Signal(SIGINT);
  const ChildResult result = child->Wait(kRunTimeout);

  ASSERT_TRUE(result.finished) << "still in its pause long after the signal";
  EXPECT_EQ(result.exitStatus, 130) << result.err;
  EXPECT_EQ(ReadFileBytes(outPath()), kCsvHeader);
  EXPECT_EQ(site_.requestCount(), 1);
  EXPECT_TRUE(ToolTmpIsEmpty());
}

// A listing whose shops answer ok, 404 and 503 (asked again twice, then given up on).
TEST_F(HarvestCliTest, PagesThatFailAreListedReportedAndExitFive) {
  FixtureHttpServer site;
  ASSERT_TRUE(site.ServeFile("/sekkotsu-seitai/list/reg_13/",
                             QUELMO_TEST_DATA "/listing_count_thousands.html"));
  ASSERT_TRUE(
      site.ServeFile("/sekkotsu-seitai/shop/10234/", QUELMO_TEST_DATA "/detail_full_page.html"));
  site.Serve("/sekkotsu-seitai/shop/10301/", "not here", 404);
  site.Serve("/sekkotsu-seitai/shop/10455/", "busy", 503);
  site.AddHeader("/sekkotsu-seitai/shop/10455/", "Retry-After", "0");
  const std::string report = dir_.File("report.jsonl");

  const ChildResult result = Run({"--out", outPath(), "--category", "1", "--pref", "13", "--site",
                                  site.BaseUrl(), "--pause-ms", "0", "--report", report});

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 5) << result.err;
  const std::string shops = site.BaseUrl() + "/sekkotsu-seitai/shop/";
  EXPECT_NE(result.err.find("取得できなかったページが 2 件あります:\n"
                            "  " +
                            shops +
                            "10301/ (not found, 404)\n"
                            "  " +
                            shops + "10455/ (server error, 503)\n"),
            std::string::npos)
      << result.err;
  // Every shop has its row; those whose page failed have only their address.
  const std::string file = ReadFileBytes(outPath());
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 4);
  const std::string emptyPage = Utf8ToCp932(
      "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"―\",\"―\",\"\",\"\",\"\",\"");
  EXPECT_NE(file.find("\r\n" + emptyPage + shops + "10301/\"\r\n"), std::string::npos) << file;

  const std::string base = site.BaseUrl();
  std::istringstream lines(ReadFileBytes(report));
  std::vector<std::string> records;
  for (std::string line; std::getline(lines, line);) {
    // Timings vary: keep everything else.
    const size_t ms = line.find(",\"milliseconds\":");
    records.push_back(line.substr(0, ms) + line.substr(line.find(',', ms + 1)));
  }
  const std::string listingBytes =
      std::to_string(ReadFileBytes(QUELMO_TEST_DATA "/listing_count_thousands.html").size());
  const std::string detailBytes =
      std::to_string(ReadFileBytes(QUELMO_TEST_DATA "/detail_full_page.html").size());
  EXPECT_EQ(records,
            (std::vector<std::string>{
                R"({"address":")" + base +
                    R"(/robots.txt","outcome":"not found","status":404,"bytes":9,"retries":0})",
                R"({"address":")" + base +
                    R"(/sekkotsu-seitai/list/reg_13/","outcome":"ok","status":200,"bytes":)" +
                    listingBytes + R"(,"retries":0})",
                R"({"address":")" + shops + R"(10234/","outcome":"ok","status":200,"bytes":)" +
                    detailBytes + R"(,"retries":0})",
                R"({"address":")" + shops +
                    R"(10301/","outcome":"not found","status":404,"bytes":8,"retries":0})",
                R"({"address":")" + shops +
                    R"(10455/","outcome":"server error","status":503,"bytes":4,"retries":2})",
            }));
  EXPECT_EQ(site.Requests().size(), 7u);  // robots.txt, and the 503 page three times
}

// Listings that are not the site's listing pages (a maintenance page, a compressed body) end
// the run with exit 3 and what it means; so does a site given up on after failed pages in a row.
TEST_F(HarvestCliTest, UnreadableOrRefusingSiteExitsThreeSayingWhy) {
  FixtureHttpServer site;
  site.Serve("/sekkotsu-seitai/list/reg_1/", "<html><body>メンテナンス中</body></html>\n");
  site.Serve("/sekkotsu-seitai/list/reg_2/", "\x1f\x8b<span class=\"count_num\">\n0\n");
  site.AddHeader("/sekkotsu-seitai/list/reg_2/", "Content-Encoding", "gzip");
  const std::string report = dir_.File("report.jsonl");

  const ChildResult unreadable =
      Run({"--out", outPath(), "--category", "1", "--pref", "1,2", "--site", site.BaseUrl(),
           "--pause-ms", "0", "--report", report});

  ASSERT_TRUE(unreadable.finished);
  EXPECT_EQ(unreadable.exitStatus, 3) << unreadable.err;
  const std::string listings = site.BaseUrl() + "/sekkotsu-seitai/list/";
  EXPECT_TRUE(
      WithClosingTimeMasked(unreadable.err)
          .ends_with(
              "quelmo-harvest: 取得できなかったページが 2 件あります:\n"
              "  " +
              listings +
              "reg_1/ (not understood, 200)\n"
              "  " +
              listings +
              "reg_2/ (not understood, 200)\n"
              "quelmo-harvest: "
              "サイトのページを読み取れませんでした。サイトの構成が変わった可能性があります。\n"
              "中止: 0 件を書き出しました（取得できなかったページ 2 件、TIME）\n"))
      << unreadable.err;
  const std::string records = ReadFileBytes(report);
  EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 1 + 2);  // robots.txt first
  EXPECT_EQ(records.find("\"outcome\":\"not understood\",\"status\":200"),
            records.find("reg_1/") + 8)
      << records;

  // 岩手県 to 秋田県 are not on the site (404): the run ends after the third.
  const ChildResult refusing =
      Run({"--out", outPath(), "--category", "1", "--pref", "3,4,5,6", "--site", site.BaseUrl(),
           "--pause-ms", "0", "--give-up-after", "3"});

  ASSERT_TRUE(refusing.finished);
  EXPECT_EQ(refusing.exitStatus, 3) << refusing.err;
  EXPECT_TRUE(WithClosingTimeMasked(refusing.err)
                  .ends_with("\nquelmo-harvest: 取得できないページが続いたため、サイトが応答しない"
                             "とみなして取得を中断しました。--resume で続きから取得できます。\n"
                             "中止: 0 件を書き出しました（取得できなかったページ 3 件、TIME）\n"))
      << refusing.err;
  EXPECT_EQ(site.Requests().size(), (1u + 2u) + (1u + 3u));  // each run asks for robots.txt
  EXPECT_EQ(ReadFileBytes(outPath()), kCsvHeader);
}

// A stop while the site holds back the rest of a page ends the run at once, not at a limit of
// the fetch (a body that trickles ends after 30 s, a stall after a minute): the attempt the stop
// came into is reported as stopped, not ended by its own bound, and never asked again.
TEST_F(HarvestCliTest, StopSignalDuringAStalledPageEndsTheRunAtOnce) {
  FixtureHttpServer site;
  const std::string listing = "/sekkotsu-seitai/list/reg_13/";
  site.ServeStall(listing, "<html>");
  const std::string report = dir_.File("report.jsonl");
  auto child = Start({"--out", outPath(), "--category", "1", "--pref", "13", "--site",
                      site.BaseUrl(), "--pause-ms", "0", "--report", report});
  ASSERT_TRUE(WaitUntil([&] { return site.Requests().size() == 2; }, kRunTimeout))
      << "robots.txt, then the listing";
  child->Signal(SIGINT);
  const ChildResult result = child->Wait(kRunTimeout);

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 130) << result.err;
  EXPECT_EQ(site.Requests(), (std::vector<std::string>{"/robots.txt", listing}));
  const std::string lines = ReadFileBytes(report);
  const std::string start = "{\"address\":\"" + site.Url(listing) + "\",";
  const size_t at = lines.find(start);
  ASSERT_NE(at, std::string::npos) << lines;
  const std::string line = lines.substr(at, lines.find('\n', at) - at);
  EXPECT_TRUE(line.starts_with(start + "\"outcome\":\"stopped\",")) << line;
  EXPECT_TRUE(line.ends_with(",\"retries\":0}")) << line;
  EXPECT_EQ(ReadFileBytes(outPath()), kCsvHeader);
  EXPECT_TRUE(ToolTmpIsEmpty());
}

class HarvestCliStopTest : public HarvestCliTest, public ::testing::WithParamInterface<int> {};

// The stop comes while the second shop's page is fetched or paused after: the first shop's
// row is on disk, the second shop still gets its row, and no further page is asked for.
TEST_P(HarvestCliStopTest, StopSignalEndsTheRunAt130KeepingTheRowsWritten) {
  // 東京都 links twenty shops; the pause leaves ample time to signal within one shop.
  auto child = Start({"--out", outPath(), "--category", "1", "--pref", "13", "--site",
                      site_.baseAddress(), "--pause-ms", "2000"});
  ASSERT_TRUE(AwaitRequests(site_, 4)) << "robots.txt, the listing and two shops";
  child->Signal(GetParam());
  const ChildResult result = child->Wait(kRunTimeout);

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 130) << result.err;
  const std::string file = ReadFileBytes(outPath());
  ASSERT_TRUE(file.starts_with(kCsvHeader));
  const std::string rows = file.substr(kCsvHeader.size());
  const std::string shops = site_.baseAddress() + "/sekkotsu-seitai/shop/";
  // The second shop was being visited (in the pause after its page) when the stop came: it
  // has no row, the first keeps its own.
  EXPECT_TRUE(rows.ends_with("\"" + shops + "113001/\"\r\n")) << rows;
  EXPECT_EQ(rows.find("\r\n"), rows.size() - 2) << "exactly one row";
  EXPECT_EQ(site_.requestCount(), 4);
  EXPECT_TRUE(ToolTmpIsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Signals, HarvestCliStopTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT), [](const auto& info) {
                           return "SIG" + std::string(sigabbrev_np(info.param));
                         });

// Whether the process blocks signal (to take it as a stop) by now.
bool Blocks(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigBlk:")) {
      return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    }
  }
  return false;
}

// Its rows wait for room in a pipe nobody reads: a stop still ends the run.
TEST_F(HarvestCliTest, StopSignalEndsARunWhoseOutputPipeIsFull) {
  const std::string fifo = dir_.File("out.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The test's end of the FIFO: it never reads, and fills the pipe before the run starts.
  const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const std::string filler(4096, 'x');
  while (::write(held, filler.data(), filler.size()) > 0) {
  }
  auto child = Start({"--out", fifo, "--category", "1", "--pref", "13", "--site",
                      site_.baseAddress(), "--pause-ms", "0"});
  ASSERT_TRUE(WaitUntil([&] { return Blocks(child->pid(), SIGTERM); }, kRunTimeout));
  child->Signal(SIGTERM);
  const ChildResult result = child->Wait(kRunTimeout);
  ::close(held);

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 130) << result.err;
  EXPECT_EQ(site_.requestCount(), 0) << "the header never went out";
  EXPECT_TRUE(ToolTmpIsEmpty());
}

}  // namespace
}  // namespace quelmo::test
