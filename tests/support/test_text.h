// Reading a test's files back and editing expected text: one copy for every test.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

namespace quelmo::test {

// The lines of a text file, without their LF.
inline std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace quelmo::test
