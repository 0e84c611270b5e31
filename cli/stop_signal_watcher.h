// Turns SIGINT, SIGTERM, SIGHUP and SIGQUIT into a call on an ordinary thread, where it may do
// anything a signal handler may not (take locks, wake condition variables).
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "platform/signal_fd.h"

namespace quelmo {

class StopSignalWatcher {
 public:
  // Blocks SIGINT, SIGTERM, SIGHUP and SIGQUIT for the calling thread and every thread started
  // after it, so construct it in main before any other thread exists. Throws std::system_error on
  // failure.
  StopSignalWatcher();
  ~StopSignalWatcher() { Stop(); }
  StopSignalWatcher(const StopSignalWatcher&) = delete;
  StopSignalWatcher& operator=(const StopSignalWatcher&) = delete;

  // Calls onStop on the watching thread for every one of them from now on, including one that
  // arrived since construction.
  void Watch(std::function<void()> onStop);

  // Ends the watching thread; onStop is not called any more once this returns. The signals stay
  // blocked: one arriving later is never delivered, so it cannot kill the process.
  void Stop();

  // The first signal received, 0 when none.
  int ReceivedSignal() const { return received_.load(); }

 private:
  void Run();

  SignalFd signals_;
  int quitFd_ = -1;
  std::function<void()> onStop_;
  std::atomic<int> received_{0};
  std::thread thread_;
};

}  // namespace quelmo
