// The harvest worker: one per run, on its own thread, created suspended and started by its
// host. The host owns it and must destroy it (which joins the thread) only after the end
// notice has returned.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/page_fetcher.h"
#include "harvest/harvest_host.h"
#include "harvest/run_conditions.h"
#include "harvest/run_state.h"
#include "harvest/termination.h"

namespace quelmo {

// Why the output file could not be written; the run wrote what it could and ended.
struct OutputFailure {
  std::string path;
  std::string reason;  // the system's words (strerror), UTF-8
};

class TMyThread {
 public:
  TMyThread(RunConditions conditions, HarvestHost& host, SharedRunFlags& flags,
            PageFetcher& fetcher, Pause& pause);
  ~TMyThread();  // joins the thread if it was started
  TMyThread(const TMyThread&) = delete;
  TMyThread& operator=(const TMyThread&) = delete;

  void Start();
  void Terminate();
  bool Terminated() const { return termination_.Raised(); }
  void WaitFor();  // joins; the end notice must not be waiting on the caller's thread

  // Set before the end notice when the output file could not be created or written.
  const std::optional<OutputFailure>& outputFailure() const { return outputFailure_; }

 private:
  void Execute();
  void RunHarvest();
  void WalkListing(const std::string& address);
  void ExtractShopDetail(const std::string& path);

  void InitProgress();
  void StepProgress();
  void UpdateStatus();
  void NotifyFinished();

  RunConditions conditions_;
  HarvestHost& host_;
  SharedRunFlags& flags_;
  PageFetcher& fetcher_;
  Pause& pause_;
  TerminationSignal termination_;
  RunState state_;
  std::optional<OutputFailure> outputFailure_;
  std::thread thread_;
};

}  // namespace quelmo
