#include "platform/environment_folder.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// Sets a variable for one test and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(old_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const std::optional<std::string>& value) const {
    value ? ::setenv(name_, value->c_str(), 1) : ::unsetenv(name_);
  }

  const char* name_;
  std::optional<std::string> old_;
};

// Only an absolute folder counts, whichever variable names it.
TEST(EnvironmentFolderTest, OnlyAbsoluteFoldersCount) {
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
