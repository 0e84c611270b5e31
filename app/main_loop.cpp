#include "app/main_loop.h"

#include <QApplication>

#include "app/frm_main.h"
#include "desktop/session_end_signals.h"

namespace quelmo {

int RunMainWindow(TFrmMain& window, SessionEndSignals* stopSignals) {
  // Queued: the reaction that asked (the end notice, a box's answer) runs to its end first.
  QObject::connect(&window, &TFrmMain::applicationEndRequested, qApp, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  if (stopSignals != nullptr) {
    QObject::connect(stopSignals, &SessionEndSignals::received, &window,
                     [&window] { window.CloseOnSignal(); });
  }
  window.show();
  return QApplication::exec();
}

}  // namespace quelmo
