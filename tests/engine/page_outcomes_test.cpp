// How the worker treats pages that do not end ok: polite retries, failed pages in the run's
// end, rows for shops whose page failed, and when a run counts as "site unreachable".
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "harvest/my_thread.h"
#include "run_fixtures.h"

namespace quelmo::test {
namespace {

using namespace std::chrono_literals;
using Answer = FakeSite::Answer;

constexpr char kListing[] = "/sekkotsu-seitai/list/reg_13/";
const std::string kShop = std::string(kSite) + "/sekkotsu-seitai/shop/";

// Every page fetch, as the worker tells its report.
class RecordingReport : public FetchReport {
 public:
  void Record(const PageFetch& fetch) override { fetches.push_back(fetch); }
  std::vector<PageFetch> fetches;
};

class PageOutcomes : public ::testing::Test, protected RunParts {
 protected:
  void Run(std::vector<int> prefectures = {13}) {
    TMyThread worker(Conditions({1}, std::move(prefectures), output, temp), host, site, pause,
                     &report);
    worker.Start();
    worker.WaitFor();
  }
  void ServeTokyoListing() { site.Serve(kListing, Fixture("listing_count_thousands.html")); }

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

TEST_F(PageOutcomes, NothingElseIsAskedAgain) {
  for (const Answer& answer :
       {Answer{PageOutcome::kServerError, 500}, Answer{PageOutcome::kRefused, 403},
        Answer{PageOutcome::kNotFound, 404}, Answer{PageOutcome::kNoResponse, 0},
        Answer{PageOutcome::kCutShort, 503}}) {
    SCOPED_TRACE(OutcomeName(answer.outcome));
    site.ClearVisits();
    site.AnswerOnce(kListing, answer);
    site.Serve(kListing, Fixture("listing_count_thousands.html"));  // a second try would see it
    RecordingHost caseHost;
    TMyThread worker(Conditions({1}, {13}, output, temp), caseHost, site, pause);
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(site.Visits().size(), 1u + 1u);  // a listing that failed yields no shops
    ASSERT_EQ(caseHost.end.failedPages.size(), 1u);
    EXPECT_EQ(caseHost.end.failedPages[0].outcome, answer.outcome);
  }
}

TEST_F(PageOutcomes, DetailPageThatFailed_GetsTheEmptyPageRowAndCounts) {
  ServeTokyoListing();
  // An error page whose body looks like a shop's page must not give that shop's values.
  site.AnswerOnce("/sekkotsu-seitai/shop/10234/",
                  {PageOutcome::kNotFound, 404, {}, Fixture("detail_full_page.html")});
  site.AnswerOnce("/sekkotsu-seitai/shop/10301/",
                  {PageOutcome::kCutShort, 200, {}, Fixture("detail_full_page.html")});
  site.Serve("/sekkotsu-seitai/shop/10455/", Fixture("detail_full_page.html"));
  Run();

  const std::string rows =
      ReadFileBytes(output).substr(CsvHeaderLine(CsvEncoding::kCp932).size() + 2);
  const std::string empty = Utf8ToCp932(
      "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"―\",\"―\",\"\",\"\",\"\",\"");
  EXPECT_TRUE(rows.starts_with(empty + kShop + "10234/\"\r\n" + empty + kShop + "10301/\"\r\n"))
      << rows;
  EXPECT_NE(rows.find(Utf8ToCp932("ひかり接骨院")), std::string::npos);  // the third shop
  ASSERT_EQ(host.end.failedPages.size(), 2u);
  EXPECT_EQ(host.end.failedPages[0].outcome, PageOutcome::kNotFound);
  EXPECT_EQ(host.end.failedPages[1].outcome, PageOutcome::kCutShort);
}

// "Site unreachable" only when no fetch got an answer from a working site and nothing was
// written; a missing listing is an answer.
TEST_F(PageOutcomes, SiteUnreachable_OnlyWhenNoPageWasAnsweredByAWorkingSite) {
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
       HarvestResult::kNothingFound},
      {"one listing cut short",
       {{PageOutcome::kNoResponse, 0}, {PageOutcome::kCutShort, 200}},
       HarvestResult::kNothingFound},
      {"one listing without shops",
       {{PageOutcome::kServerError, 502}, {PageOutcome::kOk, 200}},
       HarvestResult::kNothingFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSite caseSite{kSite};
    caseSite.AnswerOnce("/sekkotsu-seitai/list/reg_1/", c.listings[0]);
    caseSite.AnswerOnce("/sekkotsu-seitai/list/reg_2/", c.listings[1]);
    RecordingHost caseHost;
    TMyThread worker(Conditions({1}, {1, 2}, output, temp), caseHost, caseSite, pause);
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(caseHost.end.result, c.result);
  }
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
  site.AnswerOnce(kListing, {PageOutcome::kServerError, 503});
  std::future<void> waiting = realPause.waiting.get_future();
  TMyThread worker(Conditions({1}, {13}, output, temp), host, site, realPause);
  worker.Start();
  ASSERT_EQ(waiting.wait_for(60s), std::future_status::ready);
  worker.Terminate();
  worker.WaitFor();

  EXPECT_TRUE(host.end.failedPages.empty());
  EXPECT_EQ(site.Visits().size(), 1u + 1u);  // robots.txt and the listing once
}

}  // namespace
}  // namespace quelmo::test
