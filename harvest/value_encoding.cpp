/*
 * Puts page text into the output encoding and measures characters by their lead byte, so the
 * clean-up steps over whole characters.
 */
#include "harvest/value_encoding.h"

#include <algorithm>

#include "platform/codepage.h"

namespace quelmo {

std::string FromPageText(std::string_view utf8, CsvEncoding encoding) {
  if (encoding == CsvEncoding::kCp932) return Utf8ToCp932(utf8);
  return IsWellFormedUtf8(utf8) ? std::string(utf8) : std::string();
}

bool StartsMultiByteChar(unsigned char b, CsvEncoding encoding) {
  return encoding == CsvEncoding::kCp932 ? IsCp932LeadByte(b) : b >= 0xC0;
}

size_t CharLength(std::string_view text, size_t i, CsvEncoding encoding) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (!StartsMultiByteChar(b, encoding)) return 1;
  size_t length = 2;
  // A UTF-8 lead byte gives the length: F0 and up 4, E0 and up 3, otherwise 2; every code page 932
  // lead byte starts two bytes.
  if (encoding == CsvEncoding::kUtf8) length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
  // A lead byte at the very end stands alone, in either encoding.
  if (i + 1 >= text.size()) return 1;
  return std::min(length, text.size() - i);
}

}  // namespace quelmo
