// How the fetcher reaches the site: directly (the default), through a proxy the user names, or
// through the proxy the environment names.
#pragma once

#include <string>
#include <string_view>

#include "platform/failure.h"

namespace quelmo {

struct ProxyChoice {
  enum class Route {
    kDirect,  // whatever the environment says
    kProxy,   // through address
    kSystem,  // https_proxy, HTTPS_PROXY, http_proxy, all_proxy and no_proxy, as libcurl reads them
  };
  Route route = Route::kDirect;
  std::string address;  // "http://host:port" or "socks5h://host:port", for kProxy only

  bool operator==(const ProxyChoice&) const = default;
};

// "http://host:port", "socks5h://host:port" (a trailing "/" allowed; the scheme in any case) or
// "system". A proxy with a user name or password is refused: it would be kept in the clear in a
// settings file or a shell's history. The failure's reason says what is accepted (Japanese,
// UTF-8) and never repeats the value, which may hold a password.
Result<ProxyChoice> ParseProxyChoice(std::string_view value);

}  // namespace quelmo
