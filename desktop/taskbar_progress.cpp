#include "desktop/taskbar_progress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>
#include <algorithm>

namespace quelmo {
namespace {

// Docks match the application by the desktop file installed with the program.
const QString kAppUri = QStringLiteral("application://quelmo.desktop");
const QString kObjectPath = QStringLiteral("/com/canonical/unity/launcherentry/quelmo");
const QString kInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");

// The bus the taskbar was prepared on, by connection name; empty until then. Held by name so
// that no connection object outlives the application's own shutdown.
QString& TaskbarBus() {
  static QString name;
  return name;
}

bool SendUpdate(const QVariantMap& properties) {
  if (TaskbarBus().isEmpty()) return false;
  auto update = QDBusMessage::createSignal(kObjectPath, kInterface, QStringLiteral("Update"));
  update << kAppUri << properties;
  return QDBusConnection(TaskbarBus()).send(update);
}

}  // namespace

bool InitializeTaskbarAPI() {
  if (!TaskbarBus().isEmpty()) return true;
  return InitializeTaskbarAPI(QDBusConnection::sessionBus());
}

bool InitializeTaskbarAPI(const QDBusConnection& bus) {
  if (!TaskbarBus().isEmpty()) return true;
  if (!bus.isConnected()) return false;
  TaskbarBus() = bus.name();
  return true;
}

// The launcher entry knows only shown or hidden progress: every state but "none" (and values
// outside the enumeration, taken as "none") shows it.
bool SetTaskbarProgressState(TTaskBarProgressState state) {
  const bool visible = state > tbpsNone && state <= tbpsPaused;
  return SendUpdate({{QStringLiteral("progress-visible"), visible}});
}

// Like the taskbar, a value switches the display on.
bool SetTaskbarProgressValue(std::uint64_t completed, std::uint64_t total) {
  const double progress =
      total == 0 ? 0.0 : std::min(1.0, static_cast<double>(completed) / static_cast<double>(total));
  return SendUpdate(
      {{QStringLiteral("progress"), progress}, {QStringLiteral("progress-visible"), true}});
}

}  // namespace quelmo
