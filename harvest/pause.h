// The engine's seam for the pause after each fetch and before a page is asked again.
#pragma once

#include <chrono>

#include "common/stop_signal.h"

namespace quelmo {

class Pause {
 public:
  virtual ~Pause() = default;
  virtual void Wait(std::chrono::milliseconds duration, StopSignal& stop) = 0;
};

// Sleeps the full time unless the run is stopped first.
class InterruptiblePause : public Pause {
 public:
  void Wait(std::chrono::milliseconds duration, StopSignal& stop) override {
    stop.WaitFor(duration);
  }
};

}  // namespace quelmo
