#include "harvest/robots_policy.h"

#include <algorithm>

namespace quelmo {

RobotsTxtAnswer MeaningOfRobotsTxt(PageOutcome outcome, long status) {
  // A robots.txt cut short may have lost the very rule that forbids a page; one in a content
  // coding that was not asked for cannot be read at all.
  if (outcome == PageOutcome::kNoResponse || outcome == PageOutcome::kCutShort ||
      outcome == PageOutcome::kNotUnderstood) {
    return RobotsTxtAnswer::kSiteUnreachable;
  }
  if (status >= 200 && status < 300) return RobotsTxtAnswer::kRules;
  // A site that asks us to come back later, or fails, has not said what it allows.
  if (status == 429 || status >= 500) return RobotsTxtAnswer::kSiteUnreachable;
  return RobotsTxtAnswer::kEverythingAllowed;
}

std::chrono::milliseconds PauseUnderRules(std::chrono::milliseconds pause,
                                          const RobotsRules& rules) {
  if (!rules.CrawlDelay()) return pause;
  return std::max(pause, std::min<std::chrono::milliseconds>(*rules.CrawlDelay(), kCrawlDelayCap));
}

}  // namespace quelmo
