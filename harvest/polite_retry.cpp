/*
 * Decides whether a page whose fetch ended badly is asked for again, and after how long. RetryWait
 * first checks the retry budget and a failed page file, then statuses that ask to come back, then
 * MayPass for failures that may pass.
 */
#include "harvest/polite_retry.h"

#include <algorithm>

namespace quelmo {
namespace {

bool MayPass(const FetchOutcome& outcome) {
  switch (outcome.outcome) {
    case PageOutcome::kCutShort:
    case PageOutcome::kNoResponse:
      return true;
    case PageOutcome::kNotFound:
    case PageOutcome::kServerError:
      // Not-found and server-error outcomes may pass only with these statuses.
      return outcome.status == 408 || outcome.status == 500 || outcome.status == 502 ||
             outcome.status == 504;
    case PageOutcome::kOk:
    case PageOutcome::kDisallowed:
    case PageOutcome::kNotUnderstood:
    case PageOutcome::kRefused:
    case PageOutcome::kStopped:
      break;
  }
  return false;
}

}  // namespace

std::optional<std::chrono::milliseconds> RetryWait(const FetchOutcome& outcome, int retriesSoFar,
                                                   bool timedOutBefore,
                                                   std::chrono::milliseconds pause) {
  if (retriesSoFar >= kMaxRetries || outcome.pageFileFailed) return std::nullopt;
  // A body cut short skips this branch even under 429 or 503 and is judged by MayPass.
  if (outcome.outcome != PageOutcome::kCutShort && AsksToComeBack(outcome.status)) {
    const std::chrono::milliseconds asked = outcome.retryAfter
                                                ? std::min(*outcome.retryAfter, kRetryAfterCap)
                                                : std::chrono::seconds(retriesSoFar == 0 ? 10 : 30);
    // A Retry-After of 300 s is cut to 120 s; with none, a first retry waits max(10 s, pause), so
    // a 15 s pause gives 15 s.
    return std::max(asked, pause);
  }
  if (!MayPass(outcome)) return std::nullopt;
  // A fetch that hit a time bound gets one retry at most.
  if ((timedOutBefore || outcome.timedOut) && retriesSoFar >= 1) return std::nullopt;
  // With a 3 s pause, the waits are 6 s and then 15 s.
  return pause * (retriesSoFar == 0 ? 2 : 5);
}

}  // namespace quelmo
