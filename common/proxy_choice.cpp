/*
 * Parses the proxy setting, which is either "system" in any case or a scheme from kSchemes
 * followed by a host and a port. The result is rebuilt from the lowercased scheme, the host and
 * the parsed port. Every other shape gets the same Malformed failure, and an address carrying
 * credentials gets its own failure.
 */
#include "common/proxy_choice.h"

#include <optional>

#include "common/site_base.h"
#include "platform/ascii_case.h"
#include "platform/whole_number.h"

namespace quelmo {
namespace {

constexpr std::string_view kSchemes[] = {"http", "socks5h"};

Failure Malformed() {
  return Failure{
      "http://ホスト:ポート、socks5h://ホスト:ポート、system のいずれかを指定してください。"};
}

bool IsNameCharacter(char c) { return IsAsciiAlphanumeric(c) || c == '.' || c == '-' || c == '_'; }

// A host name, an IPv4 address or a bracketed IPv6 address.
bool IsHost(std::string_view host) {
  // Between the brackets only hex digits, colons and dots are checked, as in [::1]; the size above
  // 2 rules out "[]".
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    return host.substr(1, host.size() - 2).find_first_not_of("0123456789abcdefABCDEF:.") ==
           std::string_view::npos;
  }
  if (host.empty()) return false;
  for (const char c : host) {
    if (!IsNameCharacter(c)) return false;
  }
  return true;
}

std::optional<long> PortOf(std::string_view text) {
  // Only digits reach the parser, so signs and blanks are refused; 0 and 65536 then fail the
  // range.
  if (text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const std::optional<long> port = ParseWholeNumber<long>(text);
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  return port;
}

}  // namespace

Result<ProxyChoice> ParseProxyChoice(std::string_view value) {
  if (EqualIgnoringAsciiCase(value, "system")) return ProxyChoice{ProxyChoice::Route::kSystem, ""};
  const std::size_t separator = value.find("://");
  if (separator == std::string_view::npos) return Malformed();
  const std::string scheme = LowerAscii(value.substr(0, separator));
  bool known = false;
  for (const std::string_view accepted : kSchemes) known = known || scheme == accepted;
  if (!known) return Malformed();

  // Checked on the whole value before it is split, so no credentials reach the result.
  if (CarriesCredentials(value)) {
    return Failure{
        "ユーザー名やパスワードを含むプロキシは使えません（平文のまま残るため）。"
        "認証の要らないプロキシを指定してください。"};
  }
  std::string_view authority = value.substr(separator + 3);
  if (authority.ends_with('/')) authority.remove_suffix(1);
  // The last colon, so "[::1]:3128" splits into the host "[::1]" and the port 3128.
  const std::size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos) return Malformed();
  const std::string_view host = authority.substr(0, colon);
  const std::optional<long> port = PortOf(authority.substr(colon + 1));
  if (!IsHost(host) || !port) return Malformed();
  return ProxyChoice{ProxyChoice::Route::kProxy,
                     scheme + "://" + std::string(host) + ":" + std::to_string(*port)};
}

}  // namespace quelmo
