// Reading a fetched page back as raw lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

// A page's lines as views into one buffer that holds the page: a page costs its own size and
// four bytes a line, however many lines it has. Split at CR LF, lone LF and lone CR; a break
// at the very end adds no empty line; bytes are left untouched (no conversion, no BOM
// handling). A view stays valid as long as its PageLines, which may be moved.
class PageLines {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    Iterator() = default;
    Iterator(const PageLines* lines, std::size_t index) : lines_(lines), index_(index) {}
    std::string_view operator*() const { return (*lines_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    const PageLines* lines_ = nullptr;
    std::size_t index_ = 0;
  };

  PageLines() = default;
  // Takes the page's bytes; a page longer than 4 GiB - 2 bytes keeps only that much.
  explicit PageLines(std::string bytes);

  std::size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  bool empty() const { return starts_.size() <= 1; }
  std::string_view operator[](std::size_t i) const;
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

 private:
  std::string bytes_;  // the page, with a line break added when it does not end in one
  // Where each line starts, then the end of the buffer: each line runs up to the break
  // before the next start.
  std::vector<std::uint32_t> starts_;
};

// The lines of the file at path; none when there is no such file.
PageLines ReadPageLines(const std::string& path);

}  // namespace quelmo
