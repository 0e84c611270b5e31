// The pause after each fetch, for tests: the run goes on at once, and every wait asked for is
// written down (read it once the run has ended).
#pragma once

#include <chrono>
#include <vector>

#include "harvest/pause.h"

namespace quelmo::test {

class NoPause : public Pause {
 public:
  void Wait(std::chrono::milliseconds duration, StopSignal&) override { waits.push_back(duration); }
  std::vector<std::chrono::milliseconds> waits;
};

}  // namespace quelmo::test
