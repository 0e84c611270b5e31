// Whole runs of quelmo-harvest through the real fetcher against the demo site: 2,000 shops,
// clean and under faults, checked against what the site's generator made and what the site
// recorded, never against the engine's own output.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/cli/child_process.h"
#include "tests/support/demo_site_rows.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_site/demo_site.h"

namespace quelmo::test {
namespace {

using namespace std::chrono_literals;

constexpr int kShopsPerListing = 500;  // four listings: 2,000 shops
constexpr auto kRunTimeout = 300s;     // a sanitizer build on a busy machine

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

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

class HarvestEndToEndTest : public ::testing::Test {
 protected:
  ChildResult Harvest(const demo::DemoSite& site, const std::string& out,
                      std::vector<std::string> extra = {}) {
    std::filesystem::create_directories(dir_.File("tmp"));
    std::vector<std::string> args{
        "--out", out,      "--category",       "1",          "--category", "2", "--pref",
        "1,2",   "--site", site.baseAddress(), "--pause-ms", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    return ChildProcess(QUELMO_HARVEST_BIN, args, {{"TMPDIR", dir_.File("tmp")}}, dir_.path())
        .Wait(kRunTimeout);
  }

  TempDir dir_;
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
  const std::string firstFile = ReadFile(dir_.File("first.csv"));
  EXPECT_EQ(FirstDifference(firstFile, expected), "");
  EXPECT_TRUE(firstFile == ReadFile(dir_.File("second.csv")));
  EXPECT_EQ(site.requestCount(), 2 * 2'004);  // four listings and 2,000 shops, twice
}

}  // namespace
}  // namespace quelmo::test
