// Runs a program as a child process, its output going to files, with a bounded wait.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace quelmo::test {

struct ChildResult {
  bool finished = false;  // false: killed after the time-out
  int exitStatus = -1;    // the exit code, or -1 when ended by a signal
  int termSignal = 0;     // the signal that ended it, 0 when it exited
  std::string out;
  std::string err;
};

class ChildProcess {
 public:
  // Starts program with args; env holds variables to set on top of this process's
  // environment. stdout and stderr go to files in outputDir (stderr to stderrFd instead when
  // one is given); stdin is /dev/null.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env, const std::string& outputDir,
               int stderrFd = -1);
  ~ChildProcess();  // kills a child still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Signal(int signal);
  pid_t pid() const { return pid_; }
  // Whether the child has ended, without waiting; Wait then reports how.
  bool Exited();
  // Waits up to timeout; a child still running then is killed and reported unfinished.
  ChildResult Wait(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;  // status_ holds how it ended
  std::string outPath_;
  std::string errPath_;
};

}  // namespace quelmo::test
