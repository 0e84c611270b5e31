// The pause after each fetch, for tests: the run goes on at once, and the pauses are counted.
#pragma once

#include <atomic>
#include <chrono>

#include "harvest/termination.h"

namespace quelmo::test {

class NoPause : public Pause {
 public:
  void Wait(std::chrono::milliseconds, TerminationSignal&) override { ++waits; }
  std::atomic<int> waits{0};
};

}  // namespace quelmo::test
