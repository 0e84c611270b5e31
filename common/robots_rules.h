// What a site's robots.txt allows us to fetch, and how long it asks us to wait between pages.
// The rules of the group for our product token (ProductToken of the fetcher's User-Agent)
// decide; several groups for it are read as one; without one, the groups for "*" do; without
// those, everything is allowed. Of the Allow and Disallow rules that match a page, the longest
// wins and Allow wins a tie; "*" matches any run of characters and a "$" at the end of a rule
// the end of the address.
//
// Meant to be read once before a run's first page:
//   404 or 410 for /robots.txt -> RobotsRules{} (everything allowed)
//   200                        -> RobotsRules::Parse(body, ProductToken(user agent))
//   then, before each page:       rules.Allowed(path and query of its request line)
//   and the pause:                the longer of the run's pause and CrawlDelay()
// What other answers mean for the run is the caller's decision.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

// The part of a robots.txt that is read; what follows is ignored, as is a line cut off there.
inline constexpr size_t kRobotsTxtReadBytes = 500 * 1024;

// The product token of a User-Agent header: its text up to the first '/' or space
// ("Mozilla" for "Mozilla/5.0 (Windows NT 10.0; ...)").
std::string_view ProductToken(std::string_view userAgent);

class RobotsRules {
 public:
  // Everything allowed, no delay asked.
  RobotsRules() = default;

  // body: the robots.txt as received (UTF-8, with or without a byte order mark, any line
  // ends). Lines it cannot read are skipped; reading never fails.
  static RobotsRules Parse(std::string_view body, std::string_view productToken);

  // pathAndQuery: the target of the request line, "/a/b/?page=2"; empty means "/".
  // /robots.txt itself is always allowed.
  bool Allowed(std::string_view pathAndQuery) const;

  // The group's Crawl-delay in seconds (fractions allowed) as a duration, the longest when it
  // gives several; values that are not a plain non-negative number are ignored. At most a day.
  std::optional<std::chrono::milliseconds> CrawlDelay() const { return crawlDelay_; }

 private:
  struct Rule {
    bool allow = false;
    std::string pattern;  // with percent-encoding made comparable
  };
  std::vector<Rule> rules_;
  std::optional<std::chrono::milliseconds> crawlDelay_;
};

}  // namespace quelmo
