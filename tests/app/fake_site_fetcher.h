// A directory site in memory for the window's tests: pages by address, a fetch that can be
// held at one address until the test lets it go, and a site that answers nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/page_fetcher.h"
#include "harvest/termination.h"

namespace quelmo::test {

class FakeSiteFetcher : public PageFetcher {
 public:
  // A page answered with status 200; any other address is answered 404 with an empty body.
  // A page file that cannot be written is reported as the real fetcher reports it.
  void Serve(const std::string& url, const std::string& body);
  // Every fetch gets no response at all, as when the site cannot be reached.
  void SetUnreachable(bool unreachable);
  // The next fetch of url waits until Release (30 s at most, so a failed test cannot hang).
  void HoldAt(const std::string& url);
  bool Holding() const;
  void Release();     // lets a held fetch go on; a hold set for a later fetch stays
  void ReleaseAll();  // and drops that hold too
  std::vector<std::string> Requested() const;

  FetchOutcome Fetch(const std::string& url, const std::string& destPath) override;

 private:
  mutable std::mutex mutex_;
  std::condition_variable holdChanged_;
  std::map<std::string, std::string> pages_;
  std::vector<std::string> requested_;
  std::string holdUrl_;
  bool holding_ = false;
  bool unreachable_ = false;
};

// The run goes on at once after each fetch.
class NoPause : public Pause {
 public:
  void Wait(std::chrono::milliseconds, TerminationSignal&) override {}
};

}  // namespace quelmo::test
