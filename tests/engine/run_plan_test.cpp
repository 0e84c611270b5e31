// Whole runs of the worker against a site in memory, with no pause.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine_fixtures.h"
#include "harvest/csv_format.h"
#include "harvest/my_thread.h"
#include "run_fixtures.h"

namespace quelmo::test {
namespace {

// The CP932 header line with its CRLF; every output file starts with it, and a run that writes no
// row leaves exactly this.
const std::string kHeader = CsvHeaderLine(CsvEncoding::kCp932) + "\r\n";

// Whether this process still has a descriptor open on path.
bool IsOpenInProcess(const std::string& path) {
  // Each entry under /proc/self/fd is a symlink to what that descriptor refers to, so path must be
  // in the same absolute form the kernel reports for the comparison to match.
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    // The error_code overload keeps read_symlink from throwing when a descriptor closes during the
    // scan; its empty result then never equals path.
    std::error_code ec;
    if (std::filesystem::read_symlink(fd.path(), ec) == path) return true;
  }
  return false;
}

// One run: the worker is started, waited for, and kept for inspection.
class RunPlan : public ::testing::Test, protected RunParts {
 protected:
  // Uses the output and temp paths that RunParts provides.
  void Run(std::vector<int> categories, std::vector<int> prefectures) {
    RunWith(Conditions(std::move(categories), std::move(prefectures), output, temp));
  }
  // The worker is stored before Start, so callbacks such as site.onFetch can reach it and call
  // Terminate during the run; it stays alive after WaitFor for inspection.
  void RunWith(RunConditions conditions) {
    worker = std::make_unique<TMyThread>(std::move(conditions), host, site, pause);
    worker->Start();
    worker->WaitFor();
  }
  // Only status lines hold "取得中"; the "init", "step" and "finished" events are left out.
  std::vector<std::string> Statuses() const {
    std::vector<std::string> statuses;
    for (const std::string& e : host.events) {
      if (e.find("取得中") != std::string::npos) statuses.push_back(e);
    }
    return statuses;
  }

  RecordingHost host;
  std::unique_ptr<TMyThread> worker;
};

// Categories {2, 1} and prefectures {47, 1} are given out of order, yet the visits go category 1
// before 2 and, within each, prefecture 1 before 47.
TEST_F(RunPlan, VisitsEveryCategoryThenEveryPrefecture_InCodeOrder) {
  for (const char* path : {"/sekkotsu-seitai/list/reg_1/", "/sekkotsu-seitai/list/reg_47/",
                           "/relaxation-esthe/list/reg_1/", "/relaxation-esthe/list/reg_47/"}) {
    site.Serve(path, Fixture("listing_count_zero.html"));
  }
  // Every listing answers with a zero count, so no shop page is fetched.
  Run({2, 1}, {47, 1});

  const std::vector<std::string> visits{kRobotsTxt, "https://site.test/sekkotsu-seitai/list/reg_1/",
                                        "https://site.test/sekkotsu-seitai/list/reg_47/",
                                        "https://site.test/relaxation-esthe/list/reg_1/",
                                        "https://site.test/relaxation-esthe/list/reg_47/"};
  EXPECT_EQ(site.Visits(), visits);
  // "init 4" is 2 categories times 2 prefectures; each listing brings one step and one 0/0 status
  // line.
  const std::vector<std::string> events{"init 4",
                                        "step",
                                        "接骨・鍼灸院 - 北海道 : 0/0件 取得中...",
                                        "step",
                                        "接骨・鍼灸院 - 沖縄県 : 0/0件 取得中...",
                                        "step",
                                        "マッサージ・エステサロン - 北海道 : 0/0件 取得中...",
                                        "step",
                                        "マッサージ・エステサロン - 沖縄県 : 0/0件 取得中...",
                                        "finished"};
  EXPECT_EQ(host.events, events);
  // One pause after each of the five fetches, robots.txt included.
  EXPECT_EQ(pause.waits.size(), 5u);
  EXPECT_EQ(ReadFileBytes(output), kHeader);
  EXPECT_EQ(host.end.result, HarvestResult::kNothingFound);
  // The temporary page file is gone once the run ends.
  EXPECT_FALSE(FileExists(temp));
}

// 2 categories times 47 prefectures gives 94 steps.
TEST_F(RunPlan, TotalStepsIsPrefecturesTimesCategories) {
  std::vector<int> all;
  for (int code = 1; code <= 47; ++code) all.push_back(code);
  // No listing is on the site; the run must not give up on it before the end.
  RunConditions conditions = Conditions({1, 2}, all, output, temp);
  conditions.giveUpAfter = 0;
  RunWith(std::move(conditions));
  EXPECT_EQ(host.events.front(), "init 94");
  // 1 + 94 × 3 = 283 visits in all.
  EXPECT_EQ(site.Visits().size(), 1u + 94u * 3);  // robots.txt, then no listing answers, and
                                                  // each is asked twice more
}

// After robots.txt, no URL may belong to category 1.
TEST_F(RunPlan, OnlySecondCategory_VisitsNoListingOfTheFirst) {
  Run({2}, {13, 14, 27});
  EXPECT_EQ(host.events.front(), "init 3");
  const std::vector<std::string> visits = site.Visits();
  // 1 + 3 × 3 = 10 visits.
  ASSERT_EQ(visits.size(), 1u + 3u * 3);  // robots.txt; no listing answers, each asked twice more
  for (const std::string& url : std::vector(visits.begin() + 1, visits.end())) {
    EXPECT_EQ(url.find("/sekkotsu-seitai/"), std::string::npos) << url;
  }
}

// The listing's count reads 1234 while it links three shops: 10234, 10301 and 10455.
TEST_F(RunPlan, SmallRun_WritesHeaderAndOneRowPerShop) {
  site.Serve(kTokyoListing, Fixture("listing_count_thousands.html"));
  site.Serve("/sekkotsu-seitai/shop/10234/", Fixture("detail_full_page.html"));
  // 10301 gets no response, nor when it is asked twice more: its row must not repeat the page
  // that the file still holds.
  site.Serve("/sekkotsu-seitai/shop/10455/", Fixture("detail_features_before_name.html"));
  Run({1}, {13});

  // The expected text is converted because the file is written in CP932. The first row shows "&"
  // decoded, the 10301 row is empty but for the "―" defaults in columns 10 and 11 and its URL, and
  // the 10455 row keeps only its features.
  const std::string rows = Utf8ToCp932(
      "\"ひかり接骨院 原宿院\",\"ヒカリセッコツイン ハラジュクイン\",\"150-0001\","
      "\"〒150-0001 東京都渋谷区神宮前1-2-3 原宿ビル2F\","
      "\"JR山手線「原宿駅」表参道口より徒歩3分 "
      "東京メトロ千代田線「明治神宮前駅」5番出口より徒歩1分\","
      "\"0120-000-111\",\"03-0000-1111\","
      "\"平日 9:00〜20:00 土日祝 9:00〜17:00 ※最終受付は終了30分前です\","
      "\"接骨院・整骨院 & 鍼灸院\",\"駅から徒歩5分以内 土日営業 カード払いOK\","
      "\"VISA / Master / JCB\",\"なし（近隣にコインパーキングあり）\",\"12\",\"35.6717\","
      "\"139.7063\",\"https://site.test/sekkotsu-seitai/shop/10234/\"\r\n"
      "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"―\",\"―\",\"\",\"\",\"\","
      "\"https://site.test/sekkotsu-seitai/shop/10301/\"\r\n"
      "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"完全個室 女性スタッフ在籍\",\"―\",\"―\","
      "\"\",\"\",\"\",\"https://site.test/sekkotsu-seitai/shop/10455/\"\r\n");
  EXPECT_EQ(ReadFileBytes(output), kHeader + rows);

  const std::vector<std::string> events{"init 1",
                                        "step",
                                        "接骨・鍼灸院 - 東京都 : 1/1234件 取得中...",
                                        "接骨・鍼灸院 - 東京都 : 2/1234件 取得中...",
                                        "接骨・鍼灸院 - 東京都 : 3/1234件 取得中...",
                                        "finished"};
  EXPECT_EQ(host.events, events);
  // robots.txt, the listing, 10234, 10301 three times and 10455: 1 + 6 = 7.
  EXPECT_EQ(site.Visits().size(), 1u + 6u);
  // Every fetch is followed by a pause, failed ones too.
  EXPECT_EQ(pause.waits.size(), 1u + 6u);
  EXPECT_EQ(host.end.result, HarvestResult::kRowsWritten);
  EXPECT_FALSE(FileExists(temp));
}

// Each case uses its own directory, site and host, so visits and events do not carry over between
// cases.
TEST_F(RunPlan, ListingWalk_LinksAgainstTheCount) {
  const std::string d = "https://site.test/sekkotsu-seitai/shop/";
  const struct {
    const char* fixture;
    std::vector<std::string> details;
    std::vector<std::string> statuses;  // " : done/count" of every status line
    std::optional<int> firstPageShops;  // as the last status tells it
  } cases[] = {
      {"listing_more_links_than_count.html",
       {"https://site.test/relaxation-esthe/shop/90001/",
        "https://site.test/relaxation-esthe/shop/90002/",
        "https://site.test/relaxation-esthe/shop/90003/"},
       {"1/3", "2/3", "3/3"},
       3},
      // Link lines that count but give no path advance the status without a fetch.
      {"listing_link_lines.html",
       {d + "30001/", d + "30009/", d + "30001/"},
       {"1/20", "2/20", "3/20", "4/20", "5/20"},
       5},
      {"listing_count_zero.html", {}, {"0/0"}, std::nullopt},
      {"listing_count_with_unit.html", {}, {"0/0"}, std::nullopt},
      {"listing_count_on_last_line.html", {}, {"0/0"}, std::nullopt},
      {nullptr, {}, {"0/0"}, std::nullopt},  // the listing is not there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture ? c.fixture : "not there");
    TempDir caseDir;
    // Unserved pages answer 404 here, which ends a page's tries after the first.
    FakeSite caseSite{kSite, FakeSite::Unserved::kNotFound};  // each shop's page is fetched once
    RecordingHost caseHost;
    if (c.fixture) caseSite.Serve("/sekkotsu-seitai/list/reg_1/", Fixture(c.fixture));
    TMyThread caseWorker(Conditions({1}, {1}, caseDir.File("out.csv"), caseDir.File("tmp.dat")),
                         caseHost, caseSite, pause);
    caseWorker.Start();
    caseWorker.WaitFor();

    const std::vector<std::string> visits = caseSite.Visits();
    // robots.txt and the listing are always asked for, whatever the fixture.
    ASSERT_GE(visits.size(), 2u);
    EXPECT_EQ(visits[0], kRobotsTxt);
    // Everything after the listing is a shop page; the second case shows the same shop fetched
    // twice, so duplicates are not dropped.
    const std::vector<std::string> details(visits.begin() + 2, visits.end());
    EXPECT_EQ(details, c.details);
    std::vector<std::string> statuses;
    for (const std::string& e : caseHost.events) {
      const size_t at = e.find(" : ");
      // Takes the text between " : " and "件", e.g. "1/3" out of "… : 1/3件 取得中...".
      if (at != std::string::npos) statuses.push_back(e.substr(at + 3, e.find("件") - at - 3));
    }
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(caseHost.lastProgress.firstPageShops, c.firstPageShops);
    // robots.txt is no page of the listings: it does not count.
    EXPECT_EQ(caseHost.lastProgress.fetchesMade, static_cast<int>(visits.size()) - 1);
  }
}

// Links to another host or another port are skipped, a path with non-ASCII text and a space is
// percent-encoded from its UTF-8 bytes, and a "#map" fragment is dropped.
TEST_F(RunPlan, ShopLinks_OnlyPathsOnThisSiteAreFollowed_PercentEncoded) {
  site.Serve(
      "/sekkotsu-seitai/list/reg_1/",
      "<span class=\"count_num\">\n9\n</span>\n"
      "<a href=\"https://site.test/sekkotsu-seitai/shop/1/\" class=\"shop_detail_link\">\n"
      "<a href=\"https://elsewhere.test/sekkotsu-seitai/shop/2/\" class=\"shop_detail_link\">\n"
      "<a href=\"/sekkotsu-seitai/shop/店舗 3/\" class=\"shop_detail_link\">\n"
      "<a href=\"http://site.test:8080/sekkotsu-seitai/shop/4/\" class=\"shop_detail_link\">\n"
      "<a href=\"/sekkotsu-seitai/shop/5/#map\" class=\"shop_detail_link\">\n");
  // The shops' pages are served empty, so their rows hold only defaults and the URL.
  for (const char* shop : {"1/", "%E5%BA%97%E8%88%97%203/", "5/"}) {
    site.Serve(std::string("/sekkotsu-seitai/shop/") + shop, "");
  }
  Run({1}, {1});

  const std::vector<std::string> visits{
      kRobotsTxt,
      "https://site.test/sekkotsu-seitai/list/reg_1/",
      "https://site.test/sekkotsu-seitai/shop/1/",
      "https://site.test/sekkotsu-seitai/shop/%E5%BA%97%E8%88%97%203/",
      "https://site.test/sekkotsu-seitai/shop/5/",
  };
  EXPECT_EQ(site.Visits(), visits);
  // The count 9 comes from the count_num span, not from the five links.
  EXPECT_EQ(Statuses().back(), "接骨・鍼灸院 - 北海道 : 5/9件 取得中...");  // every link counts
  const std::string file = ReadFileBytes(output);
  // The row keeps the URL as it was fetched, percent-encoded.
  EXPECT_NE(file.find("\"https://site.test/sekkotsu-seitai/shop/%E5%BA%97%E8%88%97%203/\"\r\n"),
            std::string::npos)
      << file;
}

// Terminate is called from the fetch of shop 10301, on the worker's own thread, in the middle of
// the first category.
TEST_F(RunPlan, CancelDuringFirstCategory_EndsTheRunCleanly) {
  site.Serve("/sekkotsu-seitai/list/reg_1/", Fixture("listing_count_thousands.html"));
  site.Serve("/sekkotsu-seitai/shop/10234/", Fixture("detail_full_page.html"));
  site.Serve("/sekkotsu-seitai/shop/10301/", Fixture("detail_full_page.html"));
  site.onFetch = [this](const std::string& url) {
    if (url.find("/10301/") != std::string::npos) worker->Terminate();
  };
  bool fileOpenAtNotice = true, tempAtNotice = true;
  // Checks, at the moment of the end notice, that the output is already closed and the page file
  // already removed.
  host.onNotice = [&](const RunEnd&) {
    fileOpenAtNotice = IsOpenInProcess(output);
    tempAtNotice = FileExists(temp);
  };
  // With two categories and two prefectures the stop must keep every later listing from being
  // fetched.
  Run({1, 2}, {1, 13});

  const std::vector<std::string> visits{kRobotsTxt, "https://site.test/sekkotsu-seitai/list/reg_1/",
                                        "https://site.test/sekkotsu-seitai/shop/10234/",
                                        "https://site.test/sekkotsu-seitai/shop/10301/"};
  EXPECT_EQ(site.Visits(), visits);
  EXPECT_EQ(host.notices, 1);
  EXPECT_FALSE(fileOpenAtNotice);
  EXPECT_FALSE(tempAtNotice);
  // One row was written before the stop, so the result is rows written.
  EXPECT_EQ(host.end.result, HarvestResult::kRowsWritten);
  // The page being fetched when the stop came is not counted as failed.
  EXPECT_TRUE(host.end.failedPages.empty());
  // The status had already reached the second shop when the stop came.
  EXPECT_EQ(Statuses().back(), "接骨・鍼灸院 - 北海道 : 2/1234件 取得中...");

  // The shop being visited when the stop came has no row: its page was not read whole. The
  // row before it stays.
  const std::string content = ReadFileBytes(output);
  // Two line ends: the header and the 10234 row.
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 2);
  EXPECT_NE(content.find("/shop/10234/"), std::string::npos);
  EXPECT_EQ(content.find("/shop/10301/"), std::string::npos);
}

// A site without a robots.txt (404) has not answered for its pages.
TEST_F(RunPlan, NoPageAnswered_EndsWithOutcome9) {
  Run({1}, {1, 2});
  // 1 + 2 × 3 = 7 visits.
  EXPECT_EQ(site.Visits().size(), 1u + 2u * 3);  // robots.txt; each listing asked twice more
  EXPECT_EQ(host.end.result, HarvestResult::kSiteUnreachable);
  EXPECT_EQ(ReadFileBytes(output), kHeader);
  EXPECT_EQ(host.notices, 1);
}

// Terminate is called on the very first fetch, robots.txt.
TEST_F(RunPlan, CancelledBeforeAnyAnswer_IsNotOutcome9) {
  site.onFetch = [this](const std::string&) { worker->Terminate(); };
  Run({1}, {1, 2});
  EXPECT_EQ(site.Visits().size(), 1u);
  // A stop before any answer gives nothing found, not an unreachable site.
  EXPECT_EQ(host.end.result, HarvestResult::kNothingFound);
}

TEST_F(RunPlan, OutputCannotBeOpenedOrWritten_NothingFetchedAndTheReasonKept) {
  const struct {
    std::string path;
    int error;
  } cases[] = {{dir.File("gone/out.csv"), ENOENT}, {"/dev/full", ENOSPC}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    RecordingHost caseHost;
    FakeSite caseSite{kSite};
    TMyThread caseWorker(Conditions({1}, {1}, c.path, temp), caseHost, caseSite, pause);
    caseWorker.Start();
    caseWorker.WaitFor();

    // The output is opened and its header written before any fetch, so a failure there leaves the
    // site untouched.
    EXPECT_TRUE(caseSite.Visits().empty());
    // No "init" event: the run ends before its plan is announced.
    EXPECT_EQ(caseHost.events, std::vector<std::string>{"finished"});
    const std::optional<FileFailure>& failure = caseHost.end.fileFailure;
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->path, c.path);
    // The reason is kept as the strerror text of the errno.
    EXPECT_EQ(failure->reason, std::strerror(c.error));
    EXPECT_EQ(caseHost.end.result, HarvestResult::kNothingFound);
  }
}

// A program folder without write rights (or a full disk) must not read as "nothing found" or
// as an unreachable site: the run stops and names the page file.
TEST_F(RunPlan, PageFileThatCannotBeWritten_StopsTheRunNamingIt) {
  // A directory at the page file's path makes writing it fail with EISDIR.
  std::filesystem::create_directory(dir.File("folder"));
  const struct {
    std::string page;
    int error;
  } cases[] = {{dir.File("gone/tmp.dat"), ENOENT}, {dir.File("folder"), EISDIR}};
  // The listing is served so that the run would go on if the page file could be written.
  site.Serve("/sekkotsu-seitai/list/reg_1/", Fixture("listing_count_thousands.html"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    // The site is shared by both cases, so its visits are cleared before each.
    site.ClearVisits();
    RecordingHost caseHost;
    TMyThread caseWorker(Conditions({1, 2}, {1}, output, c.page), caseHost, site, pause);
    caseWorker.Start();
    caseWorker.WaitFor();

    EXPECT_EQ(site.Visits(), std::vector<std::string>{kRobotsTxt});  // the first page only
    const std::optional<FileFailure>& failure = caseHost.end.fileFailure;
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->path, c.page);
    EXPECT_EQ(failure->reason, std::strerror(c.error));
    EXPECT_EQ(caseHost.end.result, HarvestResult::kNothingFound);
    EXPECT_EQ(caseHost.notices, 1);
    // The output keeps its header and no row.
    EXPECT_EQ(ReadFileBytes(output), kHeader);
  }
}

TEST_F(RunPlan, WriteFailureMidRun_StopsTheRunAndKeepsTheRowsWritten) {
  // The output is a pipe whose reader goes away during the second shop: that row fails.
  std::signal(SIGPIPE, SIG_IGN);
  // A FIFO at the output path lets the test read what the worker writes and then take the reader
  // away.
  ASSERT_EQ(::mkfifo(output.c_str(), 0600), 0);
  // O_NONBLOCK keeps this open from waiting for a writer, and the reader being open lets the
  // worker's open for writing succeed.
  const int reader = ::open(output.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string received;
  site.Serve("/sekkotsu-seitai/list/reg_1/", Fixture("listing_count_thousands.html"));
  site.Serve("/sekkotsu-seitai/shop/10234/", Fixture("detail_full_page.html"));
  site.Serve("/sekkotsu-seitai/shop/10301/", Fixture("detail_full_page.html"));
  // On the fetch of shop 10301, drains what was written so far, the header and the first row, then
  // closes the reader so the next row's write fails.
  site.onFetch = [&](const std::string& url) {
    if (url.find("/10301/") == std::string::npos) return;
    char buffer[4096];
    // On this non-blocking descriptor read returns -1 once the pipe is empty, which ends the loop.
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    ::close(reader);
  };
  Run({1, 2}, {1});

  // robots.txt, the listing, 10234 and 10301.
  EXPECT_EQ(site.Visits().size(), 1u + 3u);  // no third shop, no second category
  ASSERT_TRUE(host.end.fileFailure.has_value());
  EXPECT_EQ(host.end.fileFailure->reason, std::strerror(EPIPE));
  EXPECT_EQ(received.substr(0, kHeader.size()), kHeader);
  EXPECT_EQ(std::count(received.begin(), received.end(), '\n'), 2);  // header and first row
  // The first row reached the file, so the result is rows written despite the failure.
  EXPECT_EQ(host.end.result, HarvestResult::kRowsWritten);
  EXPECT_EQ(host.notices, 1);
  EXPECT_FALSE(FileExists(temp));
}

TEST_F(RunPlan, UnexpectedFailure_StillEndsTheRunWithItsReason) {
  class BrokenFetcher : public PageFetcher {
    // Every fetch throws, robots.txt included, so the exception leaves the first fetch.
    FetchOutcome Fetch(const std::string&, const std::string&, StopSignal&) override {
      throw std::runtime_error("fetcher broke");
    }
  } broken;
  TMyThread brokenWorker(Conditions({1}, {1}, output, temp), host, broken, pause);
  brokenWorker.Start();
  brokenWorker.WaitFor();

  EXPECT_EQ(host.notices, 1);
  EXPECT_FALSE(host.end.fileFailure.has_value());  // not a file's fault
  // The exception's what() text is kept as the reason.
  EXPECT_EQ(host.end.unexpectedError, "fetcher broke");
  EXPECT_EQ(ReadFileBytes(output), kHeader);
  // The output is closed even though the run ended by an exception.
  EXPECT_FALSE(IsOpenInProcess(output));
}

}  // namespace
}  // namespace quelmo::test
