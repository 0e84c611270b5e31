// The encoding that values take on their way from the page (UTF-8) to the output file, and the
// little that the clean-up needs to know of it to work on whole characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "harvest/csv_encoding.h"

namespace quelmo {

// The page's UTF-8 text in encoding: converted to code page 932 (a character it lacks becomes
// "?"), or kept as it is for UTF-8. Text that is not well-formed UTF-8 gives empty text in
// both, so both files leave out the same damaged lines.
std::string FromPageText(std::string_view utf8, CsvEncoding encoding);

// Whether byte b starts a character of more than one byte.
bool StartsMultiByteChar(unsigned char b, CsvEncoding encoding);

// Bytes of the character that starts at text[i]; a character cut short by the end of the text
// counts only the bytes that are there.
size_t CharLength(std::string_view text, size_t i, CsvEncoding encoding);

}  // namespace quelmo
