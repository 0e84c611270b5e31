// A private temporary folder for one test, removed with everything in it afterwards, even when
// the test took away the right to write in it.
#pragma once

#include <string>
#include <string_view>

namespace quelmo::test {

class TempDir {
 public:
  TempDir();  // under $TMPDIR or /tmp; throws when it cannot be made
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string File(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace quelmo::test
