// The system version the window tests before preparing taskbar progress.
#pragma once

namespace quelmo {

struct OsVersion {
  int major = 0;
  int minor = 0;
};

// On Linux the desktop offers taskbar progress through the session bus; the version reported
// is the one of the Windows release whose taskbar it stands for.
OsVersion QueryOsVersion();

// Taskbar progress needs 6.1 or later (10.0 included).
constexpr bool SupportsTaskbarProgress(OsVersion v) {
  return v.major > 6 || (v.major == 6 && v.minor >= 1);
}

}  // namespace quelmo
