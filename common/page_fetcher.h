// One blocking GET of a page into a local file, and the outcome as a value.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace quelmo {

// Sets up libcurl for the whole process. Call once in main before any thread starts; later
// calls do nothing. FetchUrlToFile calls it too, as a fallback for single-threaded hosts.
void InitNetwork();

// Bounds on one fetch. Tests pass shorter ones.
struct FetchLimits {
  long connectTimeoutMs = 30'000;  // libcurl's own default is 300 s
  long stallTimeSeconds = 60;      // a transfer that receives nothing this long is cut off
  long maxRedirects = 10;
  std::size_t maxBodyBytes = 32u << 20;  // a longer body is cut off at this size
  // A CA bundle that replaces the system's roots, for test servers only; empty = the
  // system's roots. Certificates and host names are verified either way.
  std::string caInfo;
};

struct FetchOutcome {
  // True once the final header block of a non-redirect response has arrived. Only then is
  // the destination file created; otherwise it is absent after the call.
  bool gotResponse = false;
  long status = 0;     // HTTP status of the final response, 0 without one
  int curlCode = 0;    // CURLcode of the transfer (0 = complete)
  std::string reason;  // what went wrong, empty on success

  // The destination file could not be removed, created or written: a local failure, not the
  // site's (curlCode is then CURLE_WRITE_ERROR, and only then). reason holds the system's words.
  bool PageFileFailed() const;
};

// Removes destPath, requests url with the fixed browser identity and writes the raw body to
// destPath, leaving out every zero byte. Never throws.
//
// After a response the file holds the body as far as it arrived (an error status's body too);
// curlCode tells a whole body (CURLE_OK) from one cut short: a stall ends it with
// CURLE_ABORTED_BY_CALLBACK, a closed connection with CURLE_PARTIAL_FILE, the size cap with
// CURLE_FILESIZE_EXCEEDED. When the file cannot be created or written, gotResponse stays
// true and PageFileFailed() holds; what was written so far stays. When an old destPath
// cannot be removed, nothing is requested, gotResponse is false and PageFileFailed() holds.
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
