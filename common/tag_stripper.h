#pragma once

#include <string>
#include <string_view>

namespace quelmo {

// Removes every "<...>" stretch (a "<" up to the next ">"), inserting nothing in its place.
// A "<" without a ">" after it and a stray ">" stay. Safe on code page 932 text: neither byte
// occurs as the trail byte of a double-byte character.
std::string StripTags(std::string_view text);

}  // namespace quelmo
