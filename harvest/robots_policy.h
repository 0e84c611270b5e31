// What a site's robots.txt means for a run: which answers for it give rules, which leave every
// page allowed and which end the run before its first page, and the pause its Crawl-delay asks.
#pragma once

#include <chrono>

#include "common/page_outcome.h"
#include "common/robots_rules.h"

namespace quelmo {

// A Crawl-delay longer than this is not waited for in full.
inline constexpr std::chrono::seconds kCrawlDelayCap{60};

enum class RobotsTxtAnswer {
  kRules,              // 2xx, whole: its rules decide
  kEverythingAllowed,  // 3xx left unfollowed, 4xx other than 429: the site keeps no rules for us
  // No answer, a body cut short or in a content coding not asked for, 429 or 5xx: nothing may
  // be assumed allowed.
  kSiteUnreachable,
};

// outcome and status of the robots.txt fetch, after any polite retries.
RobotsTxtAnswer MeaningOfRobotsTxt(PageOutcome outcome, long status);

// The run's pause, or the rules' Crawl-delay (at most kCrawlDelayCap) when that is longer.
std::chrono::milliseconds PauseUnderRules(std::chrono::milliseconds pause,
                                          const RobotsRules& rules);

}  // namespace quelmo
