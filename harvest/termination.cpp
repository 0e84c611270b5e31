/*
 * Raises the cancel flag and wakes every pause waiting on it.
 */
#include "harvest/termination.h"

namespace quelmo {

void TerminationSignal::Raise() {
  {
    // The flag is set under the mutex, so a waiter cannot miss the wake-up between checking the
    // flag and sleeping.
    std::lock_guard lock(mutex_);
    raised_.store(true, std::memory_order_release);
  }
  raisedChanged_.notify_all();
}

bool TerminationSignal::WaitFor(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  return raisedChanged_.wait_for(lock, duration, [this] { return Raised(); });
}

}  // namespace quelmo
