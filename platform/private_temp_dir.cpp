/*
 * Makes a uniquely named private folder with mkdtemp and removes its whole tree when the owning
 * object is destroyed.
 */
#include "platform/private_temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace quelmo {

Result<PrivateTempDir> PrivateTempDir::Create(const std::string& parent, std::string_view prefix) {
  std::string pattern = parent;
  pattern.append(prefix).append("XXXXXX");
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, null-terminated copy of the
  // pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp makes the folder with mode 0700.
  if (!mkdtemp(buffer.data())) return Failure{pattern + ": " + std::strerror(errno)};
  return PrivateTempDir(buffer.data());
}

PrivateTempDir::~PrivateTempDir() {
  // An object that has been moved from has an empty path and removes nothing.
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace quelmo
