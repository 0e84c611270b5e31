// How a run ended: the one value the worker hands its host with the end notice.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "harvest/fetch_report.h"

namespace quelmo {

// What a run's rows came to.
enum class HarvestResult {
  kNothingFound,     // no row was written
  kRowsWritten,      // a row was written, or a shop met that the previous list holds
  kSiteUnreachable,  // no row, and no fetch got an answer from a working site
  kSiteUnreadable,   // no row, the site answered, but no listing page could be read
};

// A file of the run that could not be written: the run kept what it wrote and ended.
struct FileFailure {
  std::string path;    // the output file or the page file
  std::string reason;  // the system's words (strerror), UTF-8
};

// What a run given a previous list found: the shops the list lacks (the output's rows) and the
// list's shops that have left the site.
struct ListChanges {
  int newShops = 0;
  int goneShops = 0;
};

struct RunEnd {
  HarvestResult result = HarvestResult::kNothingFound;
  int rowsWritten = 0;  // the rows this run added (not those a resumed file held already)
  std::optional<FileFailure> fileFailure;
  std::optional<std::string> unexpectedError;  // anything else that ended the run early
  // The pages that did not end ok (a stop is not a failure of the page), in fetch order.
  std::vector<PageFetch> failedPages;
  // The run stopped by itself after RunConditions::giveUpAfter failed pages in a row.
  bool gaveUp = false;
  std::optional<ListChanges> changes;  // for a run given a previous list
};

}  // namespace quelmo
