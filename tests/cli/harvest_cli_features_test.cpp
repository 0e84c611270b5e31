// quelmo-harvest's opt-in features end to end: every page of a listing, resuming a run that was
// killed, and the UTF-8 file; the real binary and fetcher against sites on 127.0.0.1.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "harvest/csv_format.h"
#include "harvest/resume_file.h"
#include "platform/codepage.h"
#include "tests/cli/closing_line.h"
#include "tests/cli/harvest_cli_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/listing_page.h"
#include "tests/support/wait_until.h"
#include "tools/demo_site/demo_pages.h"
#include "tools/demo_site/demo_shops.h"
#include "tools/demo_site/demo_site.h"

namespace quelmo::test {
namespace {

constexpr const char* kListing = "/sekkotsu-seitai/list/reg_13/";

std::string ShopPage(const std::string& name) {
  return "<table>\n<th>施設名</th>\n<td>\n" + name + "\n</td>\n</table>\n";
}

class HarvestCliFeatures : public HarvestCliFixture {
 protected:
  // A run of category 1 in Tokyo, the listing the fixture servers serve.
  ChildResult RunTokyo(const std::string& site, std::vector<std::string> more = {"--all-pages"}) {
    std::vector<std::string> args{"--out", outPath(), "--category", "1", "--pref", "13"};
    args.insert(args.end(), more.begin(), more.end());
    return Run(AtSite(args, site));
  }

  // The rows of the output file, without the header.
  std::vector<std::string> DetailUrls() const {
    const ResumeRead read = ReadResumePoint(outPath(), CsvEncoding::kCp932);
    EXPECT_TRUE(read.point.has_value()) << read.problem;
    return read.point ? read.point->detailUrls : std::vector<std::string>{};
  }

  std::vector<std::string> RequestsSince(size_t count) const {
    const std::vector<std::string> all = site_.Requests();
    return {all.begin() + static_cast<long>(count), all.end()};
  }

  FixtureHttpServer site_;
};

TEST_F(HarvestCliFeatures, AllPages_FollowsNextLinksOfEveryFormUntilOneLeadsBack) {
  const std::string list = kListing;
  site_.Serve(list, ListingPage(100, {"/shop/1/"}, "<link rel=\"next\" href=\"?page=2\">"));
  site_.Serve(list + "?page=2",
              ListingPage(100, {"/shop/2/"},
                          "<a href='" + list + "p3.html' class='pager' rel='next'>3</a>"));
  site_.Serve(list + "p3.html",
              ListingPage(100, {"/shop/3/"}, "<a rel=\"next\"\n href=\"p4.html\">4</a>"));
  // Back to the first page, as an absolute address on the same host.
  site_.Serve(list + "p4.html",
              ListingPage(100, {"/shop/4/"}, "<a rel=\"next\" href=\"" + site_.Url(list) + "\">"));
  for (const char* shop : {"/shop/1/", "/shop/2/", "/shop/3/", "/shop/4/"}) {
    site_.Serve(shop, ShopPage(shop));
  }

  const ChildResult result = RunTokyo(site_.BaseUrl());

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(site_.Requests(),
            (std::vector<std::string>{"/robots.txt", list, "/shop/1/", list + "?page=2", "/shop/2/",
                                      list + "p3.html", "/shop/3/", list + "p4.html", "/shop/4/"}));
  EXPECT_EQ(DetailUrls().size(), 4u);
  // The status counts across pages.
  EXPECT_NE(result.err.find(": 4/100件"), std::string::npos) << result.err;
}

TEST_F(HarvestCliFeatures, AllPagesOff_ReadsTheFirstPageOnly) {
  site_.Serve(kListing, ListingPage(100, {"/shop/1/"}, "<link rel=\"next\" href=\"?page=2\">"));
  site_.Serve("/shop/1/", ShopPage("one"));

  const ChildResult result = RunTokyo(site_.BaseUrl(), {});

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(site_.Requests(), (std::vector<std::string>{"/robots.txt", kListing, "/shop/1/"}));
  // The count says what the run reads of the listing, and what the listing holds.
  EXPECT_NE(result.err.find(": 1/1件（1ページ目のみ・全100件） 取得中...\n"), std::string::npos)
      << result.err;
}

TEST_F(HarvestCliFeatures, AllPages_StopsWhereTheListingEnds) {
  const std::string list = kListing;
  struct Case {
    const char* what;
    std::string next;        // the first page's next link
    int count;               // announced
    std::string secondPage;  // what ?page=2 links
    size_t listingsRead;     // listing pages fetched
  };
  const std::string secondWithTwo = "two";
  const std::vector<Case> cases{
      {"another host is not followed",
       "<a rel=\"next\" href=\"http://localhost:" + std::to_string(site_.port()) + list +
           "?page=2\">",
       100, secondWithTwo, 1},
      {"no next link", "", 100, secondWithTwo, 1},
      {"the count is reached on the first page", "<link rel=next href=?page=2>", 1, secondWithTwo,
       1},
      {"the count is reached on the second page", "<link rel=next href=?page=2>", 2, secondWithTwo,
       2},
      {"a page without shop links", "<link rel=next href=?page=2>", 100, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureHttpServer site;
    site.Serve(list, ListingPage(c.count, {"/shop/1/"}, c.next));
    // The second page always offers a third, which no case may reach.
    site.Serve(list + "?page=2",
               ListingPage(c.count,
                           c.secondPage.empty() ? std::vector<std::string>{}
                                                : std::vector<std::string>{"/shop/2/", "/shop/3/"},
                           "<link rel=next href=?page=3>"));
    site.Serve(list + "?page=3", ListingPage(c.count, {"/shop/9/"}));
    for (const char* shop : {"/shop/1/", "/shop/2/", "/shop/3/", "/shop/9/"}) {
      site.Serve(shop, ShopPage(shop));
    }
    const ChildResult result = RunTokyo(site.BaseUrl());
    ASSERT_TRUE(result.finished);
    const std::vector<std::string> requests = site.Requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [&](const std::string& r) { return r.starts_with(list); }),
              static_cast<long>(c.listingsRead))
        << ::testing::PrintToString(requests);
    EXPECT_EQ(std::find(requests.begin(), requests.end(), list + "?page=3"), requests.end());
  }
}

// A site that gives the same shops again on a later page (it ignores the page number, or the
// list moved meanwhile): each shop is written once, and a page with no shop new to the listing
// ends the walk.
TEST_F(HarvestCliFeatures, AllPages_TakesEachShopOfTheListingOnce) {
  const std::string list = kListing;
  site_.Serve(list, ListingPage(100, {"/shop/1/", "/shop/2/"}, "<link rel=next href=?page=2>"));
  site_.Serve(list + "?page=2",
              ListingPage(100, {"/shop/2/", "/shop/3/"}, "<link rel=next href=?page=3>"));
  site_.Serve(list + "?page=3",
              ListingPage(100, {"/shop/3/", "/shop/1/"}, "<link rel=next href=?page=4>"));
  site_.Serve(list + "?page=4", ListingPage(100, {"/shop/9/"}));
  for (const char* shop : {"/shop/1/", "/shop/2/", "/shop/3/", "/shop/9/"}) {
    site_.Serve(shop, ShopPage(shop));
  }

  const ChildResult result = RunTokyo(site_.BaseUrl());

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(site_.Requests(),
            (std::vector<std::string>{"/robots.txt", list, "/shop/1/", "/shop/2/", list + "?page=2",
                                      "/shop/3/", list + "?page=3"}));
  const std::vector<std::string> urls = DetailUrls();
  EXPECT_EQ(urls, (std::vector<std::string>{site_.Url("/shop/1/"), site_.Url("/shop/2/"),
                                            site_.Url("/shop/3/")}));
  EXPECT_NE(result.err.find(": 3/100件"), std::string::npos) << result.err;
}

TEST_F(HarvestCliFeatures, AllPages_ReadsTwoHundredPagesAtMost) {
  const std::string list = kListing;
  // Page N links shop N and names page N + 1 as the next.
  for (int page = 1; page <= 205; ++page) {
    const std::string number = std::to_string(page);
    site_.Serve(page == 1 ? list : list + "?page=" + number,
                ListingPage(100000, {"/shop/" + number + "/"},
                            "<link rel=\"next\" href=\"?page=" + std::to_string(page + 1) + "\">"));
    site_.Serve("/shop/" + number + "/", ShopPage("shop " + number));
  }

  const ChildResult result = RunTokyo(site_.BaseUrl());

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::vector<std::string> requests = site_.Requests();
  EXPECT_EQ(requests.back(), "/shop/200/");
  EXPECT_EQ(requests[requests.size() - 2], list + "?page=200");
  EXPECT_EQ(requests.size(), 1u + 400u);  // robots.txt first
  EXPECT_EQ(DetailUrls().size(), 200u);
}

TEST_F(HarvestCliFeatures, AllPages_TakesEveryShopTheDemoListingAnnounces) {
  demo::DemoSite demo;
  ASSERT_TRUE(demo.Start());
  const ChildResult result = Run(AtSite(
      {"--out", outPath(), "--category", "1", "--pref", "27", "--all-pages"}, demo.baseAddress()));

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::vector<std::string> urls = DetailUrls();
  EXPECT_EQ(urls.size(), 45u);
  EXPECT_EQ(std::set<std::string>(urls.begin(), urls.end()).size(), 45u);
  EXPECT_EQ(WithClosingTimeMasked(result.err),
            "[1/1] 接骨・鍼灸院 - 大阪府 : 45/45件 取得中...\n"
            "完了: 45 件を書き出しました（TIME）\n");
  EXPECT_EQ(demo.requestCount(), 1 + 3 + 45);  // robots.txt, the listing's pages, the shops
}

// The demo site's Osaka clinics (three listing pages, 45 shops) served from a fixture server,
// which records every request.
void ServeDemoOsaka(FixtureHttpServer& site) {
  const std::string list = "/sekkotsu-seitai/list/reg_27/";
  site.Serve(list, demo::RenderDemoPage(list, demo::kBuiltInShopCounts).html);
  for (const char* page : {"2", "3"}) {
    site.Serve(list + "?page=" + page,
               demo::RenderDemoPage(list, demo::kBuiltInShopCounts, page).html);
  }
  for (int number = 1; number <= 45; ++number) {
    const std::string shop = "/sekkotsu-seitai/shop/127" + std::string(number < 10 ? "00" : "0") +
                             std::to_string(number) + "/";
    site.Serve(shop, demo::RenderDemoPage(shop, demo::kBuiltInShopCounts).html);
  }
}

TEST_F(HarvestCliFeatures, Resume_AfterAKillAnywhereInTheRunGivesTheUninterruptedFile) {
  ServeDemoOsaka(site_);
  auto osaka = [&](const std::string& out, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--out", out, "--category", "1", "--pref", "27", "--all-pages"};
    args.insert(args.end(), more.begin(), more.end());
    return AtSite(args, site_.BaseUrl());
  };

  const auto whole = Run(osaka(outPath("whole.csv")));
  ASSERT_EQ(whole.exitStatus, 0) << whole.err;
  const std::string expected = ReadFileBytes(outPath("whole.csv"));
  const auto wholeRequests = site_.Requests().size();
  ASSERT_EQ(wholeRequests, 49u);  // robots.txt, three listing pages of 20, 20 and 5 shops

  // The kill comes while the site holds back the run's request of this number (from 1).
  const struct {
    size_t request;
    const char* what;
    bool tornRow;  // the file then ends in half a row, as when the kill comes while writing it
  } kills[] = {
      {2, "the first listing page: only the header is written", false},
      {3, "the first shop", false},
      {23, "the second listing page, after a whole page of shops", false},
      {31, "a shop of the second page", false},
      {32, "a shop of the second page, killed while its row was written", true},
      {49, "the last shop", false},
  };
  for (const auto& kill : kills) {
    SCOPED_TRACE(kill.what);
    const std::string out = outPath("killed" + std::to_string(kill.request) + ".csv");
    site_.HoldRequest(site_.Requests().size() + kill.request);
    auto child = Start(osaka(out));
    ASSERT_TRUE(WaitUntil([&] { return site_.Holding(); }, kRunTimeout));
    child->Signal(SIGKILL);
    ASSERT_TRUE(child->Wait(kRunTimeout).finished);
    site_.ReleaseHeld();
    if (kill.tornRow) {
      const std::string rows = ReadFileBytes(out);
      ASSERT_TRUE(expected.starts_with(rows));
      const size_t rowEnd = expected.find("\r\n", rows.size());
      WriteFileBytes(out, rows + expected.substr(rows.size(), (rowEnd - rows.size()) / 2));
    }

    const ResumeRead written = ReadResumePoint(out, CsvEncoding::kCp932);
    ASSERT_TRUE(written.point.has_value()) << written.problem;
    const size_t resumedFrom = site_.Requests().size();
    const auto resumed = Run(osaka(out, {"--resume"}));
    ASSERT_TRUE(resumed.finished);
    EXPECT_EQ(resumed.exitStatus, 0) << resumed.err;
    EXPECT_EQ(ReadFileBytes(out), expected);

    const std::vector<std::string> all = site_.Requests();
    const std::set<std::string> fetchedAgain(all.begin() + resumedFrom, all.end());
    for (const std::string& url : written.point->detailUrls) {
      const std::string path = url.substr(site_.BaseUrl().size());
      EXPECT_EQ(fetchedAgain.count(path), 0u) << path << " was written and fetched again";
    }
    // Every shop not yet written was fetched once, and the listing pages again.
    EXPECT_EQ(all.size() - resumedFrom, wholeRequests - written.point->detailUrls.size());
  }
}

// The site's robots.txt as the tool obeys it: what it lists, its exit status and report.
TEST_F(HarvestCliFeatures, RobotsTxt_DisallowedPagesAreListedAndItsFailureEndsTheRun) {
  const struct {
    const char* what;
    int robotsStatus;
    std::vector<std::string> more;
    int exitStatus;
    std::vector<std::string> requests;
    const char* stderrHas;
  } cases[] = {
      {"obeyed",
       200,
       {},
       5,
       {"/robots.txt", kListing, "/shop/1/"},
       "/shop/2/ (robots.txt で禁止)\n"},
      {"ignored", 200, {"--ignore-robots"}, 0, {kListing, "/shop/1/", "/shop/2/"}, ""},
      // A 500 may pass, so robots.txt is asked twice more before the run ends.
      {"failing",
       500,
       {},
       3,
       {"/robots.txt", "/robots.txt", "/robots.txt"},
       "サイトへのアクセスができませんでした。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureHttpServer site;
    site.Serve("/robots.txt", "User-agent: *\nDisallow: /shop/2/\n", c.robotsStatus, "text/plain");
    site.Serve(kListing, ListingPage(2, {"/shop/1/", "/shop/2/"}));
    site.Serve("/shop/1/", ShopPage("one"));
    site.Serve("/shop/2/", ShopPage("two"));
    std::vector<std::string> more{"--report", outPath("report.jsonl")};
    more.insert(more.end(), c.more.begin(), c.more.end());
    const ChildResult result = RunTokyo(site.BaseUrl(), more);

    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.err;
    EXPECT_EQ(site.Requests(), c.requests);
    EXPECT_NE(result.err.find(c.stderrHas), std::string::npos) << result.err;
    const bool disallowed = c.exitStatus == 5;
    EXPECT_EQ(ReadFileBytes(outPath("report.jsonl")).find(R"("outcome":"disallowed")") !=
                  std::string::npos,
              disallowed);
  }
}

// Whatever the file is, it is refused as it stands: a message naming it, exit 2, not a byte
// changed and nothing fetched.
TEST_F(HarvestCliFeatures, Resume_RefusesAFileItCannotGoOnWith) {
  const std::string header = CsvHeaderLine(CsvEncoding::kCp932) + "\r\n";
  ShopRecord record = EmptyShopRecord(CsvEncoding::kCp932);
  record.DetailUrl = site_.Url("/shop/1/");
  const std::string whole = header + FormatCsvRecord(record, CsvEncoding::kCp932) + "\r\n";
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"utf8.csv", CsvHeaderLine(CsvEncoding::kUtf8) + "\r\n"},
      {"foreign.csv", "name,address\r\n"},
      {"lines-added.csv", whole + "\"x\",\"y\"\n\"z\"\n"},
      {"note.csv", whole + Utf8ToCp932("メモ: 続きは明日\r\n")},
      {"cr-alone.csv", whole + "\r"},
  };
  std::vector<std::string> outs{outPath("missing.csv"), dir_.File("tmp")};
  for (const auto& file : files) {
    outs.push_back(outPath(file.name));
    WriteFileBytes(outs.back(), file.bytes);
  }
  outs.push_back(outPath("out.fifo"));
  ASSERT_EQ(::mkfifo(outs.back().c_str(), 0600), 0);

  for (const std::string& out : outs) {
    SCOPED_TRACE(out);
    const ChildResult result =
        Run(AtSite({"--out", out, "--category", "1", "--pref", "13", "--resume"}, site_.BaseUrl()));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitStatus, 2) << result.err;
    EXPECT_NE(result.err.find(out), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
  }
  EXPECT_TRUE(site_.Requests().empty());
  EXPECT_FALSE(std::filesystem::exists(outPath("missing.csv")));
  for (const auto& file : files)
    EXPECT_EQ(ReadFileBytes(outPath(file.name)), file.bytes) << file.name;
}

// A file whose first row is not this run's first shop was written under other conditions: it is
// left as it was, and the run ends there.
TEST_F(HarvestCliFeatures, Resume_RefusesAFileOfOtherConditions) {
  site_.Serve(kListing, ListingPage(2, {"/shop/1/", "/shop/2/"}));
  site_.Serve("/shop/1/", ShopPage("one"));
  site_.Serve("/shop/2/", ShopPage("two"));
  ASSERT_EQ(RunTokyo(site_.BaseUrl(), {}).exitStatus, 0);
  const std::string whole = ReadFileBytes(outPath());
  const size_t firstRow = whole.find("\r\n") + 2;
  // Osaka's file, say: its first row is another shop's.
  const std::string other =
      whole.substr(0, firstRow) + whole.substr(whole.find("\r\n", firstRow) + 2) + "\"torn";
  WriteFileBytes(outPath(), other);
  const size_t before = site_.Requests().size();

  const ChildResult result = RunTokyo(site_.BaseUrl(), {"--resume"});
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 2) << result.err;
  EXPECT_NE(result.err.find("quelmo-harvest: このファイルは別の条件で取得したものです。\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(ReadFileBytes(outPath()), other);
  EXPECT_EQ(RequestsSince(before), (std::vector<std::string>{"/robots.txt", kListing}));
}

// Rows written for pages that failed are fetched again: a page whole now takes its row's place,
// so the file is the one a clean run writes; a page still failing keeps its row and is listed.
TEST_F(HarvestCliFeatures, Resume_FetchesTheRowsOfFailedPagesAgain) {
  site_.Serve(kListing, ListingPage(3, {"/shop/1/", "/shop/2/", "/shop/3/"}));
  site_.Serve("/shop/1/", ShopPage("one"));
  site_.Serve("/shop/3/", ShopPage("three"));
  // The second shop's page answers 404 for now.
  const ChildResult failing = RunTokyo(site_.BaseUrl(), {"--report", outPath("report.jsonl")});
  ASSERT_EQ(failing.exitStatus, 5) << failing.err;
  const std::string withFailure = ReadFileBytes(outPath());
  const std::string firstReport = ReadFileBytes(outPath("report.jsonl"));
  ASSERT_EQ(std::count(firstReport.begin(), firstReport.end(), '\n'), 5);  // robots.txt first

  const size_t before = site_.Requests().size();
  const ChildResult stillFailing =
      RunTokyo(site_.BaseUrl(), {"--resume", "--report", outPath("report.jsonl")});
  EXPECT_EQ(stillFailing.exitStatus, 5) << stillFailing.err;
  EXPECT_NE(stillFailing.err.find(site_.Url("/shop/2/") + " (not found, 404)"), std::string::npos)
      << stillFailing.err;
  EXPECT_EQ(ReadFileBytes(outPath()), withFailure);
  EXPECT_EQ(RequestsSince(before), (std::vector<std::string>{"/robots.txt", kListing, "/shop/2/"}));
  // The report goes on after the first run's lines.
  const std::string report = ReadFileBytes(outPath("report.jsonl"));
  EXPECT_TRUE(report.starts_with(firstReport)) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 8);

  site_.Serve("/shop/2/", ShopPage("two"));
  const ChildResult repaired = RunTokyo(site_.BaseUrl(), {"--resume"});
  EXPECT_EQ(repaired.exitStatus, 0) << repaired.err;
  const std::string resumed = ReadFileBytes(outPath());
  ASSERT_EQ(RunTokyo(site_.BaseUrl(), {}).exitStatus, 0);
  EXPECT_EQ(resumed, ReadFileBytes(outPath()));
  EXPECT_NE(resumed, withFailure);
}

// A second run on a file that a run holds, new or going on, is refused before it changes a
// byte.
TEST_F(HarvestCliFeatures, Files_ASecondRunOnAFileInUseIsRefused) {
  site_.ServeStall(kListing, "<html>");
  auto first =
      Start(AtSite({"--out", outPath(), "--category", "1", "--pref", "13"}, site_.BaseUrl()));
  // robots.txt, then the listing that stalls.
  ASSERT_TRUE(WaitUntil([&] { return site_.Requests().size() == 2; }, kRunTimeout));
  const std::string held = ReadFileBytes(outPath());
  ASSERT_EQ(held, CsvHeaderLine(CsvEncoding::kCp932) + "\r\n");

  for (const std::vector<std::string>& more :
       {std::vector<std::string>{}, std::vector<std::string>{"--resume"},
        std::vector<std::string>{"--encoding", "utf-8"}}) {
    const ChildResult second = RunTokyo(site_.BaseUrl(), more);
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitStatus, 4) << second.err;
    EXPECT_EQ(second.err, "quelmo-harvest: このファイルは別の取得処理が使用中です。\n");
    EXPECT_EQ(ReadFileBytes(outPath()), held);
  }
  EXPECT_EQ(site_.Requests().size(), 2u);
  first->Signal(SIGTERM);
  EXPECT_EQ(first->Wait(kRunTimeout).exitStatus, 130);
}

// The report written into the output would mix its lines into the rows or empty them, and the
// gone rows written over it would replace them: any name for the output file is refused before
// a page is asked for.
TEST_F(HarvestCliFeatures, Files_AReportOrGoneFileNamingTheOutputIsRefused) {
  const std::string rows = CsvHeaderLine(CsvEncoding::kCp932) + "\r\n";
  WriteFileBytes(outPath(), rows);
  WriteFileBytes(outPath("old.csv"), rows);
  ASSERT_EQ(::link(outPath().c_str(), outPath("hard.csv").c_str()), 0);
  ASSERT_EQ(::symlink(outPath().c_str(), outPath("soft.csv").c_str()), 0);
  // A link to where the output is yet to be made.
  ASSERT_EQ(::symlink(outPath("fresh.csv").c_str(), outPath("to-fresh.csv").c_str()), 0);
  const struct {
    std::string out;
    std::string other;
    bool withResume;  // refused before --resume looks for the output's rows
  } cases[] = {
      {outPath(), outPath(), true},
      {outPath(), outPath("hard.csv"), true},
      {outPath(), outPath("soft.csv"), true},
      {outPath(), dir_.path() + "/tmp/../out.csv", true},
      {outPath("new.csv"), outPath("new.csv"), true},  // neither exists yet
      {outPath("new.csv"), dir_.path() + "/tmp/../new.csv", false},
      {outPath("fresh.csv"), outPath("to-fresh.csv"), false},
  };
  for (const auto& c : cases) {
    for (const std::string option : {"--report", "--gone"}) {
      SCOPED_TRACE(option + " " + c.other);
      for (const char* resume : {"", "--resume"}) {
        if (*resume && !c.withResume) continue;
        std::vector<std::string> args{"--out",  c.out, "--category", "1",
                                      "--pref", "13",  option,       c.other};
        if (option == "--gone") args.insert(args.end(), {"--since", outPath("old.csv")});
        if (*resume) args.push_back(resume);
        // The link resolves only once the output is made: each run starts without it.
        std::filesystem::remove(outPath("fresh.csv"));
        const ChildResult result = Run(AtSite(args, site_.BaseUrl()));
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitStatus, 2) << result.err;
        EXPECT_NE(result.err.find(option), std::string::npos) << result.err;
        // An output the run made before it found the link is taken back.
        EXPECT_FALSE(std::filesystem::exists(outPath("fresh.csv")));
      }
    }
  }
  EXPECT_TRUE(site_.Requests().empty());
  EXPECT_EQ(ReadFileBytes(outPath()), rows);
  EXPECT_EQ(ReadFileBytes(outPath("old.csv")), rows);
  EXPECT_FALSE(std::filesystem::exists(outPath("new.csv")));
}

TEST_F(HarvestCliFeatures, Utf8_KeepsACharacterCodePage932Lacks) {
  site_.Serve(kListing, ListingPage(1, {"/shop/1/"}));
  site_.Serve("/shop/1/", ShopPage("𠮷野家&amp;髙橋 ①"));

  const ChildResult utf8 = RunTokyo(site_.BaseUrl(), {"--encoding", "utf-8"});
  ASSERT_TRUE(utf8.finished);
  EXPECT_EQ(utf8.exitStatus, 0) << utf8.err;
  const std::string utf8File = ReadFileBytes(outPath());
  const std::string row =
      "\"𠮷野家&髙橋 ①\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"―\",\"―\","
      "\"\",\"\",\"\",\"" +
      site_.Url("/shop/1/") + "\"\r\n";
  EXPECT_EQ(utf8File, CsvHeaderLine(CsvEncoding::kUtf8) + "\r\n" + row);

  // The Shift-JIS file holds the same apart from the character it lacks.
  const ChildResult cp932 = RunTokyo(site_.BaseUrl(), {});
  ASSERT_EQ(cp932.exitStatus, 0) << cp932.err;
  EXPECT_EQ(ReadFileBytes(outPath()),
            CsvHeaderLine(CsvEncoding::kCp932) + "\r\n" + Utf8ToCp932(row));
  EXPECT_EQ(Utf8ToCp932(row).substr(0, 4), "\"?" + Utf8ToCp932("野"));
}

}  // namespace
}  // namespace quelmo::test
