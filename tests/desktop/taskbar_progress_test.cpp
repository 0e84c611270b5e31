#include "desktop/taskbar_progress.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QTest>
#include <QVariantMap>

namespace quelmo {
namespace {

const QString kInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");

// Hears every launcher-entry update on the session bus, through a connection of its own.
class UpdateListener : public QObject {
  Q_OBJECT
 public:
  UpdateListener()
      : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                           QStringLiteral("listener"))) {
    bus_.connect(QString(), QString(), kInterface, QStringLiteral("Update"), this,
                 SLOT(Heard(QDBusMessage)));
    // A round trip: the bus has taken our match rule before anyone sends.
    bus_.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
  }
  ~UpdateListener() override { QDBusConnection::disconnectFromBus(QStringLiteral("listener")); }

  QList<QDBusMessage> heard;

 public slots:
  void Heard(const QDBusMessage& message) { heard.append(message); }

 private:
  QDBusConnection bus_;
};

QVariantMap PropertiesOf(const QDBusMessage& update) {
  return qdbus_cast<QVariantMap>(update.arguments().value(1));
}

bool SessionBusReachable() { return QDBusConnection::sessionBus().isConnected(); }

#define REQUIRE_SESSION_BUS() \
  if (!SessionBusReachable()) \
  QSKIP("no session bus: run the test under dbus-run-session (test.sh and ctest do)")

}  // namespace

// The slots run in this order: the taskbar is prepared once per process.
class TaskbarProgressTest : public QObject {
  Q_OBJECT
 private slots:
  void callsBeforePreparingFailAndSendNothing() {
    REQUIRE_SESSION_BUS();
    UpdateListener listener;
    QVERIFY(!SetTaskbarProgressValue(1, 4));
    QVERIFY(!SetTaskbarProgressState(tbpsNone));
    QVERIFY(!SetTaskbarProgressState(tbpsNormal));

    // A marker sent afterwards on the connection the taskbar would use: the bus keeps the
    // order of one connection's messages, so any earlier update would arrive before it.
    auto marker =
        QDBusMessage::createSignal(QStringLiteral("/marker"), kInterface, QStringLiteral("Update"));
    marker << QStringLiteral("marker") << QVariantMap();
    QVERIFY(QDBusConnection::sessionBus().send(marker));
    QTRY_COMPARE(listener.heard.size(), 1);
    QCOMPARE(listener.heard[0].path(), QStringLiteral("/marker"));
  }

  void preparingFailsWithoutABus() {
    const auto dead = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/quelmo-bus"), QStringLiteral("dead"));
    QVERIFY(!dead.isConnected());
    QVERIFY(!InitializeTaskbarAPI(dead));
    QVERIFY(!SetTaskbarProgressValue(1, 4));
  }

  void fourListingRunShowsEachStepThenHides() {
    REQUIRE_SESSION_BUS();
    UpdateListener listener;
    QVERIFY(InitializeTaskbarAPI());
    // Prepared once: a second call succeeds and keeps the first bus.
    QVERIFY(InitializeTaskbarAPI(QDBusConnection(QStringLiteral("dead"))));

    for (int done = 1; done <= 4; ++done) QVERIFY(SetTaskbarProgressValue(done, 4));
    QVERIFY(SetTaskbarProgressState(tbpsNone));
    QTRY_COMPARE(listener.heard.size(), 5);

    for (int i = 0; i < 4; ++i) {
      const auto& update = listener.heard[i];
      QCOMPARE(update.interface(), kInterface);
      QCOMPARE(update.member(), QStringLiteral("Update"));
      QCOMPARE(update.signature(), QStringLiteral("sa{sv}"));
      QVERIFY(update.path().startsWith(QStringLiteral("/com/canonical/unity/launcherentry/")));
      QCOMPARE(update.arguments().value(0).toString(),
               QStringLiteral("application://quelmo.desktop"));
      const auto properties = PropertiesOf(update);
      QCOMPARE(properties.value(QStringLiteral("progress")).toDouble(), (i + 1) / 4.0);
      QCOMPARE(properties.value(QStringLiteral("progress-visible")), QVariant(true));
    }
    const auto end = PropertiesOf(listener.heard[4]);
    QCOMPARE(end.value(QStringLiteral("progress-visible")), QVariant(false));
    QVERIFY(!end.contains(QStringLiteral("progress")));
  }

  void statesShowOrHideTheProgress() {
    REQUIRE_SESSION_BUS();
    UpdateListener listener;
    QVERIFY(InitializeTaskbarAPI());
    const struct {
      int state;
      bool visible;
    } cases[] = {{tbpsNone, false}, {tbpsIndeterminate, true}, {tbpsNormal, true},
                 {tbpsError, true}, {tbpsPaused, true},        {5, false},
                 {255, false}};
    for (const auto& c : cases) {
      QVERIFY(SetTaskbarProgressState(static_cast<TTaskBarProgressState>(c.state)));
    }
    QTRY_COMPARE(listener.heard.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
      QCOMPARE(PropertiesOf(listener.heard[i]).value(QStringLiteral("progress-visible")),
               QVariant(cases[i].visible));
    }
  }

  void valuesOutsideTheRangeStayBetweenZeroAndOne() {
    REQUIRE_SESSION_BUS();
    UpdateListener listener;
    QVERIFY(InitializeTaskbarAPI());
    QVERIFY(SetTaskbarProgressValue(0, 0));
    QVERIFY(SetTaskbarProgressValue(7, 4));
    QTRY_COMPARE(listener.heard.size(), 2);
    QCOMPARE(PropertiesOf(listener.heard[0]).value(QStringLiteral("progress")).toDouble(), 0.0);
    QCOMPARE(PropertiesOf(listener.heard[1]).value(QStringLiteral("progress")).toDouble(), 1.0);
  }
};

}  // namespace quelmo

QTEST_GUILESS_MAIN(quelmo::TaskbarProgressTest)
#include "taskbar_progress_test.moc"
