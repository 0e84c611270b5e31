// How one page fetch ended, in the terms the rest of the program reasons in.
#pragma once

#include <string_view>

namespace quelmo {

enum class PageOutcome {
  kOk,           // 2xx, whole body
  kNotFound,     // 404, 410, or any other answer that is neither a success nor listed here
  kRefused,      // 401, 403 or 429, or a redirect that would leave the site
  kServerError,  // 5xx
  kNoResponse,   // no answer at all: no connection, silence, endless redirects
  kCutShort,     // an answer whose body did not arrive whole
  // A success whose body cannot be the page asked for: in a content coding we did not ask
  // for, or (as the page's reader decides) empty or without the marks every such page has.
  kNotUnderstood,
  kStopped,     // the run was stopped during the fetch
  kDisallowed,  // not fetched: the site's robots.txt does not allow it
};

// "ok", "not found", "refused", "server error", "no response", "cut short", "not understood",
// "stopped", "disallowed".
std::string_view OutcomeName(PageOutcome outcome);

// The outcome of an answer with this status whose body arrived whole.
PageOutcome OutcomeOfStatus(long status);

// A 429 or a 503 asks the client to come back later.
bool AsksToComeBack(long status);

}  // namespace quelmo
