#include "platform/instance_lock.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/scoped_variable.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace quelmo {
namespace {

namespace fs = std::filesystem;
using test::ScopedVariable;
using test::WaitUntil;
using namespace std::chrono_literals;

// A lock name of its own for each test, so parallel runs do not meet.
std::string UniqueName() {
  static int counter = 0;
  return "quelmo_lock_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// Each test's locks in a runtime folder of its own, removed afterwards: lock files stay where
// they were made.
class InstanceLockTest : public ::testing::Test {
 private:
  const test::TempDir runtime_;
  const ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.path()};
};

// Exit code of a child process that tries to take the lock: 0 taken, 1 refused.
int TryInAnotherProcess(const std::string& name) {
  const pid_t child = ::fork();
  if (child == 0) {
    const InstanceLock lock(name);
    ::_exit(lock.acquired() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(InstanceLockTest, SecondProcessIsRefusedWhileTheFirstHoldsIt) {
  const auto name = UniqueName();
  {
    const InstanceLock first(name);
    ASSERT_TRUE(first.acquired());
    EXPECT_EQ(TryInAnotherProcess(name), 1);
    EXPECT_FALSE(InstanceLock(name).acquired()) << "a second holder in the same process";
  }
  EXPECT_EQ(TryInAnotherProcess(name), 0) << "released when the holder ends";
}

TEST_F(InstanceLockTest, ReleasedWhenTheHolderIsKilled) {
  const auto name = UniqueName();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const InstanceLock lock(name);
    const char taken = lock.acquired() ? 'y' : 'n';
    if (::write(ready[1], &taken, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  char taken = 0;
  ASSERT_EQ(::read(ready[0], &taken, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(taken, 'y');
  EXPECT_FALSE(InstanceLock(name).acquired());

  ::kill(holder, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(InstanceLock(name).acquired());
}

TEST_F(InstanceLockTest, ProgramStartedByTheHolderDoesNotKeepIt) {
  const auto name = UniqueName();
  auto holder = std::make_unique<InstanceLock>(name);
  ASSERT_TRUE(holder->acquired());

  const pid_t viewer = ::fork();
  ASSERT_GE(viewer, 0);
  if (viewer == 0) {
    ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Wait until the child runs sleep: before the exec it still has the parent's descriptors.
  const std::string exe = "/proc/" + std::to_string(viewer) + "/exe";
  EXPECT_TRUE(WaitUntil([&] { return fs::read_symlink(exe).filename() == "sleep"; }, 5s));

  holder.reset();
  EXPECT_TRUE(InstanceLock(name).acquired()) << "the started program inherited the lock";
  ::kill(viewer, SIGKILL);
  ::waitpid(viewer, nullptr, 0);
}

TEST_F(InstanceLockTest, LivesInTheRuntimeFolderOrPerUserInTheTemporaryFolder) {
  const test::TempDir temp;
  const std::string& dir = temp.path();
  const auto name = UniqueName();
  {
    const ScopedVariable runtime("XDG_RUNTIME_DIR", dir);
    EXPECT_TRUE(InstanceLock(name).acquired());
    EXPECT_TRUE(fs::exists(dir + "/" + name + ".lock"));
  }
  const ScopedVariable tempFolder("TMPDIR", dir);
  {
    const ScopedVariable noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_TRUE(InstanceLock(name).acquired());
    EXPECT_TRUE(fs::exists(dir + "/" + name + "-" + std::to_string(::getuid()) + ".lock"));
  }
  // A relative runtime folder would depend on where the program was started: it counts as none.
  const auto other = UniqueName();
  const ScopedVariable relative("XDG_RUNTIME_DIR", "relative-runtime");
  EXPECT_TRUE(InstanceLock(other).acquired());
  EXPECT_TRUE(fs::exists(dir + "/" + other + "-" + std::to_string(::getuid()) + ".lock"));
}

}  // namespace
}  // namespace quelmo
