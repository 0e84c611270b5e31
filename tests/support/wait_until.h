// Waiting in a test for what another thread or process does: the condition is polled, and the
// wait gives up at a deadline so that a failing test ends instead of hanging.
#pragma once

#include <chrono>
#include <thread>

namespace quelmo::test {

// True once condition() holds; false when it still does not after limit.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::steady_clock::duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace quelmo::test
