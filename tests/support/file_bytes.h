// A whole file as bytes, read or written in one call.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace quelmo::test {

// Empty when the file cannot be read.
inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace quelmo::test
