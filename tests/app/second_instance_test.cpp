// The real program: while one copy runs, a second start asks it to bring its window to the
// front, then ends with exit code 1 and shows nothing.
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "app/application_setup.h"
#include "desktop/front_requests.h"
#include "platform/instance_lock.h"
#include "tests/app/window_rig.h"

namespace quelmo::test {
namespace {

// True once the process holds a whole-file lock (the single-instance lock) per /proc/locks.
bool HoldsFileLock(qint64 pid) {
  QFile locks(QStringLiteral("/proc/locks"));
  if (!locks.open(QIODevice::ReadOnly)) return false;
  const QByteArray owner = " " + QByteArray::number(pid) + " ";
  for (const QByteArray& line : locks.readAll().split('\n')) {
    if (line.contains("FLOCK") && line.contains(owner)) return true;
  }
  return false;
}

}  // namespace

class SecondInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InstallUiFontSubstitutes();
    QVERIFY(runtimeDir_.isValid());
    // A lock of our own, apart from a copy the user may be running; the copies started here
    // and this test's own lock and socket all meet in it.
    qputenv("XDG_RUNTIME_DIR", runtimeDir_.path().toLocal8Bit());
    environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_.path());
  }

  // The test stands in for the running copy: it holds the lock and listens.
  void secondStart_asksTheRunningCopyThenExitsWithOne() {
    const InstanceLock lock(kInstanceName);
    QVERIFY(lock.acquired());
    FrontRequests requests(FrontRequestSocketPath());
    QVERIFY(requests.listening());
    QSignalSpy asked(&requests, &FrontRequests::requested);

    QProcess second;
    StartProgram(second);
    // The test's event loop must run to answer it.
    QVERIFY(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20'000));
    ExpectSilentRefusal(second);
    QCOMPARE(asked.count(), 1);
  }

  void realProgram_answersASecondStart() {
    QProcess first;
    StartProgram(first);
    QVERIFY(QTest::qWaitFor([&] { return HoldsFileLock(first.processId()); }, 20'000));

    QProcess second;
    StartProgram(second);
    QVERIFY(second.waitForFinished(20'000));
    ExpectSilentRefusal(second);
    QCOMPARE(first.state(), QProcess::Running);
    // The running copy answers once its window has been brought forward (the socket may
    // follow the lock by a moment).
    QVERIFY(QTest::qWaitFor([] { return AskToComeToFront(FrontRequestSocketPath()); }, 20'000));

    first.kill();
    QVERIFY(first.waitForFinished(20'000));
  }

  // Minimised behind another window: back and active.
  void bringToFront_restoresAndActivatesTheWindow() {
    WindowRig rig;
    rig.Open();
    QWidget other;
    other.show();
    other.activateWindow();
    rig.window().showMinimized();
    QTRY_VERIFY(other.isActiveWindow());

    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
      QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
    }
    rig.window().BringToFront();
    QTRY_VERIFY(rig.window().isActiveWindow());
    QVERIFY(!rig.window().isMinimized());
  }

 private:
  void StartProgram(QProcess& process) {
    process.setProcessEnvironment(environment_);
    process.start(QStringLiteral(QUELMO_BINARY), {});
    QVERIFY(process.waitForStarted());
  }

  static void ExpectSilentRefusal(QProcess& second) {
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(second.readAllStandardError(), QByteArray());
  }

  QTemporaryDir runtimeDir_;
  QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
};

}  // namespace quelmo::test

QTEST_MAIN(quelmo::test::SecondInstanceTest)
#include "second_instance_test.moc"
