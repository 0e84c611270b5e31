/*
 * Runs a watcher thread that polls the signal descriptor and an eventfd together: each signal
 * taken records the first signal number and calls the stored callback, while a write to the
 * eventfd from Stop makes the loop return so Stop can join the thread.
 */
#include "cli/stop_signal_watcher.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <system_error>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quelmo {

StopSignalWatcher::StopSignalWatcher() : signals_({SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
  quitFd_ = eventfd(0, EFD_CLOEXEC);
  if (quitFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

void StopSignalWatcher::Stop() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    // An eventfd write of 8 bytes cannot be short; it only fails on overflow, not reachable.
    [[maybe_unused]] const ssize_t written = write(quitFd_, &one, sizeof one);
    thread_.join();
  }
  if (quitFd_ >= 0) close(quitFd_);
  quitFd_ = -1;
}

void StopSignalWatcher::Watch(std::function<void()> onStop) {
  onStop_ = std::move(onStop);
  thread_ = std::thread([this] { Run(); });
}

void StopSignalWatcher::Run() {
  pollfd fds[2] = {{signals_.fd(), POLLIN, 0}, {quitFd_, POLLIN, 0}};
  while (true) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Any event on the eventfd ends the thread, including an error event, and it is checked before
    // the signal so Stop wins even when both are ready.
    if (fds[1].revents != 0) return;
    if (fds[0].revents & POLLIN) {
      if (const std::optional<int> signal = signals_.Take()) {
        int expected = 0;
        // The exchange succeeds only while received_ is still 0, so SIGTERM followed by SIGINT
        // keeps SIGTERM.
        received_.compare_exchange_strong(expected, *signal);
        onStop_();
      }
    }
  }
}

}  // namespace quelmo
