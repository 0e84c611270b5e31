// When a page that the site asked us to fetch later (429, 503) is asked for again.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

namespace quelmo {

inline constexpr int kMaxRetries = 2;
// A Retry-After longer than this is not waited for in full.
inline constexpr std::chrono::seconds kRetryAfterCap{120};

// The wait before retry number retriesSoFar + 1: the site's Retry-After (capped), else 10 s and
// then 30 s.
inline std::chrono::seconds RetryDelay(std::optional<std::chrono::seconds> retryAfter,
                                       int retriesSoFar) {
  if (retryAfter) return std::min(*retryAfter, kRetryAfterCap);
  return std::chrono::seconds(retriesSoFar == 0 ? 10 : 30);
}

}  // namespace quelmo
