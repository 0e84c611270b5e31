// What a host (the window, the command-line tool, a test) gives the worker.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace quelmo {

class TMyThread;

// Fields of the host that the worker writes directly (atomics: two threads touch them).
struct SharedRunFlags {
  std::atomic<int> FRunning{0};
  std::atomic<int> FHarvestResult{0};  // 0 no row yet, 1 a row written, 9 site unreachable
};

class HarvestHost {
 public:
  virtual ~HarvestHost() = default;

  // Runs step on the host's thread while the calling worker waits, and returns once it has
  // run. A host without a thread of its own simply calls step().
  virtual void Synchronize(const std::function<void()>& step) = 0;

  // The host's side of the four synchronized steps; always called from inside Synchronize.
  virtual void InitProgress(int totalSteps) = 0;  // position 0, range 0..totalSteps, step 1
  virtual void StepProgress() = 0;                // advance by one
  virtual void UpdateStatus(const std::string& statusLine) = 0;  // code page 932
  virtual void NotifyFinished(TMyThread& sender) = 0;  // the end notice, exactly once a run
};

}  // namespace quelmo
