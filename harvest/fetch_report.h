// The record of each page fetch: how it ended, as a host may keep it while the run goes on, and
// as the run's end lists the pages that failed.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "common/page_outcome.h"

namespace quelmo {

// One page as fetched, after any polite retries.
struct PageFetch {
  std::string url;
  PageOutcome outcome = PageOutcome::kNoResponse;
  long status = 0;
  std::size_t bytes = 0;
  std::chrono::milliseconds elapsed{0};  // all attempts, without the waits between them
  int retries = 0;                       // how often the page was asked again
};

// "address (outcome, status)", without the status when no answer came: how a page that failed
// is listed, by the command line and in the window alike. The outcome is OutcomeName's, but
// 「robots.txt で禁止」 for a page robots.txt disallows.
std::string FetchSummary(const PageFetch& fetch);

// Told of every page fetch as it ends, on the worker's thread.
class FetchReport {
 public:
  virtual ~FetchReport() = default;
  virtual void Record(const PageFetch& fetch) = 0;
};

}  // namespace quelmo
