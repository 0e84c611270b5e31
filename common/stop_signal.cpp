#include "common/stop_signal.h"

#include <utility>

namespace quelmo {

void StopSignal::Raise() {
  {
    std::lock_guard lock(mutex_);
    raised_.store(true, std::memory_order_release);
    // Under the lock: the blocking call cannot end and drop its wake-up in between.
    if (wake_) wake_();
  }
  raisedChanged_.notify_all();
}

bool StopSignal::WaitFor(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  return raisedChanged_.wait_for(lock, duration, [this] { return Raised(); });
}

StopSignal::WakeUp::WakeUp(StopSignal& signal, std::function<void()> wake) : signal_(signal) {
  std::lock_guard lock(signal_.mutex_);
  signal_.wake_ = std::move(wake);
}

StopSignal::WakeUp::~WakeUp() {
  std::lock_guard lock(signal_.mutex_);
  signal_.wake_ = nullptr;
}

}  // namespace quelmo
