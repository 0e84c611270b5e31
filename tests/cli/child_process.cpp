/*
 * Starts a program with posix_spawn: stdin from /dev/null, stdout and stderr into files in
 * outputDir, and this process's environment with the variables in env replacing any of the same
 * name. Exited polls waitpid without blocking and keeps the status once the child is reaped. Wait
 * polls Exited until the time-out, kills and reaps a child still running, decodes the status and
 * reads both files. The destructor kills and reaps a child nobody has reaped.
 */
#include "tests/cli/child_process.h"

#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/file_bytes.h"
#include "tests/support/wait_until.h"

extern char** environ;

namespace quelmo::test {
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env,
                           const std::string& outputDir, int stderrFd)
    : outPath_(outputDir + "/child.stdout"), errPath_(outputDir + "/child.stderr") {
  // argv[0] is the program path itself.
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers point into argStrings, which outlives the posix_spawn call below.
  for (auto& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStrings;
  for (char** entry = environ; *entry; ++entry) {
    const std::string item = *entry;
    // Inherited entries named in env are dropped: with env {"LANG": "C"}, the inherited "LANG=..."
    // goes and "LANG=C" is added below. An entry without '=' is compared as a whole.
    if (!env.count(item.substr(0, item.find('=')))) envStrings.push_back(item);
  }
  for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& item : envStrings) envp.push_back(item.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Created with mode 0600 and truncated, so each child starts with an empty file.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (stderrFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  // The child starts with default signal handling and nothing blocked, whatever the test
  // runner set up.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int rc =
      posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // On failure no child exists, and the exception leaves the object unbuilt.
  if (rc != 0) throw std::runtime_error("cannot start " + program);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0 && !reaped_) ::kill(pid_, signal);
}

bool ChildProcess::Exited() {
  // WNOHANG returns 0 while the child runs, leaving reaped_ false; once the pid is returned,
  // status_ is kept and waitpid is not called again.
  if (!reaped_ && pid_ > 0) reaped_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
  return reaped_;
}

ChildResult ChildProcess::Wait(std::chrono::milliseconds timeout) {
  ChildResult result;
  result.finished = WaitUntil([this] { return Exited(); }, timeout);
  if (!result.finished) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
  }
  // With pid_ at -1, later Signal, Exited and destructor calls do nothing.
  pid_ = -1;
  if (WIFEXITED(status_)) result.exitStatus = WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) result.termSignal = WTERMSIG(status_);
  result.out = ReadFileBytes(outPath_);
  result.err = ReadFileBytes(errPath_);
  return result;
}

}  // namespace quelmo::test
