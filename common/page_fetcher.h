// One blocking GET of a page into a local file, and the outcome as a value.
#pragma once

#include <string>

namespace quelmo {

// Bounds on one fetch. Tests pass shorter ones.
struct FetchLimits {
  long connectTimeoutMs = 30'000;  // libcurl's own default is 300 s
  long stallTimeSeconds = 60;      // a body that makes no progress this long is cut off
  long maxRedirects = 10;
  std::string caInfo;  // extra CA bundle for tests; empty = the system's roots
};

struct FetchOutcome {
  // True once the final header block of a non-redirect response has arrived. Only then is
  // the destination file created; otherwise it is absent after the call.
  bool gotResponse = false;
  long status = 0;       // HTTP status of the final response, 0 without one
  int curlCode = 0;      // CURLcode of the transfer (0 = complete)
  std::string reason;    // libcurl's words for a failure, empty on success
};

// Removes destPath, requests url with the fixed browser identity and writes the raw body to
// destPath (zero bytes dropped). Never throws.
FetchOutcome FetchUrlToFile(const std::string& url, const std::string& destPath,
                            const FetchLimits& limits = {});

// The engine's seam for fetching: the real one wraps FetchUrlToFile, tests serve fixtures.
class PageFetcher {
 public:
  virtual ~PageFetcher() = default;
  virtual FetchOutcome Fetch(const std::string& url, const std::string& destPath) = 0;
};

class CurlPageFetcher : public PageFetcher {
 public:
  explicit CurlPageFetcher(FetchLimits limits = {}) : limits_(std::move(limits)) {}
  FetchOutcome Fetch(const std::string& url, const std::string& destPath) override {
    return FetchUrlToFile(url, destPath, limits_);
  }

 private:
  FetchLimits limits_;
};

}  // namespace quelmo
