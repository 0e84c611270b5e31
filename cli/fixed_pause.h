// The pause after each fetch, set from the command line in place of the engine's own length.
#pragma once

#include <chrono>

#include "harvest/termination.h"

namespace quelmo {

class FixedPause : public Pause {
 public:
  explicit FixedPause(std::chrono::milliseconds length) : length_(length) {}
  // Waits the configured length whatever the engine asks for; a cancel ends it at once.
  void Wait(std::chrono::milliseconds, TerminationSignal& signal) override {
    signal.WaitFor(length_);
  }

 private:
  std::chrono::milliseconds length_;
};

}  // namespace quelmo
