// The output file's encoding, which every value takes from the page's UTF-8 onwards.
#pragma once

namespace quelmo {

// Code page 932 (Shift-JIS, the default), or UTF-8 with a byte-order mark, which keeps every
// character of the page and which Excel recognises.
enum class CsvEncoding { kCp932, kUtf8 };

}  // namespace quelmo
