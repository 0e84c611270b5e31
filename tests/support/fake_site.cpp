#include "tests/support/fake_site.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <utility>

#include <curl/curl.h>
#include <unistd.h>

namespace quelmo::test {

FakeSite::FakeSite(std::string base, Unserved unserved)
    : base_(std::move(base)), unserved_(unserved) {}

void FakeSite::Serve(const std::string& path, std::string bytes) {
  const std::lock_guard lock(mutex_);
  pages_[base_ + path] = std::move(bytes);
}

void FakeSite::SetUnreachable(bool unreachable) {
  const std::lock_guard lock(mutex_);
  unreachable_ = unreachable;
}

void FakeSite::HoldAt(const std::string& url) {
  const std::lock_guard lock(mutex_);
  holdUrl_ = url;
}

bool FakeSite::Holding() const {
  const std::lock_guard lock(mutex_);
  return holding_;
}

void FakeSite::Release() {
  const std::lock_guard lock(mutex_);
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

FetchOutcome FakeSite::Fetch(const std::string& url, const std::string& destPath) {
  {
    const std::lock_guard lock(mutex_);
    visits_.push_back(url);
  }
  if (onFetch) onFetch(url);

  std::unique_lock lock(mutex_);
  if (!holdUrl_.empty() && url == holdUrl_) {
    holdUrl_.clear();
    holding_ = true;
    holdChanged_.wait_for(lock, std::chrono::seconds(30), [this] { return !holding_; });
    holding_ = false;
  }
  if (unreachable_) {
    ::unlink(destPath.c_str());
    return {false, 0, CURLE_COULDNT_CONNECT, "Couldn't connect to server"};
  }
  const auto page = pages_.find(url);
  const bool served = page != pages_.end();
  if (!served && unserved_ == Unserved::kNoResponse) return {};
  const std::string body = served ? page->second : std::string();
  lock.unlock();

  const long status = served ? 200 : 404;
  ::unlink(destPath.c_str());  // a page file that stays is found out by the write below
  std::ofstream file(destPath, std::ios::binary);
  if (!file.is_open() || !(file << body)) {
    return {true, status, CURLE_WRITE_ERROR, std::strerror(errno)};  // the system's words
  }
  return {true, status, CURLE_OK, {}};
}

}  // namespace quelmo::test
