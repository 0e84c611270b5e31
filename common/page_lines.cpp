#include "common/page_lines.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace quelmo {
namespace {

constexpr std::size_t kMaxPageBytes = std::numeric_limits<std::uint32_t>::max() - 1;

// Calls onLineStart(offset) after each CR LF, lone LF and lone CR.
template <typename OnLineStart>
void ForEachLineStart(std::string_view bytes, OnLineStart onLineStart) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    onLineStart(i + 1);
  }
}

}  // namespace

PageLines::PageLines(std::string bytes) : bytes_(std::move(bytes)) {
  if (bytes_.size() > kMaxPageBytes) bytes_.resize(kMaxPageBytes);
  if (bytes_.empty()) return;
  // The last line ends in a break like every other; the view never shows it.
  if (bytes_.back() != '\n' && bytes_.back() != '\r') bytes_.push_back('\n');
  // Counted first and reserved at once, so the starts are never held twice while they grow.
  std::size_t lines = 0;
  ForEachLineStart(bytes_, [&](std::size_t) { ++lines; });
  starts_.reserve(lines + 1);
  starts_.push_back(0);
  ForEachLineStart(
      bytes_, [&](std::size_t start) { starts_.push_back(static_cast<std::uint32_t>(start)); });
}

std::string_view PageLines::operator[](std::size_t i) const {
  const std::size_t begin = starts_[i];
  std::size_t end = starts_[i + 1] - 1;  // the break's last byte
  // A CR inside a line would have been a break: a CR just before the LF is the same break.
  if (bytes_[end] == '\n' && end > begin && bytes_[end - 1] == '\r') --end;
  return std::string_view(bytes_).substr(begin, end - begin);
}

PageLines ReadPageLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  // One read of the whole file into a buffer of its size, with room for the break that a last
  // line may need.
  const auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
  std::string bytes;
  bytes.reserve(std::min(size, kMaxPageBytes) + 1);
  bytes.resize(std::min(size, kMaxPageBytes));
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return PageLines(std::move(bytes));
}

}  // namespace quelmo
