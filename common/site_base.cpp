#include "common/site_base.h"

namespace quelmo {

std::optional<std::string> NormalizeSiteBase(std::string_view address) {
  std::string base(address);
  while (!base.empty() && base.back() == '/') base.pop_back();
  size_t hostStart;
  if (base.rfind("https://", 0) == 0) {
    hostStart = 8;
  } else if (base.rfind("http://", 0) == 0) {
    hostStart = 7;
  } else {
    return std::nullopt;
  }
  const std::string_view rest = std::string_view(base).substr(hostStart);
  if (rest.empty() || rest.front() == '/') return std::nullopt;
  // Whitespace, controls, queries and fragments would change what a listing address means.
  for (const unsigned char c : rest) {
    if (c <= 0x20 || c == 0x7F || c == '?' || c == '#' || c == '"' || c == '\\') {
      return std::nullopt;
    }
  }
  return base;
}

}  // namespace quelmo
