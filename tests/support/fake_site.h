// A directory site in memory for runs of the worker: pages by address, every fetch written
// down, a fetch that can be held at one address until the test lets it go, and a site that
// cannot be reached. Safe to use from the test's thread while the worker fetches on its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/page_fetcher.h"

namespace quelmo::test {

class FakeSite : public PageFetcher {
 public:
  // What a fetch of an address without a page gets; /robots.txt without a page gets 404 either
  // way, as from a site that keeps no rules.
  enum class Unserved {
    // No response at all, and the page file keeps what it held: the worst a fetcher could do,
    // so a worker that reads the page file anyway is caught.
    kNoResponse,
    // Status 404 with an empty body, as the real site answers.
    kNotFound,
  };

  // Pages are served under base, e.g. "https://site.test".
  explicit FakeSite(std::string base, Unserved unserved = Unserved::kNoResponse);

  // The page at base + path, answered with status 200. Each fetch that gets a response first
  // removes the page file, as the real fetcher does; a page file that cannot be written then
  // is reported as the real fetcher reports it.
  void Serve(const std::string& path, std::string bytes);
  // How the next fetch of base + path ends instead (answers queue up, one per fetch); with an
  // answer (not kNoResponse or kStopped) the page file holds body.
  struct Answer {
    Answer(PageOutcome outcome = PageOutcome::kOk, long status = 200,
           std::optional<std::chrono::seconds> retryAfter = std::nullopt, std::string body = {})
        : outcome(outcome), status(status), retryAfter(retryAfter), body(std::move(body)) {}
    PageOutcome outcome;
    long status;
    std::optional<std::chrono::seconds> retryAfter;
    std::string body;
    bool timedOut = false;  // the fetch ran into one of the fetcher's time bounds
  };
  void AnswerOnce(const std::string& path, Answer answer);
  // From now on every fetch gets no response at all, as when the site cannot be reached.
  void SetUnreachable(bool unreachable);
  // The next fetch of url waits until Release (30 s at most, so a failed test cannot hang).
  // kUntilReleaseOrStop ends the wait when the run is stopped too, as the real fetcher does;
  // kUntilRelease stands for a fetcher that finishes its page whatever happens.
  enum class Hold { kUntilRelease, kUntilReleaseOrStop };
  void HoldAt(const std::string& url, Hold hold = Hold::kUntilRelease);
  bool Holding() const;
  // True while a held fetch waits and its run has been stopped.
  bool HoldingStopped() const;
  void Release();     // lets a held fetch go on; a hold set for a later fetch stays
  void ReleaseAll();  // and drops that hold too

  // Every address fetched so far, in order.
  std::vector<std::string> Visits() const;
  void ClearVisits();

  FetchOutcome Fetch(const std::string& url, const std::string& destPath,
                     StopSignal& stop) override;
  // The way to the site the host chose last; the pages are served the same either way.
  void UseProxy(const ProxyChoice& proxy) override;
  ProxyChoice Proxy() const;

  // Called on the fetching thread with each address, before it is answered. Set it before the
  // run starts.
  std::function<void(const std::string& url)> onFetch;

 private:
  const std::string base_;
  const Unserved unserved_;
  mutable std::mutex mutex_;
  std::condition_variable holdChanged_;
  std::map<std::string, std::string> pages_;
  std::map<std::string, std::deque<Answer>> answers_;
  std::vector<std::string> visits_;
  std::string holdUrl_;
  Hold hold_ = Hold::kUntilRelease;
  bool holding_ = false;
  const StopSignal* heldStop_ = nullptr;  // the held fetch's, while it waits
  bool unreachable_ = false;
  ProxyChoice proxy_;
};

}  // namespace quelmo::test
