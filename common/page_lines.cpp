#include "common/page_lines.h"

#include <algorithm>
#include <fstream>

namespace quelmo {

namespace {

// Calls onBreak(end of line, start of the next) at each CR LF, lone LF and lone CR.
template <typename OnBreak>
void ForEachBreak(std::string_view bytes, OnBreak onBreak) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    const size_t end = i;
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    onBreak(end, i + 1);
  }
}

}  // namespace

std::vector<std::string> SplitPageLines(std::string_view bytes) {
  // Counted first and reserved at once, so a big listing page is not held twice while the
  // vector grows.
  size_t breaks = 0;
  ForEachBreak(bytes, [&](size_t, size_t) { ++breaks; });
  std::vector<std::string> lines;
  lines.reserve(breaks + 1);
  size_t start = 0;
  ForEachBreak(bytes, [&](size_t end, size_t next) {
    lines.emplace_back(bytes.substr(start, end - start));
    start = next;
  });
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

std::vector<std::string> ReadPageLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  // One read of the whole file into a buffer of its size.
  std::string bytes(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return SplitPageLines(bytes);
}

}  // namespace quelmo
