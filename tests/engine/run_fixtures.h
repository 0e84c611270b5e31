// What a whole run of the worker needs in the engine tests: the site's address, a host that
// records every step, the conditions a window would snapshot, and the files, site and pause of
// a run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "harvest/fetch_report.h"
#include "harvest/harvest_host.h"
#include "harvest/my_thread.h"
#include "harvest/run_conditions.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "tests/support/fake_site.h"
#include "tests/support/no_pause.h"
#include "tests/support/temp_dir.h"

namespace quelmo::test {

inline constexpr const char* kSite = "https://site.test";
// Asked for before every other page of a run.
inline const std::string kRobotsTxt = std::string(kSite) + "/robots.txt";
// Tokyo's listing of the first category, and where that category's shop pages are.
inline constexpr const char* kTokyoListing = "/sekkotsu-seitai/list/reg_13/";
inline const std::string kShop = std::string(kSite) + "/sekkotsu-seitai/shop/";

// Runs every step at once on the worker thread and writes it down (status lines as UTF-8).
class RecordingHost : public HarvestHost {
 public:
  void Synchronize(const std::function<void()>& step) override { step(); }
  void InitProgress(int totalSteps) override {
    events.push_back("init " + std::to_string(totalSteps));
  }
  void StepProgress() override { events.push_back("step"); }
  void UpdateStatus(const ListingProgress& progress) override {
    events.push_back(Cp932ToUtf8(StatusLine(progress)));
    lastProgress = progress;
  }
  void NotifyFinished(const RunEnd& runEnd) override {
    events.push_back("finished");
    ++notices;
    end = runEnd;
    if (onNotice) onNotice(runEnd);
  }

  std::vector<std::string> events;
  ListingProgress lastProgress;
  int notices = 0;
  RunEnd end;  // as the end notice gave it
  std::function<void(const RunEnd&)> onNotice;
};

// Every page fetch, as the worker tells its report.
class RecordingReport : public FetchReport {
 public:
  void Record(const PageFetch& fetch) override { fetches.push_back(fetch); }
  std::vector<PageFetch> fetches;
};

// The conditions a window would snapshot: category and prefecture ticks by code (1-based).
inline RunConditions Conditions(std::vector<int> categories, std::vector<int> prefectures,
                                std::string outputPath, std::string tempFilePath) {
  RunConditions c = CatalogConditions();
  for (int code : categories) c.categories[code - 1].ticked = true;
  for (int code : prefectures) c.prefectures[code - 1].ticked = true;
  c.outputPath = std::move(outputPath);
  c.siteBase = kSite;
  c.tempFilePath = std::move(tempFilePath);
  return c;
}

// Runs a worker of these conditions from start to end notice.
inline void RunToTheEnd(RunConditions conditions, HarvestHost& host, PageFetcher& site,
                        Pause& pause, FetchReport* report = nullptr) {
  TMyThread worker(std::move(conditions), host, site, pause, report);
  worker.Start();
  worker.WaitFor();
}

// What a run uses besides its host and worker: the output and page files in a temporary folder,
// the site and a pause that does not wait. A fixture adds its own host.
struct RunParts {
  TempDir dir;
  const std::string output = dir.File("out.csv");
  const std::string temp = dir.File("tmp.dat");
  FakeSite site{kSite};
  NoPause pause;
};

}  // namespace quelmo::test
