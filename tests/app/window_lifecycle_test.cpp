// The window's way out and its faults: the real quit path through the application's event loop,
// the stop signals of a session that ends, an exception inside a reaction, a worker that cannot
// start.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <stdexcept>

#include <pthread.h>

#include "app/application_setup.h"
#include "app/main_loop.h"
#include "desktop/session_end_signals.h"
#include "tests/app/window_rig.h"

namespace quelmo::test {
namespace {

const MessageRequest kClearQuestion{
    QStringLiteral("設定した条件を初期化します。\nよろしいですか？"), QStringLiteral("変更確認"),
    MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::Yes};

MessageRequest Fault(const QString& text) {
  return {text, QString::fromUtf8(kApplicationTitle), MessageButtons::Ok, MessageIcon::Critical,
          MessageAnswer::Ok};
}

// New threads get a stack no system can give while this lives, so none can start.
class NoNewThreads {
 public:
  NoNewThreads() {
    pthread_getattr_default_np(&saved_);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, SIZE_MAX / 2);
    pthread_setattr_default_np(&huge);
    pthread_attr_destroy(&huge);
  }
  ~NoNewThreads() {
    pthread_setattr_default_np(&saved_);
    pthread_attr_destroy(&saved_);
  }

 private:
  pthread_attr_t saved_;
};

}  // namespace

class WindowLifecycleTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InstallUiFontSubstitutes(); }

  // Close confirmed during a run: the worker stops, its end notice saves the settings and the
  // application quits, closing the window on its way out without saving a second time (the
  // unwritable settings file shows how often).
  void closeConfirmedDuringRun_quitsTheApplicationAndSavesOnce() {
    WindowRig rig;
    QVERIFY(QDir().mkpath(rig.path(QStringLiteral("qlm.ini"))));
    rig.Open();
    rig.chooseTokyoListing();
    QVERIFY(rig.startHeldAt(ShopUrl(102)));
    QTimer::singleShot(0, &rig.window(), [&rig] {
      rig.shell.QueueAnswer(MessageAnswer::Yes);
      rig.window().close();
      rig.site.Release();
    });
    QCOMPARE(RunMainWindow(rig.window(), nullptr), 0);
    QCOMPARE(rig.shell.messages(),
             Messages({kCloseQuestion, Fault(rig.path("qlm.ini") + " に書き込めません")}));
    QVERIFY(!rig.window().isVisible());
  }

  // SIGTERM during a run ends the program as a confirmed close does, without a question: the
  // rows written stay, the settings are saved, the exit code is 0.
  void stopSignalDuringRun_endsLikeAConfirmedClose() {
    SignalFd blocked = SessionEndSignals::Block();
    SessionEndSignals stopSignals(blocked);
    WindowRig rig;
    rig.Open();
    ServeTwoShopListing(rig.site, 1, 27, 201);  // 大阪府, never reached
    rig.chooseTokyoListing();
    rig.toggleRow(26);
    QVERIFY(rig.startHeldAt(ShopUrl(102)));
    // Released once the window has seen the signal: the stop is then already requested.
    connect(
        &stopSignals, &SessionEndSignals::received, &rig.window(), [&rig] { rig.site.Release(); },
        Qt::QueuedConnection);
    QTimer::singleShot(0, &rig.window(), [] { pthread_kill(pthread_self(), SIGTERM); });
    QCOMPARE(RunMainWindow(rig.window(), &stopSignals), 0);
    QVERIFY(rig.shell.messages().empty());
    QCOMPARE(rig.shell.count(ShellCall::Kind::CloseDialogs), 1);
    QVERIFY(rig.readFile(rig.path("qlm.ini")).find("Category1=1") != std::string::npos);
    QVERIFY(LineCount(rig.readFile(rig.path("out.csv"))) >= 2);  // the header and shop 101
    const std::vector<std::string> requested = rig.site.Visits();
    QVERIFY(std::find(requested.begin(), requested.end(), ListingUrl(1, 27)) == requested.end());
    QVERIFY(!rig.window().isVisible());
  }

  // The real program, idle, ends with exit code 0 on each of the four signals.
  void stopSignals_endTheProgramWithExitCodeZero_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGQUIT") << SIGQUIT;
  }

  void stopSignals_endTheProgramWithExitCodeZero() {
    QFETCH(int, signal);
    // A portable copy of its own, so its settings file lands in the test's folder.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("quelmo"));
    QVERIFY(QFile::copy(QStringLiteral(QUELMO_BINARY), program));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {});
    QVERIFY(process.waitForStarted());
    // The lock file appears once the program is past its start, signals already blocked.
    QVERIFY(QTest::qWaitFor(
        [&] { return QFile::exists(folder.filePath(QStringLiteral("QuelmoBeauty_Search.lock"))); },
        20'000));
    ::kill(static_cast<pid_t>(process.processId()), signal);
    QVERIFY(process.waitForFinished(20'000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
  }

  void exceptionInAReaction_isShownAndTheWindowGoesOn() {
    WindowRig rig;
    rig.writeSettings("[Config]\nCategory1=1\nArea=1\n");
    rig.Open();
    rig.shell.QueueAnswer(MessageAnswer::Yes, [] { throw std::runtime_error("out of memory"); });
    rig.button("btnClear")->click();
    QCOMPARE(rig.shell.messages(), Messages({kClearQuestion, Fault("out of memory")}));
    QVERIFY(rig.window().isVisible());
    rig.shell.QueueAnswer(MessageAnswer::Yes);
    rig.button("btnClear")->click();
    QVERIFY(!rig.box("chkSelCtgr1")->isChecked());
    QCOMPARE(rig.tickedRows(), 0);
  }

  void workerThatCannotStart_leavesTheWindowIdleWithAMessage() {
    WindowRig rig;
    rig.Open();
    rig.chooseTokyoListing();
    {
      const NoNewThreads noThreads;
      rig.start(QStringLiteral("out.csv"));
    }
    const Messages shown = rig.shell.messages();
    QCOMPARE(shown.size(), size_t{1});
    QCOMPARE(shown[0].caption, QStringLiteral("Error"));
    QVERIFY2(shown[0].text.startsWith(QStringLiteral("取得処理を開始できませんでした。\n")),
             qPrintable(shown[0].text));
    QVERIFY(!rig.running());
    QVERIFY(rig.button("btnAction")->isEnabled());
    QVERIFY(rig.box("chkSelCtgr1")->isEnabled());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    // Threads again: the next start runs.
    rig.shell.QueueAnswer(MessageAnswer::No);
    rig.start(QStringLiteral("out.csv"));
    QVERIFY(rig.waitUntilIdle());
    QCOMPARE(LineCount(rig.readFile(rig.path("out.csv"))), 3);
  }
};

}  // namespace quelmo::test

QTEST_MAIN(quelmo::test::WindowLifecycleTest)
#include "window_lifecycle_test.moc"
