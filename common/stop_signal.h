// A run's stop request: raised once from any thread, seen by polling between steps, by waits
// that it cuts short, and by a blocking call that registers how to wake itself up.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace quelmo {

class StopSignal {
 public:
  void Raise();
  bool Raised() const { return raised_.load(std::memory_order_acquire); }
  // Waits up to duration; returns early (true) once the signal is raised.
  bool WaitFor(std::chrono::milliseconds duration);

  // While a blocking call is under way it keeps a WakeUp: Raise calls its function, so the call
  // returns at once instead of at its next time-out. The function runs on the raising thread.
  class WakeUp {
   public:
    WakeUp(StopSignal& signal, std::function<void()> wake);
    ~WakeUp();
    WakeUp(const WakeUp&) = delete;
    WakeUp& operator=(const WakeUp&) = delete;

   private:
    StopSignal& signal_;
  };

 private:
  std::atomic<bool> raised_{false};
  std::mutex mutex_;
  std::condition_variable raisedChanged_;
  std::function<void()> wake_;  // guarded by mutex_
};

}  // namespace quelmo
