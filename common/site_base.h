// The directory site's base address: one built-in default, overridable by a setting.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmo {

inline constexpr std::string_view kDefaultSiteBase = "https://www.quelmo.jp";

// An http or https address with a host, without its trailing "/"; nullopt for anything else,
// and for an address that carries credentials: they would be written into every row.
std::optional<std::string> NormalizeSiteBase(std::string_view address);

// Whether the address names a user (and perhaps a password) before its host: "user:pw@host".
bool CarriesCredentials(std::string_view address);

}  // namespace quelmo
