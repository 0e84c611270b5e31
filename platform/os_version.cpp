#include "platform/os_version.h"

namespace quelmo {

// Taskbar progress on this desktop (the launcher-entry signal) does what the taskbar of
// Windows 8 does; such a system reports 6.2 to a program that declares no newer one. Whether
// the desktop can show it is decided when the taskbar is prepared (a reachable session bus).
OsVersion QueryOsVersion() { return {6, 2}; }

}  // namespace quelmo
