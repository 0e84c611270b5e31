// Fetching a page into a local file, one at a time, over one session kept for a whole run.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/page_outcome.h"
#include "common/proxy_choice.h"
#include "common/stop_signal.h"

namespace quelmo {

// Who the fetcher says it is: a desktop browser. Its product token ("Mozilla") picks the rules
// of a site's robots.txt that apply to us.
inline constexpr std::string_view kFetcherUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:109.0) Gecko/20100101 Firefox/110.0";

// Sets up libcurl for the whole process. Call once in main before any thread starts; later
// calls do nothing. The fetcher calls it too, as a fallback for single-threaded hosts.
void InitNetwork();

// Bounds on one fetch. Tests pass shorter ones.
struct FetchLimits {
  std::chrono::milliseconds connectTimeout{30'000};  // libcurl's own default is 300 s
  std::chrono::milliseconds stallTime{60'000};       // a fetch that receives nothing this long ends
  // A page must keep coming and end: at least minBodyBytesPerWindow of its body in every
  // bodyWindow, and all of it within wholeWithin. Header lines and interim answers are not
  // the page, so a server that trickles those is ended too.
  std::size_t minBodyBytesPerWindow = 1024;
  std::chrono::milliseconds bodyWindow{30'000};
  std::chrono::milliseconds wholeWithin{120'000};
  long maxRedirects = 10;
  std::size_t maxBodyBytes = 32u << 20;  // a longer body is cut off at this size
  // A CA bundle that replaces the system's roots, for test servers only; empty = the
  // system's roots. Certificates and host names are verified either way.
  std::string caInfo;
};

struct FetchOutcome {
  PageOutcome outcome = PageOutcome::kNoResponse;
  long status = 0;     // HTTP status of the last answer, 0 without one
  std::string reason;  // what went wrong, empty on success
  // The destination file could not be removed, created or written: a local failure, not the
  // site's. reason then holds the system's words.
  bool pageFileFailed = false;
  std::size_t bodyBytes = 0;  // body bytes received, zero bytes included
  std::chrono::milliseconds elapsed{0};
  std::optional<std::chrono::seconds> retryAfter;  // from the answer's Retry-After
  // The fetch was ended by one of the time bounds above: it already cost a long wait.
  bool timedOut = false;

  bool Ok() const { return outcome == PageOutcome::kOk && !pageFileFailed; }
};

// The engine's seam for fetching: the real one talks to the site, tests serve fixtures.
//
// Fetch removes destPath, requests url and writes the raw body to destPath, leaving out every
// zero byte; the file is created only once the final answer starts, so a fetch without an
// answer leaves none. Redirects are followed only while they stay on the site (the same host,
// with or without "www.", and port; the same scheme or http to https); one that leaves it
// ends the fetch as kRefused with the redirect's status. Raising stop ends a fetch at once,
// wherever it is, as kStopped. Never throws.
class PageFetcher {
 public:
  virtual ~PageFetcher() = default;
  virtual FetchOutcome Fetch(const std::string& url, const std::string& destPath,
                             StopSignal& stop) = 0;
  // How the fetches that follow reach the site; direct until told otherwise. Not during a
  // fetch. A fetcher that serves pages without the network has nothing to route.
  virtual void UseProxy(const ProxyChoice& /*proxy*/) {}
};

// The real fetcher: the fixed browser identity, HTTP/1.1, no cookies, no cache, and a direct
// connection unless a proxy is chosen.
// Connections and TLS sessions are kept from one fetch to the next, so a keep-alive site sees
// one connection for a whole run. One fetch at a time, from any one thread.
class CurlPageFetcher : public PageFetcher {
 public:
  explicit CurlPageFetcher(FetchLimits limits = {});
  ~CurlPageFetcher() override;
  CurlPageFetcher(const CurlPageFetcher&) = delete;
  CurlPageFetcher& operator=(const CurlPageFetcher&) = delete;

  FetchOutcome Fetch(const std::string& url, const std::string& destPath,
                     StopSignal& stop) override;
  void UseProxy(const ProxyChoice& proxy) override { proxy_ = proxy; }

 private:
  struct Session;
  FetchLimits limits_;
  ProxyChoice proxy_;
  std::unique_ptr<Session> session_;
};

}  // namespace quelmo
