#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/environment_folder.h"

namespace quelmo {

// The per-user runtime folder when the session has one; otherwise the temporary folder, with
// the user id in the name so that users do not shut each other out.
std::string InstanceFilePath(const std::string& name, const std::string& extension) {
  if (const std::string runtime = EnvironmentFolder("XDG_RUNTIME_DIR"); !runtime.empty()) {
    return runtime + name + extension;
  }
  return TempFolder() + name + "-" + std::to_string(::getuid()) + extension;
}

InstanceLock::InstanceLock(const std::string& name) {
  // O_CLOEXEC: a program we start (the viewer of the finished file) must not keep the lock.
  // O_NOFOLLOW: in a shared temporary folder another user could plant a link under our name.
  const int fd = ::open(InstanceFilePath(name, ".lock").c_str(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  // flock belongs to the open file: the kernel drops it when the process ends, however it ends.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace quelmo
