// The ways the demo site can misbehave, which request gets which, and how each is served.
// The choice follows from a seed, the path and how often that path was asked before, so the
// same run against the same settings meets the same faults.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/demo_site/demo_pages.h"
#include "tools/demo_site/loopback_http_server.h"

namespace quelmo::demo {

enum class FaultKind {
  kNone,
  kSlow,              // the whole page, after a delay
  kStall,             // half the body, then nothing until the stall time is over; then close
  kReset,             // half the body, then a connection reset
  kSilent,            // no answer at all for the stall time; then close
  kNotFound,          // 404 with the site's error page
  kServerError,       // 500
  kUnavailable,       // 503 without Retry-After
  kUnavailableRetry,  // 503 with Retry-After
  kInvalidUtf8,       // the whole page with extra lines of invalid UTF-8 around it
  kZeroBytes,         // the whole page with zero bytes strewn through it
  kHuge,              // the whole page behind 5 MB of filler lines
};

// Every kind but kNone, in the order above.
const std::vector<FaultKind>& AllFaultKinds();
// "slow", "stall", "reset", "silent", "404", "500", "503", "503-retry-after", "bad-utf8",
// "zero-bytes", "5mb"; "none" for kNone.
std::string_view FaultName(FaultKind kind);
std::optional<FaultKind> FaultByName(std::string_view name);

struct FaultSettings {
  uint64_t seed = 1;
  double rate = 0;                                       // share of requests that meet a fault
  std::vector<FaultKind> kinds = AllFaultKinds();        // what a request drawn by the rate meets
  std::map<std::string, FaultKind, std::less<>> byPath;  // every request of a path
  std::chrono::milliseconds slowDelay{2000};
  std::chrono::milliseconds stallTime{120'000};  // also how long a silent answer lasts
  int retryAfterSeconds = 1;
};

// What went out for one request, for the site's record.
struct ServedAnswer {
  int status = 0;        // 0 when no answer was sent
  size_t bodyBytes = 0;  // body bytes sent
  bool whole = false;    // the whole answer went out as announced
};

class FaultPlan {
 public:
  explicit FaultPlan(FaultSettings settings) : settings_(std::move(settings)) {}

  // The fault for the next request of path. Thread-safe.
  FaultKind Choose(std::string_view path);
  // Sends page as the fault asks.
  ServedAnswer Serve(FaultKind fault, const DemoPage& page, bool keepAlive,
                     HttpConnection& connection) const;

 private:
  FaultSettings settings_;
  std::mutex mutex_;
  std::map<std::string, uint64_t, std::less<>> asked_;  // requests so far, by path
};

}  // namespace quelmo::demo
