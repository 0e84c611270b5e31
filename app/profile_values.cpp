#include "app/profile_values.h"

#include <charconv>
#include <cstdint>

namespace quelmo {

bool ProfileFlagTicked(std::string_view value) {
  const bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
  if (hex) {
    // Up to eight hex digits, as a 32-bit value may have; the sign bit is allowed.
    const std::string_view digits = value.substr(2);
    std::uint32_t number = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
    return error == std::errc() && end == digits.data() + digits.size() && number != 0;
  }
  if (value.size() > 1 && value[0] == '+' && value[1] != '-') value.remove_prefix(1);
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  return error == std::errc() && end == value.data() + value.size() && number != 0;
}

}  // namespace quelmo
