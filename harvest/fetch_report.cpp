#include "harvest/fetch_report.h"

namespace quelmo {

std::string FetchSummary(const PageFetch& fetch) {
  std::string text = fetch.url + " (" + std::string(OutcomeName(fetch.outcome));
  if (fetch.status != 0) text += ", " + std::to_string(fetch.status);
  return text + ")";
}

}  // namespace quelmo
