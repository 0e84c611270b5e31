// The single-instance guard: a per-user lock the kernel releases when the process dies,
// which child processes do not inherit. The lock file is $XDG_RUNTIME_DIR/<name>.lock, or
// <name>-<uid>.lock in the temporary folder when the session has no (absolute) runtime folder.
#pragma once

#include <string>

namespace quelmo {

class InstanceLock {
 public:
  explicit InstanceLock(const std::string& name);  // tries to take the lock at once
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  bool acquired() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace quelmo
