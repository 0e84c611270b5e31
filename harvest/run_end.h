// How a run ended: the one value the worker hands its host with the end notice, and the record
// of each page fetch that a host may keep as it happens.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/page_outcome.h"

namespace quelmo {

// What a run's rows came to.
enum class HarvestResult {
  kNothingFound,     // no row was written
  kRowsWritten,      // at least one row was written
  kSiteUnreachable,  // no row, and no fetch got an answer from a working site
};

// A file of the run that could not be written: the run kept what it wrote and ended.
struct FileFailure {
  std::string path;    // the output file or the page file
  std::string reason;  // the system's words (strerror), UTF-8
};

// A page that did not end ok (a stop is not a failure of the page).
struct FailedPage {
  std::string url;
  PageOutcome outcome = PageOutcome::kNoResponse;
  long status = 0;
};

struct RunEnd {
  HarvestResult result = HarvestResult::kNothingFound;
  std::optional<FileFailure> fileFailure;
  std::optional<std::string> unexpectedError;  // anything else that ended the run early
  std::vector<FailedPage> failedPages;         // in the order they were fetched
  // The file to go on with was written under other conditions (its first row is not this run's
  // first visit): the run ended there and left the file as it was.
  bool foreignFile = false;
};

// One page as fetched, after any polite retries.
struct PageFetch {
  std::string url;
  PageOutcome outcome = PageOutcome::kNoResponse;
  long status = 0;
  std::size_t bytes = 0;
  std::chrono::milliseconds elapsed{0};  // all attempts, without the waits between them
  int retries = 0;                       // how often the page was asked again
};

// Told of every page fetch as it ends, on the worker's thread.
class FetchReport {
 public:
  virtual ~FetchReport() = default;
  virtual void Record(const PageFetch& fetch) = 0;
};

}  // namespace quelmo
