/*
 * Checks that EnvironmentFolder gives a folder only when the named variable holds an absolute
 * path, adding a trailing slash where one is missing, and that TempFolder falls back to "/tmp/"
 * for an unset or relative TMPDIR. Each case sets its variable through a ScopedVariable that lasts
 * one loop pass, and nullopt stands for an unset variable, shown as "(unset)" in failure messages.
 */
#include "platform/environment_folder.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/scoped_variable.h"

namespace quelmo {
namespace {

using test::ScopedVariable;

// Only an absolute folder counts, whichever variable names it.
TEST(EnvironmentFolderTest, OnlyAbsoluteFoldersCount) {
  // Unset, empty, relative, dot-led and tilde-led values all give an empty string;
  // "/run/user/1000" gains a slash, while "/srv/config/" and "/" keep theirs as they are.
  const struct {
    std::optional<std::string> value;
    std::string folder;
  } cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {"run/user/1000", ""},
      {"./run", ""},
      {"~/tmp", ""},
      {"/run/user/1000", "/run/user/1000/"},
      {"/srv/config/", "/srv/config/"},
      {"/", "/"},
  };
  for (const auto& c : cases) {
    const ScopedVariable variable("QUELMO_TEST_FOLDER", c.value);
    EXPECT_EQ(EnvironmentFolder("QUELMO_TEST_FOLDER"), c.folder) << c.value.value_or("(unset)");
  }
}

// "scratch" is relative, so it falls back just as an unset TMPDIR does, while "/var/tmp" only
// gains its trailing slash.
TEST(EnvironmentFolderTest, TempFolderFallsBackToTmpUnlessAbsolute) {
  for (const auto& [value, folder] :
       {std::pair<std::optional<std::string>, std::string>{std::nullopt, "/tmp/"},
        {"scratch", "/tmp/"},
        {"/var/tmp", "/var/tmp/"}}) {
    const ScopedVariable variable("TMPDIR", value);
    EXPECT_EQ(TempFolder(), folder) << value.value_or("(unset)");
  }
}

}  // namespace
}  // namespace quelmo
