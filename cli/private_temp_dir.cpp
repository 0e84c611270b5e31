/*
 * Makes a folder with a unique name under TMPDIR, or under /tmp when TMPDIR is unset or empty, and
 * removes it with its contents when the object is destroyed.
 */
#include "cli/private_temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace quelmo {

std::optional<PrivateTempDir> PrivateTempDir::Create(std::string* reason) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string pattern = (tmpdir && *tmpdir) ? tmpdir : "/tmp";
  pattern += "/quelmo-harvest-XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable copy that ends in a
  // null.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp makes the folder with mode 0700.
  if (!mkdtemp(buffer.data())) {
    if (reason) *reason = pattern + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return PrivateTempDir(buffer.data());
}

PrivateTempDir::~PrivateTempDir() {
  // A moved-from object has an empty path and removes nothing.
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace quelmo
