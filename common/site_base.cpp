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
  if (rest.empty() || rest.front() == '/' || CarriesCredentials(address)) return std::nullopt;
  // Whitespace, controls, queries and fragments would change what a listing address means.
  for (const unsigned char c : rest) {
    if (c <= 0x20 || c == 0x7F || c == '?' || c == '#' || c == '"' || c == '\\') {
      return std::nullopt;
    }
  }
  return base;
}

bool CarriesCredentials(std::string_view address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return false;
  const std::string_view rest = address.substr(scheme + 3);
  // The authority ends at the path, the query or the fragment; a "@" in it ends the user part.
  return rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos;
}

}  // namespace quelmo
