// The site's robots.txt in a run: read once before the first page, its rules keeping pages
// from being fetched, its Crawl-delay lengthening the pause, and the answers that end the run.
#include <chrono>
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

// Tokyo's listing of three shops, every page served.
class RobotsTxt : public ::testing::Test, protected RunParts {
 protected:
  RobotsTxt() {
    site.Serve(kTokyoListing, Fixture("listing_count_thousands.html"));
    for (const char* shop : {"10234/", "10301/", "10455/"}) {
      site.Serve("/sekkotsu-seitai/shop/" + std::string(shop), Fixture("detail_full_page.html"));
    }
  }
  void Run(bool obey = true) {
    RunConditions conditions = Conditions({1}, {13}, output, temp);
    conditions.obeyRobotsTxt = obey;
    RunToTheEnd(std::move(conditions), host, site, pause, &report);
  }
  std::vector<std::string> EveryPage() const {
    return {kRobotsTxt, kSite + std::string(kTokyoListing), kShop + "10234/", kShop + "10301/",
            kShop + "10455/"};
  }

  RecordingHost host;
  RecordingReport report;
};

TEST_F(RobotsTxt, IsReadFirstAndADisallowedPageIsNotFetchedButGetsItsAddressOnlyRow) {
  site.Serve("/robots.txt",
             "User-agent: *\nDisallow: /\n\n"
             "User-agent: Mozilla\nAllow: /\nDisallow: /sekkotsu-seitai/shop/10301/\n");
  Run();

  EXPECT_EQ(site.Visits(), (std::vector<std::string>{kRobotsTxt, kSite + std::string(kTokyoListing),
                                                     kShop + "10234/", kShop + "10455/"}));
  // A pause after every page fetched, robots.txt included; none for the page not fetched.
  EXPECT_EQ(pause.waits.size(), 4u);
  const std::string csv = ReadFileBytes(output);
  EXPECT_NE(csv.find(",\"" + kShop + "10301/\"\r\n"), std::string::npos);
  EXPECT_EQ(host.end.result, HarvestResult::kRowsWritten);
  ASSERT_EQ(host.end.failedPages.size(), 1u);
  EXPECT_EQ(host.end.failedPages[0].url, kShop + "10301/");
  EXPECT_EQ(host.end.failedPages[0].outcome, PageOutcome::kDisallowed);
  // The report has robots.txt as an ordinary page and the page that was not fetched.
  ASSERT_EQ(report.fetches.size(), 5u);
  EXPECT_EQ(report.fetches[0].url, kRobotsTxt);
  EXPECT_EQ(report.fetches[0].outcome, PageOutcome::kOk);
  EXPECT_EQ(report.fetches[3].outcome, PageOutcome::kDisallowed);
  EXPECT_EQ(report.fetches[3].bytes, 0u);
}

TEST_F(RobotsTxt, EveryListingDisallowed_NothingFoundRatherThanSiteUnreachable) {
  site.Serve("/robots.txt", "User-agent: *\nDisallow: /sekkotsu-seitai/\n");
  Run();

  EXPECT_EQ(site.Visits(), std::vector<std::string>{kRobotsTxt});
  EXPECT_EQ(host.end.result, HarvestResult::kNothingFound);
  ASSERT_EQ(host.end.failedPages.size(), 1u);
  EXPECT_EQ(host.end.failedPages[0].outcome, PageOutcome::kDisallowed);
}

// Pages kept from us count among the failed pages in a row after which a run gives up.
TEST_F(RobotsTxt, DisallowedPagesInARow_GiveTheRunUp) {
  site.Serve("/robots.txt", "User-agent: *\nDisallow: /sekkotsu-seitai/shop/\n");
  RunConditions conditions = Conditions({1}, {13}, output, temp);
  conditions.giveUpAfter = 2;
  RunToTheEnd(std::move(conditions), host, site, pause);

  EXPECT_TRUE(host.end.gaveUp);
  EXPECT_EQ(site.Visits(),
            (std::vector<std::string>{kRobotsTxt, kSite + std::string(kTokyoListing)}));
  EXPECT_EQ(host.end.failedPages.size(), 2u);
}

TEST_F(RobotsTxt, CrawlDelayLongerThanThePauseBecomesThePauseUpToAMinute) {
  const struct {
    const char* delay;
    std::chrono::milliseconds pause;
  } cases[] = {{"2", 2s}, {"0.5", 1s}, {"1.5", 1500ms}, {"90", 60s}, {"soon", 1s}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delay);
    pause.waits.clear();
    site.Serve("/robots.txt", std::string("User-agent: *\nCrawl-delay: ") + c.delay + "\n");
    Run();
    EXPECT_EQ(pause.waits, std::vector<std::chrono::milliseconds>(5, c.pause));
    // The host hears of it too, for the time left it shows.
    EXPECT_EQ(host.lastProgress.pause, c.pause);
  }
}

TEST_F(RobotsTxt, MissingOrUnavailable_EverythingAllowed) {
  for (const Answer& answer :
       {Answer{PageOutcome::kNotFound, 404}, Answer{PageOutcome::kNotFound, 410},
        Answer{PageOutcome::kRefused, 403}, Answer{PageOutcome::kRefused, 401},
        Answer{PageOutcome::kNotFound, 400}, Answer{PageOutcome::kRefused, 301}}) {
    SCOPED_TRACE(answer.status);
    site.ClearVisits();
    site.AnswerOnce("/robots.txt", answer);
    RecordingHost caseHost;
    RunToTheEnd(Conditions({1}, {13}, output, temp), caseHost, site, pause);
    EXPECT_EQ(site.Visits(), EveryPage());
    EXPECT_EQ(caseHost.end.result, HarvestResult::kRowsWritten);
    EXPECT_TRUE(caseHost.end.failedPages.empty());  // no rules is no failure
  }
}

TEST_F(RobotsTxt, NoUsableAnswer_EndsTheRunAsSiteUnreachableBeforeAnyOtherPage) {
  // A failure that may pass is asked again as politely as for any page: three tries in all.
  const struct {
    Answer answer;
    size_t tries;
  } cases[] = {
      {{PageOutcome::kServerError, 500}, 3},
      {{PageOutcome::kNoResponse, 0}, 3},
      {{PageOutcome::kCutShort, 200, {}, "User-agent: *\n"}, 3},
      {{PageOutcome::kRefused, 429}, 3},
      {{PageOutcome::kServerError, 503}, 3},
      // A body in a content coding that was not asked for: kept as sent, never read as rules.
      {{PageOutcome::kNotUnderstood, 200, {}, "User-agent: *\n"}, 1},
  };
  for (const auto& [answer, tries] : cases) {
    SCOPED_TRACE(std::string(OutcomeName(answer.outcome)) + " " + std::to_string(answer.status));
    site.ClearVisits();
    for (size_t i = 0; i < tries; ++i) site.AnswerOnce("/robots.txt", answer);
    RecordingHost caseHost;
    RunToTheEnd(Conditions({1}, {13}, output, temp), caseHost, site, pause);
    EXPECT_EQ(site.Visits(), std::vector<std::string>(tries, kRobotsTxt));
    EXPECT_EQ(caseHost.end.result, HarvestResult::kSiteUnreachable);
    ASSERT_EQ(caseHost.end.failedPages.size(), 1u);
    EXPECT_EQ(caseHost.end.failedPages[0].url, kRobotsTxt);
    EXPECT_EQ(ReadFileBytes(output),
              CsvHeaderLine(CsvEncoding::kCp932) + "\r\n");  // the header only
  }
}

TEST_F(RobotsTxt, Ignored_IsNotEvenAsked) {
  site.Serve("/robots.txt", "User-agent: *\nDisallow: /\nCrawl-delay: 5\n");
  Run(/*obey=*/false);

  const std::vector<std::string> every = EveryPage();
  EXPECT_EQ(site.Visits(), std::vector<std::string>(every.begin() + 1, every.end()));
  EXPECT_EQ(pause.waits, std::vector<std::chrono::milliseconds>(4, 1s));
  EXPECT_TRUE(host.end.failedPages.empty());
}

}  // namespace
}  // namespace quelmo::test
