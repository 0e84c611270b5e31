// How the settings files (the window's, a job's) read their values.
#pragma once

#include <string_view>

namespace quelmo {

// A tick stored as a whole number: decimal, or hexadecimal after "0x"/"0X", in 32 bits.
// Any number but 0 means ticked; text that is not such a number means unticked.
bool ProfileFlagTicked(std::string_view value);

}  // namespace quelmo
