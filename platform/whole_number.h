// Whole numbers read from text: settings values, command-line options, counts on a page.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace quelmo {

// Whether one leading "+" is taken, as settings files and pages may write it.
enum class PlusSign { kRefused, kTaken };

// The whole of text as a number of type Number in base: digits, and a leading "-" for a signed
// type; no blanks. Nothing for any other text, or a number Number cannot hold.
template <typename Number>
std::optional<Number> ParseWholeNumber(std::string_view text, PlusSign plus = PlusSign::kRefused,
                                       int base = 10) {
  if (plus == PlusSign::kTaken && text.size() > 1 && text[0] == '+' && text[1] != '-') {
    text.remove_prefix(1);
  }
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace quelmo
