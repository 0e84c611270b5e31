// The harvest worker: one per run, on its own thread, created suspended and started by its
// host.
//
// Ownership: the host owns the worker and outlives it. Destroying the worker asks it to stop
// and joins its thread, so no thread outlives its worker. Two rules keep that from blocking:
// - never destroy the worker (nor call WaitFor) inside one of its steps, the end notice
//   included: the worker is waiting for that step to return. Destroy it afterwards (the next
//   turn of the host's event loop, or after WaitFor in a host without one);
// - a host that destroys a worker whose end notice has not yet come (the program is closing
//   during a run) must first make Synchronize stop waiting for its own thread, since that
//   thread will be busy joining.
#pragma once

#include <chrono>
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

// The pause after every fetch, so the site sees one request a second at most.
inline constexpr std::chrono::milliseconds kPauseAfterFetch{1000};

// Why the output file, or the page file that every fetch writes, could not be written (or,
// rarely, why the run failed unexpectedly); the run kept what it wrote and ended.
struct OutputFailure {
  std::string path;
  std::string reason;  // the system's words (strerror), UTF-8
};

class TMyThread {
 public:
  // The host, flags, fetcher and pause must outlive the worker.
  TMyThread(RunConditions conditions, HarvestHost& host, SharedRunFlags& flags,
            PageFetcher& fetcher, Pause& pause);
  ~TMyThread();  // asks the run to stop, then joins the thread if it was started
  TMyThread(const TMyThread&) = delete;
  TMyThread& operator=(const TMyThread&) = delete;

  void Start();      // runs Execute on a new thread; a second call does nothing
  void Terminate();  // any thread: the run stops at its next check; a pause ends at once
  bool Terminated() const { return termination_.Raised(); }
  void WaitFor();  // joins; the end notice must not be waiting on the caller's thread

  // Set before the end notice when the output file or the page file could not be created or
  // written. Read it in the end notice or after WaitFor.
  const std::optional<OutputFailure>& outputFailure() const { return outputFailure_; }

 private:
  void Execute();
  void RunHarvest();
  void VisitListing(size_t category, size_t prefecture);
  void WalkListing(const std::string& address);
  void ExtractShopDetail(const std::string& path);

  void InitProgress();
  void StepProgress();
  void UpdateStatus();
  void NotifyFinished();

  // Fetches url into the page file, pauses, and reads the page back; a fetch that got no
  // response reads as an empty page.
  std::vector<std::string> FetchPage(const std::string& url);
  bool WriteCsvLine(const std::string& line);  // false (and the run stops) when it fails
  bool StopRequested() const { return Terminated() || outputFailure_.has_value(); }
  bool SiteUnreachable() const;

  RunConditions conditions_;
  HarvestHost& host_;
  SharedRunFlags& flags_;
  PageFetcher& fetcher_;
  Pause& pause_;
  TerminationSignal termination_;
  RunState state_;
  std::optional<OutputFailure> outputFailure_;
  int fetchesMade_ = 0;
  int responsesGot_ = 0;
  std::thread thread_;
  bool started_ = false;
};

}  // namespace quelmo
