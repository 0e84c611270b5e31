// Reading robots.txt: which group applies to us, which rule decides a page, and the pause a
// site asks for.
#include "common/robots_rules.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quelmo {
namespace {

using std::chrono::milliseconds;

struct AllowedCase {
  const char* body;
  const char* token;
  const char* path;
  bool allowed;
};

void ExpectAllowed(const std::vector<AllowedCase>& cases) {
  for (const AllowedCase& c : cases) {
    SCOPED_TRACE(std::string(c.token) + " " + c.path + "\n" + c.body);
    EXPECT_EQ(RobotsRules::Parse(c.body, c.token).Allowed(c.path), c.allowed);
  }
}

struct PathCase {
  const char* path;
  bool allowed;
};

// Pages under one robots.txt, for an agent it names no group of its own for.
void ExpectPaths(const std::string& body, const std::vector<PathCase>& cases) {
  const RobotsRules rules = RobotsRules::Parse(body, "x");
  for (const PathCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + "\n" + body);
    EXPECT_EQ(rules.Allowed(c.path), c.allowed);
  }
}

// Groups by product token, with a "*" group for everyone else; rules of several kinds.
constexpr char kGroups[] =
    "User-Agent: *\n"
    "Disallow: *.gif$\n"
    "Disallow: /example/\n"
    "Allow: /publications/\n"
    "\n"
    "User-Agent: foobot\n"
    "Disallow:/\n"
    "Allow:/example/page.html\n"
    "Allow:/example/allowed.gif\n"
    "\n"
    "User-Agent: barbot\n"
    "User-Agent: bazbot\n"
    "Disallow: /example/page.html\n"
    "\n"
    "User-Agent: quxbot\n"
    "\n";

TEST(RobotsRulesTest, TheGroupForOurTokenElseStarDecides) {
  ExpectAllowed({
      {kGroups, "foobot", "/", false},
      {kGroups, "foobot", "/example/page.html", true},
      {kGroups, "foobot", "/example/allowed.gif", true},
      {kGroups, "foobot", "/example/other.html", false},
      {kGroups, "FooBot", "/example/other.html", false},  // tokens compare without case
      {kGroups, "barbot", "/example/page.html", false},   // two agents, one group
      {kGroups, "bazbot", "/example/page.html", false},
      {kGroups, "bazbot", "/example/page.htm", true},
      {kGroups, "bazbot", "/example/", true},  // its own group, not "*"
      {kGroups, "quxbot", "/example/", true},  // a group without rules allows everything
      {kGroups, "otherbot", "/example/", false},
      {kGroups, "otherbot", "/pic.gif", false},
      {kGroups, "otherbot", "/pic.gif?x", true},  // "$": the address ends there
      {kGroups, "otherbot", "/publications/", true},
      {kGroups, "foo", "/example/", false},  // "foo" is not "foobot": the "*" group
      {"User-agent: foobot\nDisallow: /\n", "otherbot", "/x", true},  // no group at all
      {"User-agent: foobot/2.1 (+https://a)\nDisallow: /\n", "foobot", "/x", false},
      {"Disallow: /\nUser-agent: *\nAllow: /\n", "foobot", "/x", true},  // before any group
  });
}

TEST(RobotsRulesTest, GroupsForOneAgentAreMergedAndSitemapLinesDoNotSplitAgents) {
  const char* merged =
      "user-agent: ExampleBot\ndisallow: /foo\ndisallow: /bar\n\n"
      "user-agent: *\ndisallow: /star\n\n"
      "user-agent: ExampleBot\ndisallow: /baz\n";
  const char* sitemapBetween =
      "User-agent: a\nSitemap: https://example.com/s.xml\nUser-agent: b\nDisallow: /x\n";
  ExpectAllowed({
      {merged, "examplebot", "/foo", false},
      {merged, "examplebot", "/bar", false},
      {merged, "examplebot", "/baz", false},
      {merged, "examplebot", "/star", true},  // "*" does not add to a group of our own
      {merged, "other", "/star", false},
      {merged, "other", "/baz", true},
      {sitemapBetween, "a", "/x", false},
      {sitemapBetween, "b", "/x", false},
  });
}

TEST(RobotsRulesTest, TheLongestMatchingRuleWinsAndAllowWinsATie) {
  const auto rules = [](const char* lines) { return std::string("User-agent: *\n") + lines; };
  ExpectPaths(rules("Allow: /example/page/\nDisallow: /example/page/disallowed.gif\n"),
              {{"/example/page/", true}, {"/example/page/disallowed.gif", false}});
  ExpectPaths(rules("Disallow: /shop/\nAllow: /shop/\n"), {{"/shop/1/", true}});
  ExpectPaths(rules("Allow: /shop/\nDisallow: /shop/\n"), {{"/shop/1/", true}});
  ExpectPaths(rules("Disallow: /\nAllow: /*/list/*$\nDisallow: /*/list/secret\n"),
              {
                  {"/k/list/", true},
                  {"/k/list/reg_1/", true},
                  {"/k/shop/1/", false},
                  {"/k/list/secret/", false},  // the longer of two matching rules
                  {"/robots.txt", true},       // always readable
              });
  ExpectPaths(rules("Disallow:\n"), {{"/anything", true}});
  ExpectPaths(rules("Disallow: /$\nDisallow: /a$b\n"),
              {
                  {"/", false},
                  {"", false},  // an empty target is "/"
                  {"/index.html", true},
                  {"/a$b/c", false},  // "$" inside a rule is itself
                  {"/ab", true},
              });
}

TEST(RobotsRulesTest, EscapedAndUnescapedAddressesCompareAsTheSame) {
  ExpectPaths(
      "User-agent: *\n"
      "Disallow: /foo/bar?baz=quz\n"
      "Disallow: /foo/bar/\xE3\x83\x84\n"  // ツ
      "Disallow: /e/%e3%83%85\n"
      "Disallow: /foo/bar/%62%61%7A\n"
      "Disallow: /q%3Fx\n"
      "Disallow: no-slash\n",
      {
          {"/foo/bar?baz=quz", false},
          {"/foo/bar/%E3%83%84", false},
          {"/e/\xE3\x83\x85", false},
          {"/e/%E3%83%85", false},
          {"/foo/bar/baz", false},
          {"/foo/bar/%62az", false},
          {"/q%3fx", false},  // an escaped "?" stays escaped, in either case
          {"/q?x", true},
          {"/no-slash", false},
      });
}

TEST(RobotsRulesTest, LinesAreReadWhateverTheirEndsCaseCommentsAndStrangers) {
  const std::vector<std::string> bodies{
      "User-agent: *\nDisallow: /private\n",
      "User-agent: *\r\nDisallow: /private\r\n",
      "User-agent: *\rDisallow: /private\r",
      "\xEF\xBB\xBFUser-agent: *\nDisallow: /private",
      "USER-AGENT:*\n  disallow\t:  /private  # not yet\n",
      "# rules for all\nUser-agent: * # everyone\nHost: example.com\nthis is no rule\n"
      "Disallow: /private\nNoindex: /public\n",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    const RobotsRules rules = RobotsRules::Parse(body, "x");
    EXPECT_FALSE(rules.Allowed("/private/1"));
    EXPECT_TRUE(rules.Allowed("/public"));
  }
}

TEST(RobotsRulesTest, WhatFollowsTheReadPartIsIgnoredAndALineCutThereToo) {
  std::string body = "User-agent: *\nDisallow: /early\n";
  // Filler up to 13 bytes before the limit, then a rule that it cuts after "/cu".
  body += "# " + std::string(kRobotsTxtReadBytes - body.size() - 16, '.') + "\n";
  body += "Disallow: /cut/off\nDisallow: /late\n";
  ASSERT_LT(body.find("/cut/off"), kRobotsTxtReadBytes);
  ASSERT_GT(body.find("/cut/off") + 8, kRobotsTxtReadBytes);
  const RobotsRules rules = RobotsRules::Parse(body, "x");
  EXPECT_FALSE(rules.Allowed("/early"));
  EXPECT_TRUE(rules.Allowed("/cut/"));  // not "Disallow: /cu" of a line cut short
  EXPECT_TRUE(rules.Allowed("/late"));
}

TEST(RobotsRulesTest, CrawlDelayOfTheChosenGroupInSecondsAndFractions) {
  struct DelayCase {
    const char* lines;
    std::optional<milliseconds> delay;
  };
  const std::vector<DelayCase> cases{
      {"Crawl-delay: 5\n", milliseconds(5000)},
      {"crawl-delay:0.5\n", milliseconds(500)},
      {"Crawl-delay: 2.0005\n", milliseconds(2001)},  // a part of a millisecond rounds up
      {"Crawl-delay: 0\n", milliseconds(0)},
      {"Crawl-delay: 3\nCrawl-delay: 7\nCrawl-delay: 1\n", milliseconds(7000)},
      {"Crawl-delay: 99999999999\n", milliseconds(86'400'000)},
      {"Crawl-delay: -1\n", std::nullopt},
      {"Crawl-delay: 1s\n", std::nullopt},
      {"Crawl-delay: 1e3\n", std::nullopt},
      {"Crawl-delay: inf\n", std::nullopt},
      {"Crawl-delay: .\n", std::nullopt},
      {"Crawl-delay:\n", std::nullopt},
      {"Crawl-delay: x\nCrawl-delay: 4\n", milliseconds(4000)},
  };
  for (const DelayCase& c : cases) {
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(RobotsRules::Parse(std::string("User-agent: *\n") + c.lines, "x").CrawlDelay(),
              c.delay);
  }
  const char* twoGroups = "User-agent: *\nCrawl-delay: 9\n\nUser-agent: ours\nCrawl-delay: 2\n";
  EXPECT_EQ(RobotsRules::Parse(twoGroups, "ours").CrawlDelay(), milliseconds(2000));
  EXPECT_EQ(RobotsRules::Parse(twoGroups, "theirs").CrawlDelay(), milliseconds(9000));
  EXPECT_EQ(RobotsRules().CrawlDelay(), std::nullopt);
  EXPECT_TRUE(RobotsRules().Allowed("/anything"));
}

TEST(RobotsRulesTest, ProductTokenIsTheUserAgentUpToItsFirstSlashOrSpace) {
  EXPECT_EQ(ProductToken("Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:109.0)"), "Mozilla");
  EXPECT_EQ(ProductToken("quelmo-harvest"), "quelmo-harvest");
  EXPECT_EQ(ProductToken("ExampleBot 1.0"), "ExampleBot");
}

}  // namespace
}  // namespace quelmo
