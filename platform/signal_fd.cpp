/*
 * Blocks the chosen signals and reads them from a non-blocking signalfd, one siginfo record for
 * each Take.
 */
#include "platform/signal_fd.h"

#include <cerrno>
#include <csignal>
#include <system_error>

#include <sys/signalfd.h>
#include <unistd.h>

namespace quelmo {

SignalFd::SignalFd(std::initializer_list<int> numbers) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : numbers) sigaddset(&set, signal);
  // The signals are blocked before signalfd is made; otherwise they would still be delivered the
  // usual way instead of being queued for reading.
  if (const int rc = pthread_sigmask(SIG_BLOCK, &set, nullptr); rc != 0) {
    throw std::system_error(rc, std::generic_category(), "pthread_sigmask");
  }
  fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "signalfd");
}

SignalFd::~SignalFd() { close(fd_); }

std::optional<int> SignalFd::Take() {
  signalfd_siginfo info{};
  // When nothing is pending, the read fails with EAGAIN; that, or a short read, gives nullopt.
  if (read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return std::nullopt;
  return static_cast<int>(info.ssi_signo);
}

}  // namespace quelmo
