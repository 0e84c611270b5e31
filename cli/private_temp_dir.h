// A folder only this process can use, in $TMPDIR (or /tmp), removed with everything in it when the
// object goes. The page file lives inside it: the fetcher deletes and re-creates that file for
// every page, which in a shared folder anyone could race with a link.
#pragma once

#include <optional>
#include <string>

namespace quelmo {

class PrivateTempDir {
 public:
  // nullopt with the system's words in reason when the folder cannot be made.
  static std::optional<PrivateTempDir> Create(std::string* reason);

  PrivateTempDir(PrivateTempDir&& other) noexcept : path_(std::move(other.path_)) {
    other.path_.clear();
  }
  PrivateTempDir& operator=(PrivateTempDir&&) = delete;
  PrivateTempDir(const PrivateTempDir&) = delete;
  ~PrivateTempDir();

  const std::string& path() const { return path_; }  // without a trailing "/"

 private:
  explicit PrivateTempDir(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace quelmo
