// Progress on the task button: the launcher-entry signal on the session bus
// (com.canonical.Unity.LauncherEntry.Update), shown by KDE Plasma, Dash to Dock and Plank.
#pragma once

#include <cstdint>

class QDBusConnection;

namespace quelmo {

enum TTaskBarProgressState : std::uint8_t {
  tbpsNone,
  tbpsIndeterminate,
  tbpsNormal,
  tbpsError,
  tbpsPaused,
};

// Prepares the taskbar on the given bus (the session bus by default); true when usable.
// A second call returns true without preparing again.
bool InitializeTaskbarAPI();
bool InitializeTaskbarAPI(const QDBusConnection& bus);
bool SetTaskbarProgressState(TTaskBarProgressState state);
bool SetTaskbarProgressValue(std::uint64_t completed, std::uint64_t total);

}  // namespace quelmo
