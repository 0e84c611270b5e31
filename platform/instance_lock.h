// The single-instance guard: a per-user lock the kernel releases when the process dies,
// which child processes do not inherit.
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
