/*
 * Maps each outcome to the name the tools print, and a status whose body arrived whole to an
 * outcome.
 */
#include "common/page_outcome.h"

namespace quelmo {

std::string_view OutcomeName(PageOutcome outcome) {
  switch (outcome) {
    case PageOutcome::kOk:
      return "ok";
    case PageOutcome::kNotFound:
      return "not found";
    case PageOutcome::kRefused:
      return "refused";
    case PageOutcome::kServerError:
      return "server error";
    case PageOutcome::kNoResponse:
      return "no response";
    case PageOutcome::kCutShort:
      return "cut short";
    case PageOutcome::kNotUnderstood:
      return "not understood";
    case PageOutcome::kStopped:
      return "stopped";
    case PageOutcome::kDisallowed:
      return "disallowed";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "unknown";
}

PageOutcome OutcomeOfStatus(long status) {
  if (status >= 200 && status < 300) return PageOutcome::kOk;
  if (status >= 500 && status < 600) return PageOutcome::kServerError;
  if (status == 401 || status == 403 || status == 429) return PageOutcome::kRefused;
  // Every status not matched above lands here: 1xx, 3xx, 404, 400, and also 0.
  return PageOutcome::kNotFound;
}

bool AsksToComeBack(long status) { return status == 429 || status == 503; }

}  // namespace quelmo
