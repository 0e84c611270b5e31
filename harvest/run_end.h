// How a run ended: the one value the worker hands its host with the end notice.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "harvest/fetch_report.h"

namespace quelmo {

// The window's outcome codes for a run's rows.
enum class HarvestResult : int {
  kNothingFound = 0,     // no row was written
  kRowsWritten = 1,      // at least one row was written
  kSiteUnreachable = 9,  // no row, and no fetch got an answer from a working site
};

// A file of the run that could not be written: the run kept what it wrote and ended.
struct FileFailure {
  enum class Which { kOutput, kPage };
  Which file = Which::kOutput;
  std::string path;
  std::string reason;  // the system's words (strerror), UTF-8
};

struct RunEnd {
  HarvestResult result = HarvestResult::kNothingFound;
  bool stopped = false;  // the host asked the run to stop before it was done
  std::optional<FileFailure> fileFailure;
  std::optional<std::string> unexpectedError;  // anything else that ended the run early
  // The pages that did not end ok (a stop is not a failure of the page), in fetch order.
  std::vector<PageFetch> failedPages;
};

}  // namespace quelmo
