// The single-instance guard: a per-user lock the kernel releases when the process dies,
// which child processes do not inherit. The lock file is $XDG_RUNTIME_DIR/<name>.lock, or
// <name>-<uid>.lock in the temporary folder when the session has no (absolute) runtime folder.
#pragma once

#include <string>

namespace quelmo {

// A per-user file of the instance called name, e.g. its lock (extension ".lock"):
// $XDG_RUNTIME_DIR/<name><extension>, or <name>-<uid><extension> in the temporary folder when
// the session has no (absolute) runtime folder.
std::string InstanceFilePath(const std::string& name, const std::string& extension);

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
