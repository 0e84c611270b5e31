// The worker's termination flag, and the pause after each fetch that a cancel cuts short.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quelmo {

class TerminationSignal {
 public:
  void Raise();
  bool Raised() const { return raised_.load(std::memory_order_acquire); }
  // Waits up to duration; returns early (true) once the signal is raised.
  bool WaitFor(std::chrono::milliseconds duration);

 private:
  std::atomic<bool> raised_{false};
  std::mutex mutex_;
  std::condition_variable raisedChanged_;
};

// The engine's seam for the pause after every fetch.
class Pause {
 public:
  virtual ~Pause() = default;
  virtual void Wait(std::chrono::milliseconds duration, TerminationSignal& signal) = 0;
};

// Sleeps the full time unless the run is cancelled first.
class InterruptiblePause : public Pause {
 public:
  void Wait(std::chrono::milliseconds duration, TerminationSignal& signal) override {
    signal.WaitFor(duration);
  }
};

}  // namespace quelmo
