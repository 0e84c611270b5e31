// The tool's name and version, as its messages and --version give them.
#pragma once

#include <string>
#include <string_view>

namespace quelmo {

inline constexpr std::string_view kProgramName = "quelmo-harvest";
inline constexpr std::string_view kProgramVersion = QUELMO_VERSION;  // the project's, from CMake

// A message for stderr, led by the program's name as every tool's are: "quelmo-harvest: ...\n".
inline std::string ProgramMessage(std::string_view message) {
  return std::string(kProgramName) + ": " + std::string(message) + "\n";
}

}  // namespace quelmo
