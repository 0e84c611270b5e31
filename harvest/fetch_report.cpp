#include "harvest/fetch_report.h"

#include <string_view>

namespace quelmo {

std::string FetchSummary(const PageFetch& fetch) {
  // A page robots.txt keeps us from is told in the user's words; the report keeps the name.
  const std::string_view outcome =
      fetch.outcome == PageOutcome::kDisallowed ? "robots.txt で禁止" : OutcomeName(fetch.outcome);
  std::string text = fetch.url + " (" + std::string(outcome);
  if (fetch.status != 0) text += ", " + std::to_string(fetch.status);
  return text + ")";
}

}  // namespace quelmo
