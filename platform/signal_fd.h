// Signals read as data from a file descriptor (signalfd), so that a program reacts to them on an
// ordinary thread or in its event loop, where it may do anything a signal handler may not.
#pragma once

#include <initializer_list>
#include <optional>

namespace quelmo {

class SignalFd {
 public:
  // Blocks the signals for the calling thread and every thread started after it, so construct it
  // in main before any other thread exists. Throws std::system_error on failure.
  explicit SignalFd(std::initializer_list<int> numbers);
  // The signals stay blocked: one arriving later is never delivered, so it cannot kill the
  // process on its way out.
  ~SignalFd();
  SignalFd(const SignalFd&) = delete;
  SignalFd& operator=(const SignalFd&) = delete;

  int fd() const { return fd_; }  // readable while a signal is pending; non-blocking
  // The next pending signal's number; nullopt when none is pending.
  std::optional<int> Take();

 private:
  int fd_ = -1;
};

}  // namespace quelmo
