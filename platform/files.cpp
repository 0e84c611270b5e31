#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace quelmo {

std::string ExecutableDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return exe.parent_path().string() + "/";
}

std::string TempFolder() {
  const char* temp = std::getenv("TMPDIR");
  std::string folder = (temp && *temp) ? temp : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DeleteFileAt(const std::string& path, std::string* reason) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  if (reason) *reason = std::strerror(errno);
  return false;
}

}  // namespace quelmo
