/*
 * Implements the in-memory PageFetcher used by the worker tests. Every setter and query takes
 * mutex_, so the test thread can steer the site while the worker fetches. Fetch records the visit
 * and may wait on holdChanged_ at the held address. It then picks a queued answer, a served page,
 * no response or 404, and writes the body to the page file outside the lock.
 */
#include "tests/support/fake_site.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <utility>

#include <unistd.h>

namespace quelmo::test {

FakeSite::FakeSite(std::string base, Unserved unserved)
    : base_(std::move(base)), unserved_(unserved) {}

void FakeSite::Serve(const std::string& path, std::string bytes) {
  const std::lock_guard lock(mutex_);
  // Pages are keyed by full address so Fetch can match the url as given; serving a path twice
  // keeps the later bytes.
  pages_[base_ + path] = std::move(bytes);
}

void FakeSite::SetUnreachable(bool unreachable) {
  const std::lock_guard lock(mutex_);
  unreachable_ = unreachable;
}

void FakeSite::HoldAt(const std::string& url, Hold hold) {
  const std::lock_guard lock(mutex_);
  holdUrl_ = url;
  hold_ = hold;
}

bool FakeSite::Holding() const {
  const std::lock_guard lock(mutex_);
  return holding_;
}

bool FakeSite::HoldingStopped() const {
  const std::lock_guard lock(mutex_);
  // heldStop_ is set only while a fetch waits, so this is false before the hold is reached and
  // again once it ends.
  return holding_ && heldStop_ && heldStop_->Raised();
}

void FakeSite::Release() {
  const std::lock_guard lock(mutex_);
  // Only the current wait ends here; holdUrl_ was cleared when that wait began, so a hold set
  // afterwards with HoldAt stays armed.
  holding_ = false;
  holdChanged_.notify_all();
}

void FakeSite::ReleaseAll() {
  const std::lock_guard lock(mutex_);
  holdUrl_.clear();
  holding_ = false;
  holdChanged_.notify_all();
}

std::vector<std::string> FakeSite::Visits() const {
  const std::lock_guard lock(mutex_);
  return visits_;
}

void FakeSite::ClearVisits() {
  const std::lock_guard lock(mutex_);
  visits_.clear();
}

void FakeSite::AnswerOnce(const std::string& path, Answer answer) {
  const std::lock_guard lock(mutex_);
  // Answers for one address queue up in order, each fetch takes the front one, and they come ahead
  // of any served page.
  answers_[base_ + path].push_back(std::move(answer));
}

void FakeSite::UseProxy(const ProxyChoice& proxy) {
  const std::lock_guard lock(mutex_);
  proxy_ = proxy;
}

ProxyChoice FakeSite::Proxy() const {
  const std::lock_guard lock(mutex_);
  return proxy_;
}

FetchOutcome FakeSite::Fetch(const std::string& url, const std::string& destPath,
                             StopSignal& stop) {
  {
    const std::lock_guard lock(mutex_);
    visits_.push_back(url);
  }
  // onFetch runs without the lock held, so it can call back into the site without blocking itself.
  if (onFetch) onFetch(url);

  // Before the lock: a stop's wake-up takes it, and the wake-up goes only after it is let go.
  const StopSignal::WakeUp wakeUp(stop, [this] {
    const std::lock_guard lock(mutex_);
    holdChanged_.notify_all();
  });
  std::unique_lock lock(mutex_);
  FetchOutcome outcome;
  // The hold fires once: clearing holdUrl_ lets the next fetch of the same address pass straight
  // through.
  if (!holdUrl_.empty() && url == holdUrl_) {
    holdUrl_.clear();
    holding_ = true;
    heldStop_ = &stop;
    const bool stopEnds = hold_ == Hold::kUntilReleaseOrStop;
    // The wait ends when Release clears holding_ or, with kUntilReleaseOrStop, when the stop is
    // raised; after 30 s it returns anyway, and the fetch then goes on as if released.
    holdChanged_.wait_for(lock, std::chrono::seconds(30),
                          [&] { return !holding_ || (stopEnds && stop.Raised()); });
    // This counts as stopped only if the hold was still in place; a Release that came first lets
    // the fetch go on even when the stop is raised as well.
    const bool stopped = holding_ && stopEnds && stop.Raised();
    holding_ = false;
    heldStop_ = nullptr;
    if (stopped) {
      outcome.outcome = PageOutcome::kStopped;
      return outcome;
    }
  }
  if (unreachable_) {
    ::unlink(destPath.c_str());
    outcome.reason = "Couldn't connect to server";
    return outcome;
  }
  Answer answer;
  if (auto queued = answers_.find(url); queued != answers_.end() && !queued->second.empty()) {
    answer = std::move(queued->second.front());
    queued->second.pop_front();
  } else if (const auto page = pages_.find(url); page != pages_.end()) {
    answer.body = page->second;
  } else if (unserved_ == Unserved::kNoResponse && url != base_ + "/robots.txt") {
    // The page file keeps what it held: the worst a fetcher could do, so a worker that reads
    // it anyway is caught.
    return outcome;
  } else {
    answer = Answer(PageOutcome::kNotFound, 404);
  }
  // The lock is let go before any file work, so a slow write does not block the test thread.
  lock.unlock();

  outcome.outcome = answer.outcome;
  outcome.status = answer.status;
  outcome.retryAfter = answer.retryAfter;
  outcome.timedOut = answer.timedOut;
  // These two outcomes write no page file and leave any earlier one where it is.
  if (answer.outcome == PageOutcome::kNoResponse || answer.outcome == PageOutcome::kStopped) {
    return outcome;
  }
  ::unlink(destPath.c_str());  // a page file that stays is found out by the write below
  std::ofstream file(destPath, std::ios::binary);
  // A failure to open or to write sets pageFileFailed, and the reason comes from errno as it
  // stands after the failed stream operation.
  if (!file.is_open() || !(file << answer.body)) {
    outcome.pageFileFailed = true;
    outcome.reason = std::strerror(errno);  // the system's words
    return outcome;
  }
  // bodyBytes is set only on success, so an empty body writes an empty file and reports 0.
  outcome.bodyBytes = answer.body.size();
  return outcome;
}

}  // namespace quelmo::test
