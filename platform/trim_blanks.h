// Values written with blanks around them, as settings files and the site's text files allow.
#pragma once

#include <cstddef>
#include <string_view>

namespace quelmo {

// text without the spaces and tabs at its start and end.
constexpr std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace quelmo
