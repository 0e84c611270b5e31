// Reading a fetched page back as raw lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

// Splits at CR LF, lone LF and lone CR. A break at the very end adds no empty line; bytes are
// left untouched (no conversion, no BOM handling).
std::vector<std::string> SplitPageLines(std::string_view bytes);

// The lines of the file at path; empty when there is no such file.
std::vector<std::string> ReadPageLines(const std::string& path);

}  // namespace quelmo
