// SIGTERM, SIGINT, SIGHUP and SIGQUIT (the session ending, Ctrl-C in the terminal, the terminal
// gone, Ctrl-\ in it) turned into a Qt signal in the event loop, so the window can close as the
// user would close it instead of dying unsaved.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include "platform/signal_fd.h"

namespace quelmo {

class SessionEndSignals : public QObject {
  Q_OBJECT

 public:
  // Blocks the four signals for the calling thread and every thread started after it: call it in
  // main before any other thread exists (the application object starts some). Throws
  // std::system_error on failure.
  static SignalFd Block();

  // Reports the signals blocked by Block, which must outlive this object.
  explicit SessionEndSignals(SignalFd& blocked, QObject* parent = nullptr);

 signals:
  void received(int signal);

 private:
  SignalFd& signals_;
  QSocketNotifier notifier_;
};

}  // namespace quelmo
