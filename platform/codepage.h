// Code page 932 (Shift-JIS as Windows writes it) <-> UTF-8, on glibc iconv.
#pragma once

#include <string>
#include <string_view>

namespace quelmo {

// UTF-8 to code page 932. Text that is not well-formed UTF-8 (cut-short or invalid sequence,
// overlong form, surrogate, value past U+10FFFF) gives empty text as a whole; a character
// code page 932 cannot represent becomes one "?".
std::string Utf8ToCp932(std::string_view utf8);

// Whether text is well-formed UTF-8 (RFC 3629): no cut-short or invalid sequence, overlong
// form, surrogate or value past U+10FFFF.
bool IsWellFormedUtf8(std::string_view text);

// Code page 932 to UTF-8, for showing engine text in the window and the terminal. A byte
// sequence that is not valid code page 932 becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

// True when b starts a double-byte character of code page 932.
constexpr bool IsCp932LeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace quelmo
