// Test doubles for a run: a site served from memory, a host that records every step, and a
// pause that does not wait.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "common/page_fetcher.h"
#include "harvest/catalog.h"
#include "harvest/harvest_host.h"
#include "harvest/my_thread.h"
#include "harvest/run_conditions.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace quelmo::test {

inline constexpr const char* kSite = "https://site.test";

// Pages by address. An address without a page gets no response at all, and the page file
// keeps what it held (the worst a fetcher could do), so the worker must not read it.
class FakeSite : public PageFetcher {
 public:
  void Serve(const std::string& path, std::string bytes) { pages_[kSite + path] = bytes; }

  FetchOutcome Fetch(const std::string& url, const std::string& destPath) override {
    visits.push_back(url);
    if (onFetch) onFetch(url);
    const auto page = pages_.find(url);
    if (page == pages_.end()) return {};
    std::ofstream page_file(destPath, std::ios::binary | std::ios::trunc);
    // As the real fetcher reports a page file it cannot write: the system's words.
    if (!page_file) return {true, 200, CURLE_WRITE_ERROR, std::strerror(errno)};
    page_file << page->second;
    return {true, 200, 0, ""};
  }

  std::vector<std::string> visits;
  std::function<void(const std::string& url)> onFetch;  // runs on the worker thread

 private:
  std::map<std::string, std::string> pages_;
};

class NoPause : public Pause {
 public:
  void Wait(std::chrono::milliseconds, TerminationSignal&) override { ++waits; }
  int waits = 0;
};

// Runs every step at once on the worker thread and writes it down (status lines as UTF-8).
class RecordingHost : public HarvestHost {
 public:
  void Synchronize(const std::function<void()>& step) override { step(); }
  void InitProgress(int totalSteps) override {
    events.push_back("init " + std::to_string(totalSteps));
  }
  void StepProgress() override { events.push_back("step"); }
  void UpdateStatus(const std::string& statusLine) override {
    events.push_back(Cp932ToUtf8(statusLine));
  }
  void NotifyFinished(TMyThread& sender) override {
    events.push_back("finished");
    ++notices;
    if (onNotice) onNotice(sender);
  }

  std::vector<std::string> events;
  int notices = 0;
  std::function<void(TMyThread&)> onNotice;
};

// The conditions a window would snapshot: category and prefecture ticks by code (1-based).
inline RunConditions Conditions(std::vector<int> categories, std::vector<int> prefectures,
                                std::string outputPath, std::string tempFilePath) {
  RunConditions c;
  for (size_t i = 0; i < kCategories.size(); ++i) {
    c.categories[i].caption = Utf8ToCp932(kCategories[i].caption);
  }
  for (int code : categories) c.categories[code - 1].ticked = true;
  for (std::string_view name : kPrefectureNames) c.prefectures.push_back({Utf8ToCp932(name)});
  for (int code : prefectures) c.prefectures[code - 1].ticked = true;
  c.outputPath = std::move(outputPath);
  c.siteBase = kSite;
  c.tempFilePath = std::move(tempFilePath);
  return c;
}

}  // namespace quelmo::test
