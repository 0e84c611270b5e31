#include "platform/profile_values.h"

#include <cstdint>

#include "platform/whole_number.h"

namespace quelmo {

bool ProfileFlagTicked(std::string_view value) {
  const bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
  if (hex) {
    // Up to eight hex digits, as a 32-bit value may have; the sign bit is allowed.
    return ParseWholeNumber<std::uint32_t>(value.substr(2), PlusSign::kRefused, 16).value_or(0) !=
           0;
  }
  return ParseWholeNumber<std::int32_t>(value, PlusSign::kTaken).value_or(0) != 0;
}

}  // namespace quelmo
