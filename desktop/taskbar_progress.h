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
// A second call returns true without preparing again. All calls belong on the window thread.
bool InitializeTaskbarAPI();
bool InitializeTaskbarAPI(const QDBusConnection& bus);

// tbpsNone (and any value outside the enumeration) hides the progress; the other states show
// it. False when the taskbar was not prepared or the bus refused the update.
bool SetTaskbarProgressState(TTaskBarProgressState state);

// Shows completed / total (0 when total is 0, at most 1). False as above.
bool SetTaskbarProgressValue(std::uint64_t completed, std::uint64_t total);

}  // namespace quelmo
