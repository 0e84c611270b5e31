/*
 * Copies the text between tag stretches, stops scanning at the first "<" with no ">" after it, and
 * appends the rest unchanged.
 */
#include "common/tag_stripper.h"

namespace quelmo {

std::string StripTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find('<', pos);
    const size_t close = open == std::string_view::npos ? open : text.find('>', open + 1);
    if (close == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    pos = close + 1;
  }
  out.append(text.substr(std::min(pos, text.size())));
  return out;
}

}  // namespace quelmo
