#include "tests/app/fake_site_fetcher.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <curl/curl.h>

namespace quelmo::test {

void FakeSiteFetcher::Serve(const std::string& url, const std::string& body) {
  const std::lock_guard lock(mutex_);
  pages_[url] = body;
}

void FakeSiteFetcher::SetUnreachable(bool unreachable) {
  const std::lock_guard lock(mutex_);
  unreachable_ = unreachable;
}

void FakeSiteFetcher::HoldAt(const std::string& url) {
  const std::lock_guard lock(mutex_);
  holdUrl_ = url;
}

bool FakeSiteFetcher::Holding() const {
  const std::lock_guard lock(mutex_);
  return holding_;
}

void FakeSiteFetcher::Release() {
  const std::lock_guard lock(mutex_);
  holding_ = false;
  holdChanged_.notify_all();
}

void FakeSiteFetcher::ReleaseAll() {
  const std::lock_guard lock(mutex_);
  holdUrl_.clear();
  holding_ = false;
  holdChanged_.notify_all();
}

std::vector<std::string> FakeSiteFetcher::Requested() const {
  const std::lock_guard lock(mutex_);
  return requested_;
}

FetchOutcome FakeSiteFetcher::Fetch(const std::string& url, const std::string& destPath) {
  std::unique_lock lock(mutex_);
  requested_.push_back(url);
  if (!holdUrl_.empty() && url == holdUrl_) {
    holdUrl_.clear();
    holding_ = true;
    holdChanged_.wait_for(lock, std::chrono::seconds(30), [this] { return !holding_; });
    holding_ = false;
  }
  std::remove(destPath.c_str());
  if (unreachable_) return {false, 0, 7, "Couldn't connect to server"};
  const auto page = pages_.find(url);
  const long status = page == pages_.end() ? 404L : 200L;
  std::ofstream file(destPath, std::ios::binary);
  if (!file.is_open() || !(file << (page == pages_.end() ? "" : page->second))) {
    return {true, status, CURLE_WRITE_ERROR, std::strerror(errno)};  // as the real fetcher
  }
  return {true, status, 0, {}};
}

}  // namespace quelmo::test
