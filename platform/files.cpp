/*
 * Small file-system helpers over POSIX calls: finding the executable's folder, testing whether a
 * path exists or names the same file as another, reading a whole file and deleting one; the
 * reading and deleting helpers turn errno into a Failure.
 */
#include "platform/files.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmo {

std::string ExecutableDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When /proc/self/exe cannot be read, the result falls back to the current folder.
  if (ec) return "./";
  return exe.parent_path().string() + "/";
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool SameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  const bool firstExists = ::stat(first.c_str(), &a) == 0;
  const bool secondExists = ::stat(second.c_str(), &b) == 0;
  if (firstExists && secondExists) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  // When exactly one path exists, the two cannot be one file; when neither exists, their resolved
  // and normalised paths are compared instead.
  if (firstExists || secondExists) return false;
  std::error_code ec;
  const auto resolvedFirst = std::filesystem::weakly_canonical(first, ec);
  if (ec) return false;
  const auto resolvedSecond = std::filesystem::weakly_canonical(second, ec);
  return !ec && resolvedFirst == resolvedSecond;
}

Result<std::string> ReadWholeFile(const std::string& path, MissingFile missing) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only a missing file read with kReadsEmpty gives empty content; any other open error, such as
    // EACCES, is a failure.
    if (errno == ENOENT && missing == MissingFile::kReadsEmpty) return std::string();
    return SystemFailure(errno);
  }
  std::string content;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A read interrupted by a signal is retried instead of failing.
      if (errno == EINTR) continue;
      // errno is saved first because close may overwrite it.
      const int error = errno;
      ::close(fd);
      return SystemFailure(error);
    }
    content.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return content;
}

std::optional<Failure> DeleteFileAt(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return std::nullopt;
  return SystemFailure(errno);
}

}  // namespace quelmo
