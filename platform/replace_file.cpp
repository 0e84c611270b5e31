#include "platform/replace_file.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmo {
namespace {

// A name beside path that no other writer (thread or process) picks at the same time.
std::string TempNameBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The new file beside path, written whole and renamed over path. Kept open (and locked before
// anything is written) when keepLocked, else closed: -1.
Result<int> Replace(const std::string& path, std::string_view bytes, bool keepLocked) {
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return SystemFailure(errno);

  std::string temp;
  int fd = -1;
  // O_EXCL with 0666 lets the umask decide a new file's mode, without touching the umask.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TempNameBeside(path);
    fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return SystemFailure(errno);
  }
  if (fd < 0) return SystemFailure(EEXIST);

  bool ok = (!keepLocked || ::flock(fd, LOCK_EX | LOCK_NB) == 0) &&
            (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && WriteAll(fd, bytes) &&
            ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (!keepLocked || !ok) {
    if (::close(fd) != 0 && ok) {
      ok = false;
      error = errno;
    }
    fd = -1;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
    if (fd >= 0) ::close(fd);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return SystemFailure(error);
  }
  return fd;
}

}  // namespace

std::optional<Failure> ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const Result<int> replaced = Replace(path, bytes, false);
  if (!replaced) return replaced.failure();
  return std::nullopt;
}

Result<int> ReplaceLockedFileContents(const std::string& path, std::string_view bytes) {
  return Replace(path, bytes, true);
}

}  // namespace quelmo
