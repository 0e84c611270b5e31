/*
 * mkdtemp creates a uniquely named folder from the pattern; the destructor restores rights on it
 * and removes the whole tree.
 */
#include "tests/support/temp_dir.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <stdlib.h>
#include <sys/stat.h>

namespace quelmo::test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quelmo-test-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  ::chmod(path_.c_str(), 0700);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(std::string_view name) const { return path_ + "/" + std::string(name); }

}  // namespace quelmo::test
