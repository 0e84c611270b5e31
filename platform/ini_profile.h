// A private-profile (INI) file, read and written with the Windows profile rules: section and
// key names compared without regard to ASCII case, spaces around names and values trimmed,
// first matching section and key win; a write replaces the value in place (or appends the key
// to its section, or the section to the file) and keeps every other line byte for byte.
// Values are bytes (code page 932 in this program's files).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace quelmo {

// The value of key in section of the file at path, or fallback when the file, section or key
// is missing.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, const std::string& path);

// Writes one key; creates the file and the section when missing. Added lines end like the
// file's first line (CR LF in a new file). The file is replaced as a whole through a new file
// beside it, so a failed write leaves it as it was. Fails when the file cannot be read or
// written.
std::optional<Failure> WritePrivateProfileString(std::string_view section, std::string_view key,
                                                 std::string_view value, const std::string& path);

}  // namespace quelmo
