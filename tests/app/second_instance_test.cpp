// The real program: while one copy runs, a second start ends at once with exit code 1 and
// shows nothing.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
  void secondStart_exitsWithOneWhileTheFirstRuns() {
    QTemporaryDir runtimeDir;  // a lock of our own, apart from a copy the user may be running
    QVERIFY(runtimeDir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(QUELMO_BINARY), {});
    QVERIFY(first.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return HoldsFileLock(first.processId()); }, 20'000));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(QUELMO_BINARY), {});
    QVERIFY(second.waitForFinished(20'000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(second.readAllStandardError(), QByteArray());
    QCOMPARE(first.state(), QProcess::Running);

    first.kill();
    QVERIFY(first.waitForFinished(20'000));
  }
};

}  // namespace quelmo::test

QTEST_GUILESS_MAIN(quelmo::test::SecondInstanceTest)
#include "second_instance_test.moc"
