// Values that look random but follow from their inputs alone, so that the same seed gives the
// demo site the same faults and the same shops again.
#pragma once

#include <cstdint>
#include <string_view>

namespace quelmo::demo {

// A well-mixed 64-bit value from any 64-bit input (splitmix64's finaliser).
inline uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

inline uint64_t HashText(std::string_view text) {
  uint64_t hash = 0xCBF29CE484222325u;  // FNV-1a
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  return hash;
}

// A share in [0, 1) from a mixed value.
inline double UnitShare(uint64_t mixed) {
  return static_cast<double>(mixed >> 11) / static_cast<double>(1ull << 53);
}

}  // namespace quelmo::demo
