// A folder only this process can use, removed with everything in it when the object goes. A
// page file lives inside one: the fetcher deletes and re-creates that file for every page, which
// in a shared folder anyone could race with a link.
#pragma once

#include <string>
#include <string_view>

#include "platform/failure.h"

namespace quelmo {

class PrivateTempDir {
 public:
  // A new folder named prefix plus six random characters inside parent ("" or ending in "/").
  // A failure's reason names the folder it tried to make.
  static Result<PrivateTempDir> Create(const std::string& parent, std::string_view prefix);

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
