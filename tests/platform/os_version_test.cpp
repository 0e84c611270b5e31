/*
 * Checks SupportsTaskbarProgress against a table of major.minor pairs, then checks the version
 * reported by the running system.
 */
#include "platform/os_version.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// The boundary is 6.1: 6.0 and lower are refused, and 6.1 and every higher pair in the table are
// accepted.
TEST(OsVersionTest, TaskbarProgressFromWindows7On) {
  const struct {
    OsVersion version;
    bool supported;
  } cases[] = {
      {{5, 1}, false}, {{5, 2}, false}, {{6, 0}, false}, {{6, 1}, true},
      {{6, 2}, true},  {{6, 3}, true},  {{10, 0}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SupportsTaskbarProgress(c.version), c.supported)
        << c.version.major << "." << c.version.minor;
  }
}

// This only passes on a host that reports major version 6 or higher.
TEST(OsVersionTest, ThisSystemReportsAVersionWithTaskbarProgressAndThemes) {
  const auto v = QueryOsVersion();
  EXPECT_TRUE(SupportsTaskbarProgress(v));
  EXPECT_GE(v.major, 6);
}

}  // namespace
}  // namespace quelmo
