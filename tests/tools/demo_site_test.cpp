// The demo site as a client sees it: each fault it can inject, its record of what it served,
// the same faults again from the same seed, listings of up to 5,000 shops, shops that come and
// go between walks, and its robots.txt.
#include "tools/demo_site/demo_site.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_text.h"
#include "tools/demo_site/demo_options.h"
#include "tools/demo_site/demo_pages.h"
#include "tools/demo_site/demo_roster.h"
#include "tools/demo_site/demo_turnover.h"

namespace quelmo::test {
namespace {

using namespace std::chrono_literals;
using demo::DemoSite;
using demo::DemoSiteSettings;
using demo::FaultKind;

// What one request gave: the libcurl result, the HTTP status (0 when no status line came, as the
// silent fault expects), the raw header and body bytes, and the connections the transfer newly
// opened.
struct Answer {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string headers;
  std::string body;
  long newConnections = 0;
};

// libcurl callback for both body and headers: it appends every byte handed over and returns their
// full count, since returning any other count makes libcurl abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* text) {
  static_cast<std::string*>(text)->append(data, size * count);
  return size * count;
}

// One GET on easy, which keeps its connection for the next one.
Answer Get(CURL* easy, const std::string& url) {
  Answer answer;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  // No proxy for any host, so a proxy set in the environment cannot stand between the test and the
  // local site.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  // A 20-second cap keeps a stalled or silent answer from hanging the test.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 20'000L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Append);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &answer.headers);
  // The result is recorded, not asserted, because several faults are meant to end in an error
  // code.
  answer.code = curl_easy_perform(easy);
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &answer.status);
  // CURLINFO_NUM_CONNECTS counts connections this transfer had to open; it is 0 when the handle
  // reused one.
  curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &answer.newConnections);
  return answer;
}

// One GET on a fresh handle, so each call opens and closes its own connection.
Answer Get(const std::string& url) {
  CURL* easy = curl_easy_init();
  Answer answer = Get(easy, url);
  curl_easy_cleanup(easy);
  return answer;
}

// Shop numbers read as the listing tests show them: 1, the two-digit region, then the shop's place
// padded to three digits, e.g. 113999 is place 999 of region 13 and 1131000 place 1000.
std::string ShopPath(int id) { return "/sekkotsu-seitai/shop/" + std::to_string(id) + "/"; }

TEST(DemoSiteTest, EachFaultReachesTheClientAsItsKindPromisesAndIsRecorded) {
  struct Case {
    FaultKind fault;
    CURLcode code;
    long status;
    // Whether the record line must say the answer went out in full.
    bool whole;  // as recorded
  };
  // Shops 1 to 11 of 北海道; each gets one fault.
  const std::vector<Case> cases{
      {FaultKind::kNone, CURLE_OK, 200, true},
      {FaultKind::kSlow, CURLE_OK, 200, true},
      {FaultKind::kStall, CURLE_PARTIAL_FILE, 200, false},
      {FaultKind::kReset, CURLE_RECV_ERROR, 200, false},
      {FaultKind::kSilent, CURLE_GOT_NOTHING, 0, false},
      {FaultKind::kNotFound, CURLE_OK, 404, true},
      {FaultKind::kServerError, CURLE_OK, 500, true},
      {FaultKind::kUnavailable, CURLE_OK, 503, true},
      {FaultKind::kUnavailableRetry, CURLE_OK, 503, true},
      {FaultKind::kInvalidUtf8, CURLE_OK, 200, true},
      {FaultKind::kZeroBytes, CURLE_OK, 200, true},
      {FaultKind::kHuge, CURLE_OK, 200, true},
  };
  TempDir dir;
  DemoSiteSettings settings;
  // One listing of exactly as many shops as cases, so every shop path used below is served.
  settings.shopsPerListing = static_cast<int>(cases.size());
  settings.recordPath = dir.File("record.jsonl");
  // Short delays keep the test quick; the 7 seconds are looked for in the Retry-After header
  // below.
  settings.faults.slowDelay = 50ms;
  settings.faults.stallTime = 200ms;
  settings.faults.retryAfterSeconds = 7;
  for (size_t i = 0; i < cases.size(); ++i) {
    // Case i is bound to shop 101001 + i, the path the request loop asks for.
    settings.faults.byPath[ShopPath(101'001 + static_cast<int>(i))] = cases[i].fault;
  }
  DemoSite site(settings);
  ASSERT_TRUE(site.Start());

  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string path = ShopPath(101'001 + static_cast<int>(i));
    SCOPED_TRACE(std::string(demo::FaultName(c.fault)));
    // The page as it would be served with no fault, rendered directly to compare against what
    // arrived.
    const std::string page = demo::RenderDemoPage(path, settings.shopsPerListing).html;
    const Answer answer = Get(site.baseAddress() + path);
    EXPECT_EQ(answer.code, c.code);
    EXPECT_EQ(answer.status, c.status);
    switch (c.fault) {
      case FaultKind::kNone:
      case FaultKind::kSlow:
        EXPECT_EQ(answer.body, page);
        break;
      case FaultKind::kStall:
      case FaultKind::kReset:
        // The cut keeps the first half rounded up: for a page of 1,001 bytes, 1001 - 500 = 501
        // bytes arrive.
        EXPECT_EQ(answer.body, page.substr(0, page.size() - page.size() / 2));
        break;
      case FaultKind::kUnavailableRetry:
        EXPECT_NE(answer.headers.find("\r\nRetry-After: 7\r\n"), std::string::npos);
        break;
      case FaultKind::kUnavailable:
        EXPECT_EQ(answer.headers.find("Retry-After"), std::string::npos);
        break;
      case FaultKind::kInvalidUtf8:
        // The overlong bytes come first, and the whole page still appears later in the body.
        EXPECT_TRUE(answer.body.starts_with("\xC0\xAF")) << answer.body.substr(0, 20);
        EXPECT_NE(answer.body.find(page), std::string::npos);
        break;
      case FaultKind::kZeroBytes: {
        // Zero bytes are mixed into the page: removing them must give the page back, and the body
        // must be longer than it.
        std::string withoutZeros = answer.body;
        std::erase(withoutZeros, '\0');
        EXPECT_GT(answer.body.size(), page.size());
        EXPECT_EQ(withoutZeros, page);
        break;
      }
      case FaultKind::kHuge:
        // At least 5 MiB (5 << 20 = 5,242,880 bytes) arrive, with the real page at their end.
        EXPECT_GE(answer.body.size(), 5u << 20);
        EXPECT_TRUE(answer.body.ends_with(page));
        break;
      default:
        break;
    }
  }

  // A request is written down once its answer has gone out, so two answers that end at about
  // the same time on two connections may be written in either order: find each by its path.
  const std::vector<std::string> record = ReadLines(settings.recordPath);
  // One record line per request, faulted or not.
  ASSERT_EQ(record.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    // The record is searched as JSON text, "path":"…", rather than parsed.
    const std::string path = "\"path\":\"" + ShopPath(101'001 + static_cast<int>(i)) + "\"";
    const auto found = std::find_if(record.begin(), record.end(), [&](const std::string& line) {
      return line.find(path) != std::string::npos;
    });
    ASSERT_NE(found, record.end()) << path;
    const std::string& line = *found;
    const Case& c = cases[i];
    EXPECT_NE(line.find("\"fault\":\"" + std::string(demo::FaultName(c.fault)) + "\""),
              std::string::npos)
        << line;
    // The comma after the number keeps a status from matching as the start of a longer one.
    EXPECT_NE(line.find("\"status\":" + std::to_string(c.status) + ","), std::string::npos) << line;
    EXPECT_NE(line.find(c.whole ? "\"whole\":true" : "\"whole\":false"), std::string::npos) << line;
  }
}

// Which requests meet a fault, and which, over 300 shops at a 20 % rate.
std::vector<std::string> FaultsMet(uint64_t seed) {
  TempDir dir;
  DemoSiteSettings settings;
  settings.shopsPerListing = 300;
  settings.recordPath = dir.File("record.jsonl");
  settings.faults.seed = seed;
  settings.faults.rate = 0.2;
  // Only these three kinds can be drawn, so each faulted line names one of them.
  settings.faults.kinds = {FaultKind::kNotFound, FaultKind::kServerError, FaultKind::kZeroBytes};
  DemoSite site(settings);
  EXPECT_TRUE(site.Start());
  // One handle for all 300 requests, so they share a connection.
  CURL* easy = curl_easy_init();
  for (int number = 1; number <= 300; ++number)
    Get(easy, site.baseAddress() + ShopPath(101'000 + number));
  curl_easy_cleanup(easy);
  site.Stop();
  std::vector<std::string> faults;
  for (const std::string& line : ReadLines(settings.recordPath)) {
    // Keeps the "fault":"…" text of each line up to the next comma, e.g. "fault":"404".
    const size_t at = line.find("\"fault\":");
    faults.push_back(line.substr(at, line.find(',', at) - at));
  }
  return faults;
}

TEST(DemoSiteTest, FaultsAtARateFollowFromTheSeed) {
  const std::vector<std::string> first = FaultsMet(42);
  ASSERT_EQ(first.size(), 300u);
  // The same seed must repeat the same faults on the same requests, and another seed must differ
  // somewhere.
  EXPECT_EQ(FaultsMet(42), first);
  EXPECT_NE(FaultsMet(43), first);
  // Requests with no fault are counted; 20 % of 300 is 60 faulted, and the bounds 30 and 90 leave
  // room for chance.
  const auto none = std::count(first.begin(), first.end(), "\"fault\":\"none\"");
  EXPECT_GT(300 - none, 30);  // about 60
  EXPECT_LT(300 - none, 90);
  for (const char* kind : {"\"fault\":\"404\"", "\"fault\":\"500\"", "\"fault\":\"zero-bytes\""}) {
    // Each of the three allowed kinds is met at least once.
    EXPECT_GT(std::count(first.begin(), first.end(), kind), 0) << kind;
  }
}

TEST(DemoSiteTest, ListingOfFiveThousandShopsLinksEveryOneOnItsPage) {
  DemoSiteSettings settings;
  // The largest listing size, 5,000 shops; the options test refuses 5001.
  settings.shopsPerListing = demo::kMaxShopsPerListing;
  DemoSite site(settings);
  ASSERT_TRUE(site.Start());
  CURL* easy = curl_easy_init();

  const Answer listing = Get(easy, site.baseAddress() + "/sekkotsu-seitai/list/reg_13/");
  EXPECT_EQ(listing.status, 200);
  // The count is written with a thousands separator, alone on an indented line.
  EXPECT_NE(listing.body.find("<span class=\"count_num\">\n        5,000\n"), std::string::npos);
  size_t links = 0;
  // Each match is counted and the search resumes one byte further on, so the same match is not
  // found twice.
  for (size_t at = 0;
       (at = listing.body.find("class=\"shop_detail_link\"", at)) != std::string::npos; ++at) {
    ++links;
  }
  EXPECT_EQ(links, 5000u);
  EXPECT_NE(listing.body.find("<a href=\"/sekkotsu-seitai/shop/1135000/\""), std::string::npos);
  // The last shop is linked and no next link appears, so all 5,000 shops sit on this one page.
  EXPECT_EQ(listing.body.find("rel=\"next\""), std::string::npos);

  // 113999 and 1131000 lie either side of the width change and both exist; 1135001 is one past the
  // last shop, and 1130999 is no number this listing gives.
  EXPECT_EQ(Get(easy, site.baseAddress() + "/sekkotsu-seitai/shop/113999/").status, 200);
  EXPECT_EQ(Get(easy, site.baseAddress() + "/sekkotsu-seitai/shop/1131000/").status, 200);
  EXPECT_EQ(Get(easy, site.baseAddress() + "/sekkotsu-seitai/shop/1135000/").status, 200);
  EXPECT_EQ(Get(easy, site.baseAddress() + "/sekkotsu-seitai/shop/1135001/").status, 404);
  EXPECT_EQ(Get(easy, site.baseAddress() + "/sekkotsu-seitai/shop/1130999/").status, 404);
  // Every one of those requests went over the first connection.
  curl_easy_cleanup(easy);
  EXPECT_EQ(site.connectionCount(), 1);
}

TEST(DemoSiteTest, BuiltInListingsSpanPagesNamedByRelNext) {
  // Default settings: built-in shop counts per region and 20 shops to a page, as the cases show.
  DemoSite site;
  ASSERT_TRUE(site.Start());
  const std::string osaka = site.baseAddress() + "/sekkotsu-seitai/list/reg_27/";
  struct PageCase {
    std::string query;
    int firstShop, lastShop;
    const char* next;  // nullptr on the last page
  };
  // Region 27 holds 45 shops, in pages of 1–20, 21–40 and 41–45. Pages one and two give their next
  // link in different markup, an anchor with double quotes and a link element with single quotes,
  // and the last page gives neither.
  const PageCase pages[] = {
      {"", 1, 20,
       "href=\"/sekkotsu-seitai/list/reg_27/?page=2\" class=\"pager_link\" rel=\"next\""},
      {"?page=2", 21, 40, "<link rel='next' href='?page=3'>"},
      {"?page=3", 41, 45, nullptr},
  };
  for (const PageCase& p : pages) {
    SCOPED_TRACE(p.query);
    const Answer answer = Get(osaka + p.query);
    EXPECT_EQ(answer.status, 200);
    // The exact link of a place in region 27, e.g. place 5 gives 127005 and place 21 gives 127021;
    // places 0 and 46, used for the bounds, belong to no page.
    const auto link = [](int number) {
      return "/sekkotsu-seitai/shop/127" + std::string(number < 10 ? "00" : "0") +
             std::to_string(number) + "/\" class=\"shop_detail_link\"";
    };
    EXPECT_NE(answer.body.find(link(p.firstShop)), std::string::npos);
    EXPECT_NE(answer.body.find(link(p.lastShop)), std::string::npos);
    EXPECT_EQ(answer.body.find(link(p.firstShop - 1)), std::string::npos);
    EXPECT_EQ(answer.body.find(link(p.lastShop + 1)), std::string::npos);
    if (p.next) {
      EXPECT_NE(answer.body.find(p.next), std::string::npos);
    } else {
      EXPECT_EQ(answer.body.find("rel=\"next\""), std::string::npos);
      EXPECT_EQ(answer.body.find("rel='next'"), std::string::npos);
    }
  }
  // A page past the last, or one that is not a number, answers 404.
  EXPECT_EQ(Get(osaka + "?page=4").status, 404);
  EXPECT_EQ(Get(osaka + "?page=x").status, 404);
  // Shops past the first page of a built-in listing are there too.
  EXPECT_EQ(Get(site.baseAddress() + "/sekkotsu-seitai/shop/1131234/").status, 200);
  // Region 13's built-in count ends at place 1234.
  EXPECT_EQ(Get(site.baseAddress() + "/sekkotsu-seitai/shop/1131235/").status, 404);
}

// The shop addresses a listing page links, in its order.
std::vector<std::string> LinkedShopPaths(const std::string& listingPage) {
  std::vector<std::string> paths;
  const std::string tail = "\" class=\"shop_detail_link\"";
  // Each link is found by the text that follows its address; the address starts just after the
  // nearest "href=\"" before it, 6 being that marker's length.
  for (size_t end = 0; (end = listingPage.find(tail, end)) != std::string::npos; ++end) {
    const size_t start = listingPage.rfind("href=\"", end) + 6;
    paths.push_back(listingPage.substr(start, end - start));
  }
  return paths;
}

// The shops of one walk over every page of a listing; firstPage: that page's body.
std::vector<std::string> WalkListing(const std::string& listingAddress,
                                     std::string* firstPage = nullptr) {
  std::vector<std::string> paths;
  // Page 1 is asked for with no query and later pages as ?page=N; the walk stops at any answer
  // other than 200 or at a page with no double-quoted rel="next".
  for (int page = 1;; ++page) {
    const Answer answer = Get(listingAddress + (page == 1 ? "" : "?page=" + std::to_string(page)));
    if (answer.status != 200) break;
    if (page == 1 && firstPage) *firstPage = answer.body;
    const std::vector<std::string> linked = LinkedShopPaths(answer.body);
    paths.insert(paths.end(), linked.begin(), linked.end());
    if (answer.body.find("rel=\"next\"") == std::string::npos) break;
  }
  return paths;
}

// Places whose shop differs between two generations of a listing.
int ChangedPlaces(const std::vector<int>& before, const std::vector<int>& now) {
  // Pairs the lists place by place and adds 1 for each unequal pair, e.g. {1,2,3} against {1,5,3}
  // gives 1; now is read for as many places as before holds.
  return std::inner_product(before.begin(), before.end(), now.begin(), 0, std::plus<>(),
                            std::not_equal_to<>());
}

// Counts the entries of paths that do not appear in other, with a linear search for each.
size_t CountNotIn(const std::vector<std::string>& paths, const std::vector<std::string>& other) {
  return std::count_if(paths.begin(), paths.end(), [&](const std::string& path) {
    return std::find(other.begin(), other.end(), path) == other.end();
  });
}

TEST(DemoSiteTurnoverTest, EachNewGenerationReplacesItsShareOfTheShopsBySeed) {
  struct Case {
    int shops;
    double share;
    uint64_t seed;
    int replaced;  // from one generation to the next
  };
  // Each replaced count is share times shops: 10 % of 50 is 5, 2.5 % of 5,000 is 125, 0 % replaces
  // none and 100 % of 40 replaces all.
  const std::vector<Case> cases{
      {50, 0.1, 7, 5}, {50, 0.1, 8, 5}, {5000, 0.025, 7, 125}, {50, 0.0, 7, 0}, {40, 1.0, 7, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.shops) + " shops, seed " + std::to_string(c.seed));
    // The shop numbers of region 13's listing in place order, for generation g under the given
    // seed.
    const auto generation = [&](int g, uint64_t seed) {
      return demo::ListingShopNumbers(1, 13, c.shops, c.share, seed, g);
    };
    std::vector<int> everSeen;
    std::vector<int> before = generation(1, c.seed);
    EXPECT_EQ(before.size(), static_cast<size_t>(c.shops));
    everSeen = before;
    for (int g = 2; g <= 4; ++g) {
      const std::vector<int> now = generation(g, c.seed);
      // A generation depends only on its arguments, so asking twice gives the same list.
      EXPECT_EQ(now, generation(g, c.seed));
      ASSERT_EQ(now.size(), before.size());
      EXPECT_EQ(ChangedPlaces(before, now), c.replaced) << "generation " << g;
      for (size_t place = 0; place < now.size(); ++place) {
        if (now[place] == before[place]) continue;
        // A newcomer was never linked before, by any generation.
        EXPECT_EQ(std::count(everSeen.begin(), everSeen.end(), now[place]), 0) << now[place];
        everSeen.push_back(now[place]);
      }
      before = now;
    }
    // Skipped when none or all are replaced.
    if (c.replaced > 0 && c.replaced < c.shops) {
      EXPECT_NE(generation(2, c.seed), generation(2, c.seed + 100)) << "another seed";
    }
  }
  // A share that is not a whole number of shops: one shop or none in each generation.
  int changes = 0;
  // Three shops at 10 % make 0.3 of a shop per step, so each step changes at most one place, and
  // over 39 steps some change but not every one.
  for (int g = 2; g <= 40; ++g) {
    const std::vector<int> before = demo::ListingShopNumbers(1, 1, 3, 0.1, 7, g - 1);
    const std::vector<int> now = demo::ListingShopNumbers(1, 1, 3, 0.1, 7, g);
    const int changed = ChangedPlaces(before, now);
    EXPECT_LE(changed, 1);
    changes += changed;
  }
  EXPECT_GT(changes, 0);
  EXPECT_LT(changes, 39);
}

TEST(DemoSiteTurnoverTest, ARepeatWalkMeetsNewShopsWhileGoneOnesAnswer404) {
  DemoSiteSettings settings;
  // Fifty shops at 10 %: each repeat walk should meet 5 shops it has not seen.
  settings.shopsPerListing = 50;
  settings.turnover.share = 0.1;
  settings.faults.seed = 7;
  DemoSite site(settings);
  ASSERT_TRUE(site.Start());
  const std::string listing = site.baseAddress() + "/sekkotsu-seitai/list/reg_13/";

  const std::vector<std::string> first = WalkListing(listing);
  std::string firstPage;
  // The second walk also keeps its first page, to check the count shown there.
  const std::vector<std::string> second = WalkListing(listing, &firstPage);
  ASSERT_EQ(first.size(), 50u);
  ASSERT_EQ(second.size(), 50u);
  EXPECT_EQ(CountNotIn(second, first), 5u);
  EXPECT_NE(firstPage.find("<span class=\"count_num\">\n        50\n"), std::string::npos);

  // A shop from the first walk still answers only if the second walk linked it; every shop the
  // second walk linked answers 200.
  for (const std::string& path : first) {
    const bool kept = std::count(second.begin(), second.end(), path) > 0;
    EXPECT_EQ(Get(site.baseAddress() + path).status, kept ? 200 : 404) << path;
  }
  for (const std::string& path : second) {
    EXPECT_EQ(Get(site.baseAddress() + path).status, 200) << path;
  }

  // A third walk meets the third generation, as a site started there does.
  DemoSiteSettings later = settings;
  // A site started at generation 3 must serve on its first walk what the first site serves on its
  // third.
  later.turnover.generation = 3;
  DemoSite laterSite(later);
  ASSERT_TRUE(laterSite.Start());
  const std::vector<std::string> third = WalkListing(listing);
  EXPECT_EQ(WalkListing(laterSite.baseAddress() + "/sekkotsu-seitai/list/reg_13/"), third);
  EXPECT_EQ(CountNotIn(third, second), 5u);
}

TEST(DemoSiteTurnoverTest, LaterPagesAndARetryAfterAFaultStayInTheGenerationOfTheWalk) {
  DemoSiteSettings settings;  // built-in counts: Osaka's clinics take three pages
  settings.turnover.share = 0.2;
  DemoSite site(settings);
  ASSERT_TRUE(site.Start());
  const std::string osaka = site.baseAddress() + "/sekkotsu-seitai/list/reg_27/";
  const std::vector<std::string> first = WalkListing(osaka);
  const std::vector<std::string> second = WalkListing(osaka);
  // Neither walk meets a shop twice across its three pages, and each covers all 45.
  for (const std::vector<std::string>* walk : {&first, &second}) {
    std::vector<std::string> unique = *walk;
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_EQ(walk->size(), 45u);
  }
  // 20 % of 45 is 9 shops replaced from one walk to the next.
  EXPECT_EQ(CountNotIn(second, first), 9u);

  // A first page that did not go out as it is (a fault, or a client that left) leaves the next
  // request in its generation.
  demo::ShopRoster roster(50, {0.5, 1});  // seed 1
  const demo::Listing tokyo{1, 13};
  const auto generation = [](int g) { return demo::ListingShopNumbers(1, 13, 50, 0.5, 1, g); };
  // Generation 2 must differ from generation 1 here, or the last check could pass with no step
  // taken.
  ASSERT_NE(generation(1), generation(2));
  // After FirstPageAnswered with false, the next ask still sees generation 1; only after
  // FirstPageAnswered with true does the following ask see generation 2.
  roster.FirstPageAsked(tokyo, false);
  roster.FirstPageAsked(tokyo, true);
  roster.FirstPageAnswered(tokyo, false);
  roster.FirstPageAsked(tokyo, true);
  EXPECT_EQ(roster.Linked(tokyo)->numbers, generation(1));
  roster.FirstPageAnswered(tokyo, true);
  roster.FirstPageAsked(tokyo, false);
  EXPECT_EQ(roster.Linked(tokyo)->numbers, generation(2));
}

TEST(DemoSiteTest, RobotsTxtAllowsEverythingUnlessGivenOrFaulted) {
  struct Case {
    const char* robotsTxt;  // nullptr: the default
    FaultKind fault;
    long status;
    std::string body;
  };
  const std::vector<Case> cases{
      {nullptr, FaultKind::kNone, 200, "User-agent: *\nAllow: /\n"},
      {"User-agent: *\nDisallow: /relaxation-esthe/\n", FaultKind::kNone, 200,
       "User-agent: *\nDisallow: /relaxation-esthe/\n"},
      {nullptr, FaultKind::kNotFound, 404, ""},
      {nullptr, FaultKind::kServerError, 500, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(demo::FaultName(c.fault)));
    DemoSiteSettings settings;
    // robots.txt comes from the settings, and a fault bound to its path replaces the normal
    // answer.
    if (c.robotsTxt) settings.robotsTxt = c.robotsTxt;
    if (c.fault != FaultKind::kNone) settings.faults.byPath["/robots.txt"] = c.fault;
    DemoSite site(settings);
    ASSERT_TRUE(site.Start());
    const Answer answer = Get(site.baseAddress() + "/robots.txt");
    EXPECT_EQ(answer.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(answer.body, c.body);
      // Each 200 answer must also name text/plain as its type.
      EXPECT_NE(answer.headers.find("Content-Type: text/plain\r\n"), std::string::npos);
    }
  }
}

TEST(DemoSiteOptionsTest, EverySettingIsReadAndABadValueNamesItsArgument) {
  using demo::ParsedDemoOptions;
  TempDir dir;
  const std::string robots = dir.File("robots.txt");
  // CRLF line ends make the later comparison show that the file's bytes are kept unchanged.
  WriteFileBytes(robots, "User-agent: *\r\nDisallow: /\r\n");
  // --fault-rate and --turnover are percentages, so 2.5 becomes 0.025 and 12.5 becomes 0.125;
  // --faults takes a comma-separated list of kind names and --fault a path=kind pair.
  const ParsedDemoOptions parsed = demo::ParseDemoOptions(
      {"--port",       "8080",       "--turnover",     "12.5",
       "--generation", "3",          "--robots",       robots,
       "--shops",      "5000",       "--fault-rate",   "2.5",
       "--seed",       "7",          "--faults",       "reset,503-retry-after",
       "--fault",      "/a/=silent", "--slow-ms",      "10",
       "--stall-ms",   "20",         "--retry-after",  "0",
       "--record",     "r.jsonl",    "--no-keep-alive"});
  ASSERT_EQ(parsed.kind, ParsedDemoOptions::Kind::kRun) << parsed.error;
  const demo::DemoSiteSettings& settings = parsed.options.settings;
  const demo::FaultSettings& faults = settings.faults;
  EXPECT_EQ(parsed.options.port, 8080);
  EXPECT_EQ(settings.shopsPerListing, 5000);
  EXPECT_DOUBLE_EQ(faults.rate, 0.025);
  EXPECT_EQ(faults.seed, 7u);
  EXPECT_EQ(faults.kinds, (std::vector{FaultKind::kReset, FaultKind::kUnavailableRetry}));
  EXPECT_EQ(faults.byPath.at("/a/"), FaultKind::kSilent);
  EXPECT_EQ(faults.slowDelay, 10ms);
  EXPECT_EQ(faults.stallTime, 20ms);
  EXPECT_EQ(faults.retryAfterSeconds, 0);
  EXPECT_EQ(settings.recordPath, "r.jsonl");
  EXPECT_DOUBLE_EQ(settings.turnover.share, 0.125);
  EXPECT_EQ(settings.turnover.generation, 3);
  EXPECT_EQ(settings.robotsTxt, "User-agent: *\r\nDisallow: /\r\n");
  EXPECT_FALSE(settings.keepAlive);

  // Each list must be refused with an error that starts with the option at fault, e.g. --shops for
  // 5001, above the 5,000 limit, or --stall-ms given no value.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--shops", "5001"},
                                             {"--shops", "0"},
                                             {"--fault-rate", "101"},
                                             {"--faults", "reset,fire"},
                                             {"--faults", "none"},
                                             {"--fault", "/a/=fire"},
                                             {"--fault", "a=404"},
                                             {"--port", "65536"},
                                             {"--record", ""},
                                             {"--turnover", "100.5"},
                                             {"--generation", "0"},
                                             {"--generation", "101"},
                                             {"--robots", dir.File("missing.txt")},
                                             {"--robots", dir.path()},
                                             {"--stall-ms"},
                                             {"--verbose", "1"}}) {
    const ParsedDemoOptions refused = demo::ParseDemoOptions(bad);
    EXPECT_EQ(refused.kind, ParsedDemoOptions::Kind::kError) << bad[0];
    EXPECT_TRUE(refused.error.starts_with(bad[0])) << refused.error;
  }
}

}  // namespace
}  // namespace quelmo::test
