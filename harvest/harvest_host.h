// What a host (the window, the command-line tool, a test) gives the worker.
#pragma once

#include <functional>
#include <string>

#include "harvest/listing_progress.h"
#include "harvest/run_end.h"

namespace quelmo {

class HarvestHost {
 public:
  virtual ~HarvestHost() = default;

  // Runs step on the host's thread while the calling worker waits, and returns once it has
  // run. A host without a thread of its own simply calls step().
  virtual void Synchronize(const std::function<void()>& step) = 0;

  // The host's side of the four synchronized steps; always called from inside Synchronize.
  virtual void InitProgress(int totalSteps) = 0;  // position 0, range 0..totalSteps, step 1
  virtual void StepProgress() = 0;                // advance by one
  virtual void UpdateStatus(const ListingProgress& progress) = 0;
  // The end notice, exactly once a run, with everything the host learns of how it ended.
  virtual void NotifyFinished(const RunEnd& end) = 0;
};

}  // namespace quelmo
