// Whole runs of quelmo-harvest through the real fetcher against the demo site: 2,000 shops,
// clean and under faults, checked against what the site's generator made and what the site
// recorded, never against the engine's own output.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "harvest/csv_format.h"
#include "tests/cli/harvest_cli_fixture.h"
#include "tests/support/demo_site_rows.h"
#include "tests/support/test_text.h"
#include "tools/demo_site/demo_site.h"

namespace quelmo::test {
namespace {

using namespace std::chrono_literals;

constexpr int kShopsPerListing = 500;    // four listings: 2,000 shops
constexpr auto kWholeRunTimeout = 300s;  // a sanitizer build on a busy machine

std::vector<std::string> CsvLines(const std::string& file) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < file.size();) {
    const size_t end = file.find("\r\n", at);
    lines.push_back(file.substr(at, end - at));
    at = end == std::string::npos ? file.size() : end + 2;
  }
  return lines;
}

// Empty when equal, else where the files part (a 2,000-row diff helps nobody).
std::string FirstDifference(const std::string& actual, const std::string& expected) {
  const std::vector<std::string> got = CsvLines(actual);
  const std::vector<std::string> want = CsvLines(expected);
  for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    if (got[i] != want[i]) {
      return "line " + std::to_string(i + 1) + ":\n  got  " + got[i] + "\n  want " + want[i];
    }
  }
  if (got.size() != want.size() || actual != expected) {
    return std::to_string(got.size()) + " lines, want " + std::to_string(want.size());
  }
  return "";
}

// The value of key in a flat JSON line without escapes inside its strings: "text" or 12.
std::string JsonValue(const std::string& line, const std::string& key) {
  const std::string name = "\"" + key + "\":";
  size_t at = line.find(name);
  if (at == std::string::npos) return "";
  at += name.size();
  if (line[at] == '"') return line.substr(at + 1, line.find('"', at + 1) - at - 1);
  return line.substr(at, line.find_first_of(",}", at) - at);
}

class HarvestEndToEndTest : public HarvestCliFixture {
 protected:
  ChildResult Harvest(const demo::DemoSite& site, const std::string& out,
                      std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--out",      out, "--category", "1",
                                  "--category", "2", "--pref",     "1,2"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(AtSite(args, site.baseAddress()), kWholeRunTimeout);
  }
};

TEST_F(HarvestEndToEndTest, CleanRunWritesEveryShopAsTheSiteMadeItAndTwoRunsGiveOneFile) {
  demo::DemoSiteSettings settings;
  settings.shopsPerListing = kShopsPerListing;
  demo::DemoSite site(settings);
  ASSERT_TRUE(site.Start());

  const ChildResult first = Harvest(site, dir_.File("first.csv"));
  const ChildResult second = Harvest(site, dir_.File("second.csv"));

  ASSERT_TRUE(first.finished && second.finished);
  EXPECT_EQ(first.exitStatus, 0) << first.err;
  EXPECT_EQ(second.exitStatus, 0) << second.err;
  const std::string expected = DemoRunFile({1, 2}, {1, 2}, kShopsPerListing, site.baseAddress());
  EXPECT_EQ(CsvLines(expected).size(), 2'001u);
  const std::string firstFile = ReadFileBytes(dir_.File("first.csv"));
  EXPECT_EQ(FirstDifference(firstFile, expected), "");
  EXPECT_TRUE(firstFile == ReadFileBytes(dir_.File("second.csv")));
  EXPECT_EQ(site.requestCount(), 2 * 2'005);  // robots.txt, four listings, 2,000 shops, twice
}

// The outcome the run must report for a page whose last answer met this fault.
std::string OutcomeOfFault(const std::string& fault) {
  static const std::map<std::string, std::string> kOutcomes{
      {"stall", "cut short"}, {"reset", "cut short"},  {"silent", "no response"},
      {"404", "not found"},   {"500", "server error"}, {"503-retry-after", "server error"},
  };
  const auto found = kOutcomes.find(fault);
  return found == kOutcomes.end() ? "ok" : found->second;
}

TEST_F(HarvestEndToEndTest, RunUnderFaultsKeepsEveryWholePageAndReportsEveryOtherOne) {
  demo::DemoSiteSettings settings;
  settings.shopsPerListing = kShopsPerListing;
  settings.recordPath = dir_.File("site-record.jsonl");
  settings.faults.seed = 20261213;
  settings.faults.rate = 0.05;
  // Every kind but a 503 without Retry-After, which the run asks again only after 10 s; and
  // short stalls and silences, ended by the site before the fetcher's own limit.
  std::erase(settings.faults.kinds, demo::FaultKind::kUnavailable);
  settings.faults.retryAfterSeconds = 0;
  settings.faults.slowDelay = 50ms;
  settings.faults.stallTime = 200ms;
  // Met on every request: a listing that breaks off (none of its shops can be visited), and a
  // shop that never answers, not even on the fresh connection libcurl tries after a kept-alive
  // one died without an answer.
  settings.faults.byPath["/relaxation-esthe/list/reg_1/"] = demo::FaultKind::kReset;
  settings.faults.byPath["/sekkotsu-seitai/shop/101007/"] = demo::FaultKind::kSilent;
  demo::DemoSite site(settings);
  ASSERT_TRUE(site.Start());

  const ChildResult result =
      Harvest(site, dir_.File("out.csv"), {"--report", dir_.File("report.jsonl")});
  site.Stop();

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 5) << result.err;

  // What the site served last at each address: the record's lines in the order the requests
  // arrived (a line is written once its answer is out, so lines may trail each other).
  std::map<int, std::string> arrived;
  for (const std::string& line : ReadLines(settings.recordPath)) {
    arrived[std::stoi(JsonValue(line, "request"))] = line;
  }
  std::map<std::string, std::string> lastFault;
  std::map<std::string, bool> servedWhole;
  std::map<std::string, int> faultsMet;
  std::set<std::string> failedOnce;  // pages whose answer failed at least once
  for (const auto& [number, line] : arrived) {
    const std::string path = JsonValue(line, "path");
    lastFault[path] = JsonValue(line, "fault");
    if (OutcomeOfFault(lastFault[path]) != "ok") failedOnce.insert(path);
    servedWhole[path] = JsonValue(line, "status") == "200" && JsonValue(line, "whole") == "true";
    ++faultsMet[JsonValue(line, "fault")];
  }
  // The seed gives every kind at least once: the run below meets them all.
  for (const demo::FaultKind kind : settings.faults.kinds) {
    EXPECT_GT(faultsMet[std::string(demo::FaultName(kind))], 0) << demo::FaultName(kind);
  }

  // The file: the shops of every listing served whole, each with its own row when its page
  // came whole and the row of an empty page otherwise; so no row carries another shop's
  // values. The report and stderr: every page, failed or not, as the site served it last.
  const std::string base = site.baseAddress();
  std::string expected = CsvHeaderLine(CsvEncoding::kCp932) + "\r\n";
  std::vector<std::string> failed;
  const auto expectPage = [&](const std::string& path) {
    if (!servedWhole[path]) failed.push_back(base + path);
    return servedWhole[path];
  };
  for (const int category : {1, 2}) {
    for (const int prefecture : {1, 2}) {
      const std::string listing = std::string(demo::CategoryRoot(category)) + "/list/reg_" +
                                  std::to_string(prefecture) + "/";
      if (!expectPage(listing)) continue;
      for (const demo::DemoShop& shop : DemoRunShops({category}, {prefecture}, kShopsPerListing)) {
        expected +=
            (expectPage(shop.path) ? DemoShopRow(shop, base) : DemoEmptyRow(base + shop.path)) +
            "\r\n";
      }
    }
  }
  // Most failures pass when the page is asked again; the two met on every try do not.
  EXPECT_GE(failed.size(), 2u);
  std::erase_if(failedOnce, [&](const std::string& path) { return !servedWhole[path]; });
  EXPECT_GT(failedOnce.size(), 10u);  // now served whole
  EXPECT_EQ(FirstDifference(ReadFileBytes(dir_.File("out.csv")), expected), "");

  std::map<std::string, std::string> reported;
  for (const std::string& line : ReadLines(dir_.File("report.jsonl"))) {
    reported[JsonValue(line, "address")] = JsonValue(line, "outcome");
  }
  EXPECT_EQ(reported.size(), lastFault.size());
  for (const auto& [path, fault] : lastFault) {
    EXPECT_EQ(reported[base + path], OutcomeOfFault(fault)) << path << " met " << fault;
  }
  EXPECT_NE(
      result.err.find("取得できなかったページが " + std::to_string(failed.size()) + " 件あります"),
      std::string::npos)
      << result.err;
  for (const std::string& url : failed) {
    EXPECT_NE(result.err.find("  " + url + " ("), std::string::npos) << url;
  }
}

}  // namespace
}  // namespace quelmo::test
