/*
 * Turns the four blocked session-ending signals into a descriptor that a socket notifier watches
 * in the event loop, emitting received for each signal taken from it.
 */
#include "desktop/session_end_signals.h"

#include <csignal>

namespace quelmo {

SignalFd SessionEndSignals::Block() { return SignalFd({SIGTERM, SIGINT, SIGHUP, SIGQUIT}); }

SessionEndSignals::SessionEndSignals(SignalFd& blocked, QObject* parent)
    : QObject(parent), signals_(blocked), notifier_(blocked.fd(), QSocketNotifier::Read) {
  // Takes signals until none is left, emitting received once per signal.
  connect(&notifier_, &QSocketNotifier::activated, this, [this] {
    while (const std::optional<int> signal = signals_.Take()) emit received(*signal);
  });
}

}  // namespace quelmo
