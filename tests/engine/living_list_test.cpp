// A run that goes by the list of an earlier run (only the new shops are visited, the shops that
// left are told), and a run that visits each shop once; the site's shops change between runs.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "harvest/gone_shops.h"
#include "harvest/my_thread.h"
#include "harvest/previous_list.h"
#include "run_fixtures.h"
#include "tests/support/listing_page.h"

namespace quelmo::test {
namespace {

std::string ShopPath(const std::string& id) { return "/sekkotsu-seitai/shop/" + id + "/"; }

// A listing page announcing count shops and linking the shops named (by id).
std::string ListingOf(int count, const std::vector<std::string>& ids, const std::string& head) {
  std::vector<std::string> paths;
  for (const std::string& id : ids) paths.push_back(ShopPath(id));
  return ListingPage(count, paths, head);
}

// A shop page with its name and an address in Tokyo, behind a postal code as the site writes it.
std::string ShopPage(const std::string& id) {
  return "<div class=\"staticMap\">\n<img src=\"/map.png\">\n〒150-0001　東京都渋谷区" + id +
         "\n</div>\n<table>\n<th>施設名</th>\n<td>\n店" + id + "\n</td>\n</table>\n";
}

class LivingList : public ::testing::Test, protected RunParts {
 protected:
  void SetUp() override {
    for (const char* id : {"A", "B", "C", "D"}) site.Serve(ShopPath(id), ShopPage(id));
  }

  RunEnd RunWith(RunConditions conditions) {
    RecordingHost host;
    worker = std::make_unique<TMyThread>(std::move(conditions), host, site, pause);
    worker->Start();
    worker->WaitFor();
    return host.end;
  }

  // The rows of a file of this tool, without its header.
  static std::vector<std::string> Rows(const std::string& path) {
    const Result<PreviousList> list = ReadPreviousList(path);
    EXPECT_TRUE(list) << (list ? "" : list.failure().reason);
    std::vector<std::string> rows;
    if (list) {
      for (const PreviousShop& shop : list->shops) rows.push_back(shop.row);
    }
    return rows;
  }

  std::unique_ptr<TMyThread> worker;
};

TEST_F(LivingList, SecondRunVisitsOnlyNewShopsAndTellsWhichLeft) {
  const std::string old = dir.File("old.csv");
  site.Serve(kTokyoListing, ListingOf(3, {"A", "B", "C"}, ""));
  RunWith(Conditions({1}, {13}, old, temp));
  const std::vector<std::string> oldRows = Rows(old);
  ASSERT_EQ(oldRows.size(), 3u);
  const std::string& rowC = oldRows[2];

  const std::string next = "<link rel=\"next\" href=\"?page=2\">";
  struct Case {
    const char* what;
    std::string listing;     // what the listing's first page holds now
    std::string secondPage;  // ?page=2; "404" for a page that fails
    bool allPages;
    std::vector<std::string> detailsAsked;  // shop ids
    int goneShops;
    std::string oldSite = kSite;  // the base the old file's addresses were written with
  };
  const std::vector<Case> cases{
      {"unchanged", ListingOf(3, {"A", "B", "C"}, ""), "", false, {}, 0},
      {"the old file from another scheme and port",
       ListingOf(3, {"A", "B", "C"}, ""),
       "",
       false,
       {},
       0,
       "http://site.test:8080"},
      {"one shop replaced", ListingOf(3, {"A", "B", "D"}, ""), "", false, {"D"}, 1},
      {"a new shop linked twice", ListingOf(4, {"D", "A", "D", "B"}, ""), "", false, {"D"}, 1},
      {"more shops announced than linked", ListingOf(4, {"A", "B", "D"}, ""), "", false, {"D"}, 0},
      {"the missing shop linked past the count",
       ListingOf(3, {"A", "B", "D", "C"}, ""),
       "",
       false,
       {"D"},
       0},
      {"every page read", ListingOf(3, {"A", "D"}, next), ListingOf(3, {"B"}, ""), true, {"D"}, 1},
      {"the first page only while more exist",
       ListingOf(3, {"A", "D"}, next),
       ListingOf(3, {"B"}, ""),
       false,
       {"D"},
       0},
      {"a failed later page", ListingOf(3, {"A", "D"}, next), "404", true, {"D"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    site.Serve(kTokyoListing, c.listing);
    if (c.secondPage == "404") {
      site.AnswerOnce(std::string(kTokyoListing) + "?page=2", {PageOutcome::kNotFound, 404});
    } else if (!c.secondPage.empty()) {
      site.Serve(std::string(kTokyoListing) + "?page=2", c.secondPage);
    }
    std::string oldBytes = ReadFileBytes(old);
    for (size_t at = 0; (at = oldBytes.find(kSite, at)) != std::string::npos;
         at += c.oldSite.size()) {
      oldBytes.replace(at, std::string(kSite).size(), c.oldSite);
    }
    WriteFileBytes(dir.File("since.csv"), oldBytes);
    Result<PreviousList> since = ReadPreviousList(dir.File("since.csv"));
    ASSERT_TRUE(since);
    site.ClearVisits();

    RunConditions conditions = Conditions({1}, {13}, dir.File("new.csv"), temp);
    conditions.allPages = c.allPages;
    conditions.since = std::move(*since);
    conditions.gonePath = dir.File("gone.csv");
    conditions.goneFileOnlyWhenAny = true;
    std::filesystem::remove(conditions.gonePath);
    pause.waits.clear();
    const RunEnd end = RunWith(std::move(conditions));

    std::vector<std::string> asked;
    for (const std::string& url : site.Visits()) {
      if (url.find("/shop/") != std::string::npos) asked.push_back(url);
    }
    std::vector<std::string> expected;
    for (const std::string& id : c.detailsAsked) expected.push_back(kSite + ShopPath(id));
    EXPECT_EQ(asked, expected);
    // A pause after each page asked for, none for a shop the list knows.
    EXPECT_EQ(pause.waits.size(), site.Visits().size());
    EXPECT_EQ(Rows(dir.File("new.csv")).size(), c.detailsAsked.size());
    ASSERT_TRUE(end.changes.has_value());
    EXPECT_EQ(end.changes->newShops, static_cast<int>(c.detailsAsked.size()));
    EXPECT_EQ(end.changes->goneShops, c.goneShops);
    // Known shops count as found: a run that meets no new shop found what it was asked for.
    EXPECT_EQ(end.result, HarvestResult::kRowsWritten);
    if (c.goneShops > 0) {
      // The old row byte for byte, under the old file's header.
      EXPECT_EQ(ReadFileBytes(dir.File("gone.csv")),
                CsvHeaderLine(CsvEncoding::kCp932) + "\r\n" + rowC + "\r\n");
    } else {
      EXPECT_FALSE(FileExists(dir.File("gone.csv")));
    }
  }
}

TEST_F(LivingList, AStopInTheWalkCallsNoShopGone) {
  const std::string old = dir.File("old.csv");
  site.Serve(kTokyoListing, ListingOf(3, {"A", "B", "C"}, ""));
  RunWith(Conditions({1}, {13}, old, temp));

  site.Serve(kTokyoListing, ListingOf(3, {"D", "A", "B"}, ""));
  site.onFetch = [this](const std::string& url) {
    if (url.ends_with(ShopPath("D"))) worker->Terminate();
  };
  RunConditions conditions = Conditions({1}, {13}, dir.File("new.csv"), temp);
  conditions.since = std::move(*ReadPreviousList(old));
  conditions.gonePath = dir.File("gone.csv");
  const RunEnd end = RunWith(std::move(conditions));

  ASSERT_TRUE(end.changes.has_value());
  EXPECT_EQ(end.changes->newShops, 0);  // the stop cut D's page short: no row
  EXPECT_EQ(end.changes->goneShops, 0);
  // Asked for, the gone file is written even when no shop left.
  EXPECT_EQ(ReadFileBytes(dir.File("gone.csv")), CsvHeaderLine(CsvEncoding::kCp932) + "\r\n");
}

TEST_F(LivingList, Unique_VisitsAndWritesEachShopOnce) {
  site.Serve(kTokyoListing, ListingOf(4, {"A", "B", "A", "C"}, ""));
  site.Serve("/sekkotsu-seitai/list/reg_27/", ListingOf(2, {"C", "D"}, ""));
  RunConditions conditions = Conditions({1}, {13, 27}, output, temp);
  conditions.unique = true;
  const RunEnd end = RunWith(std::move(conditions));

  const std::vector<std::string> visits{kRobotsTxt,
                                        kSite + std::string(kTokyoListing),
                                        kSite + ShopPath("A"),
                                        kSite + ShopPath("B"),
                                        kSite + ShopPath("C"),
                                        kSite + std::string("/sekkotsu-seitai/list/reg_27/"),
                                        kSite + ShopPath("D")};
  EXPECT_EQ(site.Visits(), visits);
  EXPECT_EQ(Rows(output).size(), 4u);
  EXPECT_FALSE(end.changes.has_value());
}

TEST(ReadPreviousList, ReadsEitherEncodingByItsHeaderAndRefusesOtherFiles) {
  TempDir dir;
  const std::string path = dir.File("old.csv");
  for (const CsvEncoding encoding : {CsvEncoding::kCp932, CsvEncoding::kUtf8}) {
    ShopRecord record = EmptyShopRecord(encoding);
    record.Address = encoding == CsvEncoding::kUtf8 ? "東京都" : Utf8ToCp932("東京都");
    record.DetailUrl = "https://www.quelmo.jp:443/sekkotsu-seitai/shop/1/?p=2";
    const std::string row = FormatCsvRecord(record, encoding);
    // A last line torn by a kill is left out.
    WriteFileBytes(path, CsvHeaderLine(encoding) + "\r\n" + row + "\r\n" + row.substr(0, 9));

    const Result<PreviousList> list = ReadPreviousList(path);
    ASSERT_TRUE(list) << list.failure().reason;
    EXPECT_EQ(list->encoding, encoding);
    ASSERT_EQ(list->shops.size(), 1u);
    EXPECT_EQ(list->shops[0].row, row);
    EXPECT_EQ(list->shops[0].key, "/sekkotsu-seitai/shop/1/?p=2");
    EXPECT_EQ(list->shops[0].address, record.Address);
  }

  const std::string header = CsvHeaderLine(CsvEncoding::kCp932) + "\r\n";
  struct Case {
    std::string bytes;
    const char* reasonHolds;
  };
  const Case cases[] = {
      {"", "見出し行"},
      {"name,address\r\n", "見出し行"},
      {header.substr(0, 50), "見出し行"},
      {header + "\"a\",\"b\"\r\n", "2 行目"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(path, c.bytes);
    const Result<PreviousList> list = ReadPreviousList(path);
    ASSERT_FALSE(list);
    EXPECT_NE(list.failure().reason.find(c.reasonHolds), std::string::npos)
        << list.failure().reason;
  }
  EXPECT_FALSE(ReadPreviousList(dir.File("missing.csv")));
}

TEST(ShopKey, IsTheAddressWithoutSchemeAndHost) {
  EXPECT_EQ(ShopKey("https://www.quelmo.jp/a/shop/1/"), "/a/shop/1/");
  EXPECT_EQ(ShopKey("http://127.0.0.1:8080/a/shop/1/?x=1"), "/a/shop/1/?x=1");
  EXPECT_EQ(ShopKey("/a/shop/1/"), "");
  EXPECT_EQ(ShopKey("https://host-only"), "");
}

// Which listings must have been walked to their end before a shop of the previous list is
// called gone, for what its path and address tell.
TEST(GoneShops, OnlyWhenEveryListingThatCouldHoldTheShopWasWalkedToTheEnd) {
  constexpr size_t kTokyoIndex = 12, kOsakaIndex = 26;
  struct Case {
    const char* what;
    std::string key;
    std::string address;                            // UTF-8
    std::vector<std::pair<size_t, size_t>> walked;  // (category, prefecture) walked to the end
    bool allOfCategory1 = false;                    // and every listing of category 1
    bool gone;
  };
  const std::vector<Case> cases{
      {"its own listing walked",
       "/sekkotsu-seitai/shop/1/",
       "東京都渋谷区",
       {{0, kTokyoIndex}},
       false,
       true},
      {"behind a postal code",
       "/sekkotsu-seitai/shop/1/",
       "〒150-0001　東京都渋谷区",
       {{0, kTokyoIndex}},
       false,
       true},
      {"another prefecture walked",
       "/sekkotsu-seitai/shop/1/",
       "東京都渋谷区",
       {{0, kOsakaIndex}},
       false,
       false},
      {"the other category walked",
       "/sekkotsu-seitai/shop/1/",
       "東京都渋谷区",
       {{1, kTokyoIndex}},
       false,
       false},
      {"京都府 is not 東京都",
       "/sekkotsu-seitai/shop/1/",
       "京都府京都市",
       {{0, kTokyoIndex}},
       false,
       false},
      {"no prefecture in the address, one listing walked",
       "/sekkotsu-seitai/shop/1/",
       "",
       {{0, kTokyoIndex}},
       false,
       false},
      {"no prefecture in the address, its category walked",
       "/sekkotsu-seitai/shop/1/",
       "",
       {},
       true,
       true},
      {"a path in no category's folder",
       "/shop/1/",
       "東京都渋谷区",
       {{0, kTokyoIndex}},
       false,
       false},
      {"a path in no category's folder, both walked",
       "/shop/1/",
       "東京都渋谷区",
       {{0, kTokyoIndex}, {1, kTokyoIndex}},
       false,
       true},
      {"a row without an address", "", "東京都渋谷区", {{0, kTokyoIndex}}, true, false},
  };
  for (const CsvEncoding encoding : {CsvEncoding::kCp932, CsvEncoding::kUtf8}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      ListingsWalked walked;
      for (const auto& [category, prefecture] : c.walked) {
        walked.WalkedToTheEnd(category, prefecture);
      }
      if (c.allOfCategory1) {
        for (size_t p = 0; p < kPrefectureNames.size(); ++p) walked.WalkedToTheEnd(0, p);
      }
      PreviousList list{
          encoding,
          {{"row", c.key, encoding == CsvEncoding::kUtf8 ? c.address : Utf8ToCp932(c.address)}}};
      EXPECT_EQ(walked.GoneShops(list).size(), c.gone ? 1u : 0u);
      // Linked anywhere in the run, it is not gone.
      walked.Linked(c.key);
      EXPECT_TRUE(walked.GoneShops(list).empty());
    }
  }
}

}  // namespace
}  // namespace quelmo::test
