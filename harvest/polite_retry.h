// When a page whose fetch did not end well is asked for again, and after how long.
#pragma once

#include <chrono>
#include <optional>

#include "common/page_fetcher.h"

namespace quelmo {

// A page is asked for at most this many times more.
inline constexpr int kMaxRetries = 2;
// A Retry-After longer than this is not waited for in full.
inline constexpr std::chrono::seconds kRetryAfterCap{120};

// The wait before asking again for a page whose last fetch ended as outcome, after
// retriesSoFar retries; nullopt when it is not asked again.
// - A site that says come back later (429, 503) gets its Retry-After (capped), else 10 s and
//   then 30 s, never less than pause.
// - A failure that may pass (a body cut short, no answer, 408, 500, 502, 504) is asked again
//   after 2x and then 5x pause; only once when a fetch of the page (timedOutBefore, or this
//   one) already ran into a time bound, since each such fetch costs a long wait.
// - Anything else is final: a page that is not there or refused stays so.
std::optional<std::chrono::milliseconds> RetryWait(const FetchOutcome& outcome, int retriesSoFar,
                                                   bool timedOutBefore,
                                                   std::chrono::milliseconds pause);

}  // namespace quelmo
