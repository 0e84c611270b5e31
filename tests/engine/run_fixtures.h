// What a whole run of the worker needs in the engine tests: the site's address, a host that
// records every step, the conditions a window would snapshot, and the site and pause doubles.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "harvest/catalog.h"
#include "harvest/harvest_host.h"
#include "harvest/my_thread.h"
#include "harvest/run_conditions.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "tests/support/fake_site.h"
#include "tests/support/no_pause.h"

namespace quelmo::test {

inline constexpr const char* kSite = "https://site.test";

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
