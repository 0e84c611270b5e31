// Repeat runs of quelmo-harvest over the demo site while its shops turn over: --since and
// --gone, and a job run month after month. What a run must ask and write is worked out from the
// site's own roster (which shops each generation of a listing links) and the request record,
// never from the engine's output.
#include <algorithm>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "harvest/csv_format.h"
#include "harvest/previous_list.h"
#include "tests/cli/child_process.h"
#include "tests/support/demo_site_rows.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_site/demo_site.h"

namespace quelmo::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kRunTimeout = 120s;
constexpr int kOsaka = 27;  // its clinics fill three listing pages
constexpr double kTurnover = 0.1;
constexpr uint64_t kSeed = 5;

// The shop numbers Osaka's clinics link in a generation, in listing order.
std::vector<int> Linked(int generation) {
  return demo::ListingShopNumbers(1, kOsaka, demo::kBuiltInShopCounts, kTurnover, kSeed,
                                  generation);
}

std::vector<int> Without(const std::vector<int>& numbers, const std::vector<int>& taken) {
  std::vector<int> rest;
  for (const int n : numbers) {
    if (std::find(taken.begin(), taken.end(), n) == taken.end()) rest.push_back(n);
  }
  return rest;
}

// The rows of a file of this tool, without its header; and its header.
std::vector<std::string> Rows(const std::string& path) {
  const Result<PreviousList> list = ReadPreviousList(path);
  EXPECT_TRUE(list) << path;
  std::vector<std::string> rows;
  if (list) {
    for (const PreviousShop& shop : list->shops) rows.push_back(shop.row);
  }
  return rows;
}

class LivingListCli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.File("tmp"));
    demo::DemoSiteSettings settings;
    settings.turnover = {kTurnover, 1};
    settings.faults.seed = kSeed;
    settings.recordPath = dir_.File("requests.jsonl");
    site_ = std::make_unique<demo::DemoSite>(settings);
    ASSERT_TRUE(site_->Start());
  }

  ChildResult Harvest(std::vector<std::string> args) {
    args.insert(args.end(), {"--pause-ms", "0"});
    return ChildProcess(QUELMO_HARVEST_BIN, args,
                        {{"TMPDIR", dir_.File("tmp")}, {"XDG_CONFIG_HOME", dir_.File("config")}},
                        dir_.path())
        .Wait(kRunTimeout);
  }
  ChildResult HarvestOsaka(const std::string& out, std::vector<std::string> more) {
    std::vector<std::string> args{"--out",      out,
                                  "--category", "1",
                                  "--pref",     std::to_string(kOsaka),
                                  "--site",     site_->baseAddress()};
    args.insert(args.end(), more.begin(), more.end());
    return Harvest(args);
  }

  // The detail pages asked since the last call, as shop numbers.
  std::vector<int> DetailsAsked() {
    const std::string record = ReadFileBytes(dir_.File("requests.jsonl"));
    std::vector<int> numbers;
    size_t line = 0;
    for (size_t start = 0, end; (end = record.find('\n', start)) != std::string::npos;
         start = end + 1, ++line) {
      if (line < recordLinesSeen_) continue;
      const std::string entry = record.substr(start, end - start);
      constexpr std::string_view kShops = "/sekkotsu-seitai/shop/";
      const size_t shop = entry.find(kShops);
      // Category 1, prefecture 27, numbers below 1,000 here: the id is 127 and three digits.
      if (shop != std::string::npos)
        numbers.push_back(std::stoi(entry.substr(shop + kShops.size())) % 1000);
    }
    recordLinesSeen_ = line;
    return numbers;
  }

  std::vector<std::string> ShopRows(const std::vector<int>& numbers) const {
    std::vector<std::string> rows;
    for (const int n : numbers) {
      rows.push_back(DemoShopRow(demo::MakeShop(1, kOsaka, n), site_->baseAddress()));
    }
    return rows;
  }

  TempDir dir_;
  std::unique_ptr<demo::DemoSite> site_;
  size_t recordLinesSeen_ = 0;
};

TEST_F(LivingListCli, SinceAsksOnlyTheNewShopsAndGoneHoldsTheOldRowsOfThoseThatLeft) {
  const std::vector<int> first = Linked(1), second = Linked(2);
  const std::vector<int> arrived = Without(second, first), left = Without(first, second);
  ASSERT_FALSE(arrived.empty());
  ASSERT_FALSE(left.empty());

  // The old file in UTF-8: a list of either encoding will do.
  const ChildResult run1 =
      HarvestOsaka(dir_.File("old.csv"), {"--all-pages", "--encoding", "utf-8"});
  ASSERT_TRUE(run1.finished);
  ASSERT_EQ(run1.exitStatus, 0) << run1.err;
  EXPECT_EQ(DetailsAsked(), first);

  const ChildResult run2 = HarvestOsaka(
      dir_.File("new.csv"),
      {"--all-pages", "--since", dir_.File("old.csv"), "--gone", dir_.File("gone.csv")});
  ASSERT_TRUE(run2.finished);
  EXPECT_EQ(run2.exitStatus, 0) << run2.err;
  EXPECT_EQ(DetailsAsked(), arrived);
  EXPECT_EQ(Rows(dir_.File("new.csv")), ShopRows(arrived));
  EXPECT_TRUE(ReadFileBytes(dir_.File("new.csv")).starts_with(CsvHeaderLine(CsvEncoding::kCp932)));
  // The old rows byte for byte, in the old file's order, under its header.
  const std::vector<std::string> oldRows = Rows(dir_.File("old.csv"));
  std::string gone = CsvHeaderLine(CsvEncoding::kUtf8) + "\r\n";
  for (size_t i = 0; i < first.size(); ++i) {
    if (std::find(left.begin(), left.end(), first[i]) != left.end()) gone += oldRows[i] + "\r\n";
  }
  EXPECT_EQ(ReadFileBytes(dir_.File("gone.csv")), gone);
  EXPECT_NE(run2.err.find("新しい店舗: " + std::to_string(arrived.size()) +
                          " 件、掲載がなくなった店舗: " + std::to_string(left.size()) + " 件"),
            std::string::npos)
      << run2.err;

  // Only the first page of three: the listing was not walked to its end, so no shop is gone.
  const ChildResult run3 = HarvestOsaka(
      dir_.File("third.csv"), {"--since", dir_.File("old.csv"), "--gone", dir_.File("gone.csv")});
  ASSERT_TRUE(run3.finished);
  EXPECT_EQ(ReadFileBytes(dir_.File("gone.csv")), CsvHeaderLine(CsvEncoding::kUtf8) + "\r\n");
  EXPECT_NE(run3.err.find("掲載がなくなった店舗: 0 件"), std::string::npos) << run3.err;
}

TEST_F(LivingListCli, SinceRefusesAFileThatIsNotOurs) {
  WriteFileBytes(dir_.File("old.csv"), "name,address\r\n");
  const ChildResult run = HarvestOsaka(dir_.File("new.csv"), {"--since", dir_.File("old.csv")});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.err.find("見出し行"), std::string::npos) << run.err;
  EXPECT_EQ(site_->requestCount(), 0);
}

// A job as its timer runs it month after month: a full list first, then only the new shops and
// the rows of those that left, each time against the list as all earlier runs left it.
TEST_F(LivingListCli, AJobRunMonthAfterMonthListsTheNewShopsAndTheGoneOnes) {
  const std::string out = dir_.File("lists");
  std::filesystem::create_directories(dir_.File("config/quelmo/jobs"));
  std::string area(47, '0');
  area[kOsaka - 1] = '1';
  WriteFileBytes(dir_.File("config/quelmo/jobs/osaka.ini"),
                 "[Site]\r\nBaseUrl=" + site_->baseAddress() +
                     "\r\n[Config]\r\nCategory1=1\r\nCategory2=0\r\nArea=" + area +
                     "\r\nAllPages=1\r\n[Job]\r\nOutDir=" + out + "\r\nNewOnly=1\r\n");

  // Each run's files, renamed to a month of their own so that the next run finds them earlier
  // without waiting for the clock.
  const auto runMonth = [&](const std::string& month) {
    const ChildResult run = Harvest({"--job", "osaka"});
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("osaka_2000")) continue;
      EXPECT_EQ(name.size() >= 25 ? name.substr(0, 6) : "", "osaka_") << name;
      const bool gone = name.ends_with("_掲載終了.csv");
      const std::string renamed =
          "osaka_2000" + month + "01-000000" + (gone ? "_掲載終了.csv" : ".csv");
      std::filesystem::rename(entry.path(), out + "/" + renamed);
      files.push_back(renamed);
    }
    std::sort(files.begin(), files.end());
    return std::make_pair(run, files);
  };

  const auto [first, firstFiles] = runMonth("01");
  EXPECT_EQ(firstFiles, std::vector<std::string>{"osaka_20000101-000000.csv"});
  EXPECT_EQ(Rows(out + "/osaka_20000101-000000.csv"), ShopRows(Linked(1)));
  EXPECT_EQ(first.err.find("新しい店舗"), std::string::npos) << first.err;

  // The job's list so far: its first list, less the shops that left, and the newcomers after.
  std::vector<int> soFar = Linked(1);
  for (int generation = 2; generation <= 3; ++generation) {
    SCOPED_TRACE(generation);
    DetailsAsked();
    const std::string month = "0" + std::to_string(generation);
    const auto [run, files] = runMonth(month);
    const std::vector<int> arrived = Without(Linked(generation), soFar);
    const std::vector<int> left = Without(soFar, Linked(generation));
    EXPECT_EQ(DetailsAsked(), arrived);
    const std::string list = "osaka_2000" + month + "01-000000.csv";
    const std::string goneFile = "osaka_2000" + month + "01-000000_掲載終了.csv";
    std::vector<std::string> expectedFiles{list};
    if (!left.empty()) expectedFiles.push_back(goneFile);
    EXPECT_EQ(files, expectedFiles);
    EXPECT_EQ(Rows(out + "/" + list), ShopRows(arrived));
    if (!left.empty()) {
      EXPECT_EQ(Rows(out + "/" + goneFile), ShopRows(left));
    }
    soFar = Without(soFar, left);
    soFar.insert(soFar.end(), arrived.begin(), arrived.end());
    EXPECT_NE(run.err.find("新しい店舗: " + std::to_string(arrived.size()) +
                           " 件、掲載がなくなった店舗: " + std::to_string(left.size()) + " 件"),
              std::string::npos)
        << run.err;
  }
}

}  // namespace
}  // namespace quelmo::test
