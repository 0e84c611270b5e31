// A whole file as bytes, read or written in one call.
#pragma once

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace quelmo::test {

// std::nullopt when the file cannot be opened.
inline std::optional<std::string> ReadFileIfAny(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Empty when the file cannot be read.
inline std::string ReadFileBytes(const std::string& path) {
  return ReadFileIfAny(path).value_or("");
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace quelmo::test
