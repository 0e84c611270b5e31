// Small operations that turn page lines into clean values: code page 932 text, or UTF-8 for a
// UTF-8 file (each operation takes the encoding).
// Every search works on characters: a match never starts inside a multi-byte
// character. Searches are exact; every replacement replaces all occurrences, ignoring ASCII
// letter case.
#pragma once

#include <string>
#include <string_view>

#include "harvest/csv_encoding.h"

namespace quelmo {

inline constexpr size_t kNpos = std::string_view::npos;

// Removes leading and trailing bytes below 33 (space, tab, CR, LF, other controls).
std::string TrimText(std::string_view text);

// Every full-width space (0x81 0x40 in code page 932, E3 80 80 in UTF-8) becomes one ASCII space.
std::string NarrowSpaces(std::string_view text, CsvEncoding encoding);

// Position of the first exact occurrence of needle at or after from; kNpos if none. Positions are
// byte offsets that always fall on character starts.
size_t FindText(std::string_view text, std::string_view needle, size_t from, CsvEncoding encoding);

// Replaces every occurrence (ignoring ASCII case); the scan resumes behind the inserted text.
std::string ReplaceAllText(std::string_view text, std::string_view pattern,
                           std::string_view replacement, CsvEncoding encoding);

// The first n bytes of TrimText(line) (raw UTF-8), for comparing with ASCII markers.
std::string LineHead(std::string_view line, size_t n);
// TrimText(line) converted from UTF-8 to code page 932 (kept as UTF-8 for a UTF-8 file).
std::string LineText(std::string_view line, CsvEncoding encoding);
// TrimText(StripTags(LineText(line))).
std::string CellText(std::string_view line, CsvEncoding encoding);
// A line of running text: each line break tag becomes a space, the other tags go, and
// full-width spaces become ASCII ones.
std::string BlockText(std::string_view line, CsvEncoding encoding);

}  // namespace quelmo
