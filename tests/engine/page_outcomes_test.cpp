// How the worker treats pages that do not end ok: polite retries, failed pages in the run's
// end, rows for shops whose page failed, and when a run counts as "site unreachable".
#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "harvest/my_thread.h"
#include "run_fixtures.h"
#include "tests/support/listing_page.h"

namespace quelmo::test {
namespace {

using namespace std::chrono_literals;
using Answer = FakeSite::Answer;

// The row of a shop whose page failed: nothing but its address.
std::string AddressOnlyRow(const std::string& shop) {
  return Utf8ToCp932(
             "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"―\",\"―\",\"\",\"\",\"\",\"") +
         kShop + shop + "\"\r\n";
}

class PageOutcomes : public ::testing::Test, protected RunParts {
 protected:
  void Run(std::vector<int> prefectures = {13}) {
    RunToTheEnd(Conditions({1}, std::move(prefectures), output, temp), host, site, pause, &report);
  }
  void ServeTokyoListing() { site.Serve(kTokyoListing, Fixture("listing_count_thousands.html")); }
  // The output's rows after its header.
  std::string Rows() const {
    return ReadFileBytes(output).substr(CsvHeaderLine(CsvEncoding::kCp932).size() + 2);
  }

  RecordingHost host;
  RecordingReport report;
};

TEST_F(PageOutcomes, ComeBackLater_IsAskedAgainAfterTheSitesWaitOrTenThenThirtySeconds) {
  ServeTokyoListing();
  site.AnswerOnce("/sekkotsu-seitai/shop/10234/",
                  {PageOutcome::kServerError, 503, std::chrono::seconds(7)});
  site.AnswerOnce("/sekkotsu-seitai/shop/10234/", {PageOutcome::kRefused, 429});
  site.Serve("/sekkotsu-seitai/shop/10234/", Fixture("detail_full_page.html"));
  site.AnswerOnce("/sekkotsu-seitai/shop/10301/",
                  {PageOutcome::kServerError, 503, std::chrono::seconds(600)});
  site.AnswerOnce("/sekkotsu-seitai/shop/10301/", {PageOutcome::kServerError, 503});
  site.AnswerOnce("/sekkotsu-seitai/shop/10301/", {PageOutcome::kServerError, 503});
  site.AnswerOnce("/sekkotsu-seitai/shop/10301/", {PageOutcome::kOk, 200});  // never asked
  site.Serve("/sekkotsu-seitai/shop/10455/", Fixture("detail_full_page.html"));
  Run();

  // robots.txt, listing, shop 1 (3 tries), shop 2 (3 tries, then given up), shop 3.
  EXPECT_EQ(site.Visits().size(), 9u);
  // The second retry waits 30 s without a Retry-After; one longer than 120 s waits 120 s.
  const std::vector<std::chrono::milliseconds> waits{1s, 1s, 7s, 30s, 1s, 120s, 30s, 1s, 1s};
  EXPECT_EQ(pause.waits, waits);
  ASSERT_EQ(report.fetches.size(), 5u);
  EXPECT_EQ(report.fetches[2].outcome, PageOutcome::kOk);
  EXPECT_EQ(report.fetches[2].retries, 2);
  EXPECT_EQ(report.fetches[3].outcome, PageOutcome::kServerError);
  EXPECT_EQ(report.fetches[3].retries, 2);
  ASSERT_EQ(host.end.failedPages.size(), 1u);
  EXPECT_EQ(host.end.failedPages[0].url, kShop + "10301/");
  EXPECT_EQ(host.end.failedPages[0].outcome, PageOutcome::kServerError);
  EXPECT_EQ(host.end.failedPages[0].status, 503);
  EXPECT_EQ(host.end.result, HarvestResult::kRowsWritten);
}

// Every try of the listing fails the same way, unless a case says how the later tries fail;
// the run's pause is 1 s.
TEST_F(PageOutcomes, FailuresThatMayPassAreAskedAgainAfterTwoAndFiveTimesThePause) {
  Answer stalled{PageOutcome::kCutShort, 200};
  stalled.timedOut = true;
  Answer silent{PageOutcome::kNoResponse, 0};
  silent.timedOut = true;
  const std::vector<std::chrono::milliseconds> twice{2s, 5s, 1s};
  const std::vector<std::chrono::milliseconds> once{2s, 1s};
  const std::vector<std::chrono::milliseconds> never{1s};
  const struct {
    const char* name;
    Answer answer;
    std::vector<std::chrono::milliseconds> waits;  // asked of the pause; one try more than waits
    std::optional<Answer> later = std::nullopt;    // the tries after the first
  } cases[] = {
      {"500", {PageOutcome::kServerError, 500}, twice},
      {"502", {PageOutcome::kServerError, 502}, twice},
      {"504", {PageOutcome::kServerError, 504}, twice},
      {"408", {PageOutcome::kNotFound, 408}, twice},
      {"cut short", {PageOutcome::kCutShort, 200}, twice},
      {"cut short 503", {PageOutcome::kCutShort, 503}, twice},
      {"no response, closed unanswered", {PageOutcome::kNoResponse, 0}, twice},
      {"stalled body", stalled, once},
      {"silence up to the time bound", silent, once},
      // The stall already cost its time bound: the page is asked once more, however that ends.
      {"stalled body, then 500", stalled, once, Answer{PageOutcome::kServerError, 500}},
      {"404", {PageOutcome::kNotFound, 404}, never},
      {"410", {PageOutcome::kNotFound, 410}, never},
      {"403", {PageOutcome::kRefused, 403}, never},
      {"501", {PageOutcome::kServerError, 501}, never},
      {"redirect off the site", {PageOutcome::kRefused, 301}, never},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSite caseSite{kSite};
    for (int i = 0; i < 3; ++i) {
      caseSite.AnswerOnce(kTokyoListing, i > 0 && c.later ? *c.later : c.answer);
    }
    const Answer& last = c.later ? *c.later : c.answer;
    // A fourth try would see it.
    caseSite.Serve(kTokyoListing, Fixture("listing_count_thousands.html"));
    RecordingHost caseHost;
    RecordingReport caseReport;
    NoPause casePause;
    RunToTheEnd(Conditions({1}, {13}, output, temp), caseHost, caseSite, casePause, &caseReport);

    // robots.txt (not found: everything allowed) comes first, with its own line and pause.
    EXPECT_EQ(caseSite.Visits().size(), 1u + c.waits.size());  // a failed listing yields no shops
    std::vector<std::chrono::milliseconds> waits{1s};
    waits.insert(waits.end(), c.waits.begin(), c.waits.end());
    EXPECT_EQ(casePause.waits, waits);
    ASSERT_EQ(caseReport.fetches.size(), 2u);  // one report line a page, however many tries
    EXPECT_EQ(caseReport.fetches[1].retries, static_cast<int>(c.waits.size()) - 1);
    EXPECT_EQ(caseReport.fetches[1].outcome, last.outcome);
    ASSERT_EQ(caseHost.end.failedPages.size(), 1u);
    EXPECT_EQ(caseHost.end.failedPages[0].outcome, last.outcome);
    EXPECT_EQ(caseHost.end.failedPages[0].status, last.status);
  }
}

TEST_F(PageOutcomes, FailureThatPasses_GivesTheWholePageAndNoFailedPage) {
  ServeTokyoListing();
  site.AnswerOnce("/sekkotsu-seitai/shop/10234/", {PageOutcome::kCutShort, 200});
  site.AnswerOnce("/sekkotsu-seitai/shop/10234/", {PageOutcome::kServerError, 502});
  site.Serve("/sekkotsu-seitai/shop/10234/", Fixture("detail_full_page.html"));
  site.Serve("/sekkotsu-seitai/shop/10301/", Fixture("detail_full_page.html"));
  site.Serve("/sekkotsu-seitai/shop/10455/", Fixture("detail_full_page.html"));
  Run();

  ASSERT_EQ(report.fetches.size(), 1u + 4u);  // robots.txt first
  EXPECT_EQ(report.fetches[2].outcome, PageOutcome::kOk);
  EXPECT_EQ(report.fetches[2].retries, 2);
  EXPECT_TRUE(host.end.failedPages.empty());
  // The retried shop's row is whole, not the address-only row of a failed page.
  const std::string rows = Rows();
  const std::string firstRow = rows.substr(0, rows.find("\r\n"));
  EXPECT_NE(firstRow.find(Utf8ToCp932("ひかり接骨院")), std::string::npos) << firstRow;
  EXPECT_NE(firstRow.find(kShop + "10234/"), std::string::npos) << firstRow;
}

TEST_F(PageOutcomes, DetailPageThatFailed_GetsTheEmptyPageRowAndCounts) {
  ServeTokyoListing();
  // An error page whose body looks like a shop's page must not give that shop's values.
  site.AnswerOnce("/sekkotsu-seitai/shop/10234/",
                  {PageOutcome::kNotFound, 404, {}, Fixture("detail_full_page.html")});
  for (int i = 0; i < 3; ++i) {  // asked twice more
    site.AnswerOnce("/sekkotsu-seitai/shop/10301/",
                    {PageOutcome::kCutShort, 200, {}, Fixture("detail_full_page.html")});
  }
  site.Serve("/sekkotsu-seitai/shop/10455/", Fixture("detail_full_page.html"));
  Run();

  const std::string rows = Rows();
  EXPECT_TRUE(rows.starts_with(AddressOnlyRow("10234/") + AddressOnlyRow("10301/"))) << rows;
  EXPECT_NE(rows.find(Utf8ToCp932("ひかり接骨院")), std::string::npos);  // the third shop
  ASSERT_EQ(host.end.failedPages.size(), 2u);
  EXPECT_EQ(host.end.failedPages[0].outcome, PageOutcome::kNotFound);
  EXPECT_EQ(host.end.failedPages[1].outcome, PageOutcome::kCutShort);
}

// A run without rows says why: "site unreachable" only when no fetch got an answer from a
// working site; "site unreadable" when it answered but no listing could be read (each failed
// or was not a listing page); "nothing found" once a listing was read and had no shops.
TEST_F(PageOutcomes, RunWithoutRows_SaysWhyByWhatTheListingsWere) {
  const Answer countZero{PageOutcome::kOk, 200, {}, Fixture("listing_count_zero.html")};
  const Answer maintenance{PageOutcome::kOk, 200, {}, "<html><body>メンテナンス中</body></html>\n"};
  const struct {
    const char* name;
    std::vector<Answer> listings;  // for 北海道 and 青森県
    HarvestResult result;
  } cases[] = {
      {"every listing refused",
       {{PageOutcome::kRefused, 403}, {PageOutcome::kRefused, 401}},
       HarvestResult::kSiteUnreachable},
      {"server errors and silence",
       {{PageOutcome::kServerError, 500}, {PageOutcome::kNoResponse, 0}},
       HarvestResult::kSiteUnreachable},
      {"one listing missing",
       {{PageOutcome::kRefused, 403}, {PageOutcome::kNotFound, 404}},
       HarvestResult::kSiteUnreadable},
      {"one listing cut short",
       {{PageOutcome::kNoResponse, 0}, {PageOutcome::kCutShort, 200}},
       HarvestResult::kSiteUnreadable},
      {"an empty page and a maintenance page",
       {{PageOutcome::kOk, 200}, maintenance},
       HarvestResult::kSiteUnreadable},
      {"an error page answered 200",
       {maintenance, {PageOutcome::kOk, 200, {}, Fixture("listing_without_shops.html")}},
       HarvestResult::kSiteUnreadable},
      {"one listing without shops",
       {{PageOutcome::kServerError, 502}, countZero},
       HarvestResult::kNothingFound},
      {"one listing whose count does not read",
       {maintenance, {PageOutcome::kOk, 200, {}, Fixture("listing_count_with_unit.html")}},
       HarvestResult::kNothingFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSite caseSite{kSite};
    for (int i = 0; i < 3; ++i) {  // a failure that may pass is asked twice more
      caseSite.AnswerOnce("/sekkotsu-seitai/list/reg_1/", c.listings[0]);
      caseSite.AnswerOnce("/sekkotsu-seitai/list/reg_2/", c.listings[1]);
    }
    RecordingHost caseHost;
    RunToTheEnd(Conditions({1}, {1, 2}, output, temp), caseHost, caseSite, pause);
    EXPECT_EQ(caseHost.end.result, c.result);
    EXPECT_FALSE(caseHost.end.gaveUp);
  }
}

// A page that arrives whole but cannot be the page asked for (empty, a maintenance page, no
// name cell) is a failed page, "not understood": its shop keeps an address-only row, and the
// report says so.
TEST_F(PageOutcomes, ShopPageThatIsNotAShopsPage_IsNotUnderstood) {
  ServeTokyoListing();
  site.Serve("/sekkotsu-seitai/shop/10234/", "");
  site.Serve("/sekkotsu-seitai/shop/10301/", "<html><body>メンテナンス中</body></html>\n");
  site.Serve("/sekkotsu-seitai/shop/10455/", Fixture("detail_full_page.html"));
  Run();

  const std::string rows = Rows();
  EXPECT_TRUE(rows.starts_with(AddressOnlyRow("10234/") + AddressOnlyRow("10301/"))) << rows;
  EXPECT_NE(rows.find(Utf8ToCp932("ひかり接骨院")), std::string::npos);
  ASSERT_EQ(host.end.failedPages.size(), 2u);
  EXPECT_EQ(host.end.failedPages[0].outcome, PageOutcome::kNotUnderstood);
  EXPECT_EQ(host.end.failedPages[0].status, 200);
  EXPECT_EQ(host.end.failedPages[1].outcome, PageOutcome::kNotUnderstood);
  ASSERT_EQ(report.fetches.size(), 1u + 4u);  // robots.txt first
  EXPECT_EQ(report.fetches[2].outcome, PageOutcome::kNotUnderstood);
  EXPECT_EQ(report.fetches[4].outcome, PageOutcome::kOk);
  EXPECT_EQ(host.end.result, HarvestResult::kRowsWritten);
  EXPECT_EQ(site.Visits().size(), 1u + 4u);  // not understood is not asked again
}

// A site that fails page after page is given up on after giveUpAfter failed pages in a row,
// each counted after its retries; a page that ends ok starts the count again; 0 never gives up.
TEST_F(PageOutcomes, RefusingSite_IsGivenUpOnAfterFailedPagesInARow) {
  const struct {
    const char* name;
    int giveUpAfter;
    int servedPrefecture;  // the one listing that ends ok, 0 for none
    size_t listingsAsked;
    bool gaveUp;
  } cases[] = {
      {"ten in a row", 10, 0, 10, true},
      {"never", 0, 0, 14, false},
      {"an ok page in between", 10, 5, 14, false},
      {"three in a row", 3, 0, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSite caseSite{kSite};
    std::vector<int> prefectures;
    for (int code = 1; code <= 14; ++code) {
      prefectures.push_back(code);
      const std::string listing = "/sekkotsu-seitai/list/reg_" + std::to_string(code) + "/";
      if (code == c.servedPrefecture) {
        caseSite.Serve(listing, Fixture("listing_count_zero.html"));
        continue;
      }
      for (int attempt = 0; attempt < 3; ++attempt) {
        caseSite.AnswerOnce(listing, {PageOutcome::kServerError, 503});
      }
    }
    RecordingHost caseHost;
    NoPause casePause;
    RunConditions conditions = Conditions({1}, prefectures, output, temp);
    conditions.giveUpAfter = c.giveUpAfter;
    RunToTheEnd(std::move(conditions), caseHost, caseSite, casePause);

    const std::vector<std::string> visits = caseSite.Visits();
    // robots.txt, then the listings
    EXPECT_EQ(std::set<std::string>(visits.begin(), visits.end()).size(), 1 + c.listingsAsked);
    EXPECT_EQ(caseHost.end.gaveUp, c.gaveUp);
    EXPECT_EQ(caseHost.notices, 1);
  }
}

// Failed shop pages count too, and the one at which the run gives up keeps its row.
TEST_F(PageOutcomes, GivingUpDuringAListing_KeepsTheRowsOfTheFailedShops) {
  std::vector<std::string> shops;
  for (int shop = 1; shop <= 12; ++shop) shops.push_back("/shop/" + std::to_string(shop) + "/");
  site.Serve(kTokyoListing,
             ListingPage(12, shops));  // no shop page is there: each answers no response
  Run();

  EXPECT_TRUE(host.end.gaveUp);
  const std::vector<std::string> visits = site.Visits();
  // robots.txt, the listing, 10 shops
  EXPECT_EQ(std::set<std::string>(visits.begin(), visits.end()).size(), 12u);
  EXPECT_EQ(host.end.failedPages.size(), 10u);
  const std::string file = ReadFileBytes(output);
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 11);  // the header and ten rows
  EXPECT_NE(file.find(std::string(kSite) + "/shop/10/"), std::string::npos);
  EXPECT_EQ(host.end.result, HarvestResult::kRowsWritten);
}

TEST_F(PageOutcomes, StopDuringARetryWait_EndsTheRunWithoutAFailedPage) {
  // The wait for the site's second chance would last 10 s; the stop must cut it short.
  class PauseThatSaysWhenItWaits : public Pause {
   public:
    void Wait(std::chrono::milliseconds duration, StopSignal& stop) override {
      if (duration >= 10s) waiting.set_value();
      stop.WaitFor(duration);
    }
    std::promise<void> waiting;
  } realPause;
  site.AnswerOnce(kTokyoListing, {PageOutcome::kServerError, 503});
  std::future<void> waiting = realPause.waiting.get_future();
  TMyThread worker(Conditions({1}, {13}, output, temp), host, site, realPause);
  worker.Start();
  ASSERT_EQ(waiting.wait_for(60s), std::future_status::ready);
  worker.Terminate();
  worker.WaitFor();

  EXPECT_TRUE(host.end.failedPages.empty());
  EXPECT_EQ(site.Visits().size(), 1u + 1u);  // robots.txt and the listing once
}

// How the command line and the window list a failed page.
TEST(FetchSummary, GivesTheOutcomeAndTheStatusWhenAnAnswerCame) {
  const struct {
    PageFetch fetch;
    const char* text;
  } cases[] = {
      {{"https://x.test/a/", PageOutcome::kNotFound, 404}, "https://x.test/a/ (not found, 404)"},
      {{"https://x.test/b/", PageOutcome::kNoResponse, 0}, "https://x.test/b/ (no response)"},
      {{"https://x.test/c/", PageOutcome::kDisallowed, 0}, "https://x.test/c/ (robots.txt で禁止)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FetchSummary(c.fetch), c.text);
}

}  // namespace
}  // namespace quelmo::test
