// The program: one instance per user, one window.
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <exception>

#include "app/application_setup.h"
#include "app/frm_main.h"
#include "app/main_loop.h"
#include "common/page_fetcher.h"
#include "desktop/front_requests.h"
#include "desktop/qt_user_shell.h"
#include "desktop/session_end_signals.h"
#include "desktop/taskbar_button.h"
#include "harvest/pause.h"
#include "platform/file_places.h"
#include "platform/instance_lock.h"
#include "platform/os_version.h"

int main(int argc, char* argv[]) {
  using namespace quelmo;

  // A second start shows nothing and ends at once, once it has asked the running copy to
  // bring its window to the front.
  const InstanceLock instance(kInstanceName);
  const QString frontSocket = FrontRequestSocketPath();
  if (!instance.acquired()) {
    QCoreApplication asking(argc, argv);
    AskToComeToFront(frontSocket);
    return 1;
  }

  // Both before any thread: the blocked signals must be blocked in every thread, and libcurl's
  // global set-up is not thread-safe.
  SignalFd stopSignals = SessionEndSignals::Block();
  InitNetwork();
  QApplication app(argc, argv);
  InstallApplicationIdentity();
  InstallQtJapaneseTranslation(app);
  InstallUiFontSubstitutes();

  try {
    QtUserShell shell;
    CurlPageFetcher fetcher;
    InterruptiblePause pause;
    DesktopTaskbarButton taskbar;
    TFrmMain window({shell, fetcher, pause, taskbar},
                    {DecideFilePlaces(GatherPlaceFacts(QUELMO_INSTALL_BINDIR)),
                     SupportsTaskbarProgress(QueryOsVersion())});
    SessionEndSignals sessionEnd(stopSignals);
    FrontRequests frontRequests(frontSocket);
    QObject::connect(&frontRequests, &FrontRequests::requested, &window, &TFrmMain::BringToFront);
    return RunMainWindow(window, &sessionEnd);
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QString::fromUtf8(kApplicationTitle),
                          QString::fromLocal8Bit(e.what()));
  }
  return 0;
}
