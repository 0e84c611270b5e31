#include "cli/stop_signal_watcher.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <system_error>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace quelmo {
namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

StopSignalWatcher::StopSignalWatcher() {
  const sigset_t set = StopSignals();
  if (const int rc = pthread_sigmask(SIG_BLOCK, &set, nullptr); rc != 0) {
    throw std::system_error(rc, std::generic_category(), "pthread_sigmask");
  }
  signalFd_ = signalfd(-1, &set, SFD_CLOEXEC);
  quitFd_ = eventfd(0, EFD_CLOEXEC);
  if (signalFd_ < 0 || quitFd_ < 0) {
    const int error = errno;
    if (signalFd_ >= 0) close(signalFd_);
    if (quitFd_ >= 0) close(quitFd_);
    throw std::system_error(error, std::generic_category(), "signalfd/eventfd");
  }
}

void StopSignalWatcher::Stop() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    // An eventfd write of 8 bytes cannot be short; it only fails on overflow, not reachable.
    [[maybe_unused]] const ssize_t written = write(quitFd_, &one, sizeof one);
    thread_.join();
  }
  if (signalFd_ >= 0) close(signalFd_);
  if (quitFd_ >= 0) close(quitFd_);
  signalFd_ = quitFd_ = -1;
}

void StopSignalWatcher::Watch(std::function<void()> onStop) {
  onStop_ = std::move(onStop);
  thread_ = std::thread([this] { Run(); });
}

void StopSignalWatcher::Run() {
  pollfd fds[2] = {{signalFd_, POLLIN, 0}, {quitFd_, POLLIN, 0}};
  while (true) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if (fds[0].revents & POLLIN) {
      signalfd_siginfo info{};
      if (read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        int expected = 0;
        received_.compare_exchange_strong(expected, static_cast<int>(info.ssi_signo));
        onStop_();
      }
    }
  }
}

}  // namespace quelmo
