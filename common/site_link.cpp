#include "common/site_link.h"

#include <memory>

#include <arpa/inet.h>
#include <curl/curl.h>

#include "platform/ascii_case.h"

namespace quelmo {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// A part of a parsed address; nullopt when the address has none.
std::optional<std::string> Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* raw = nullptr;
  // libcurl reports a missing part as an error code; a null result is refused as well, so nullopt
  // stands for both.
  if (curl_url_get(url, part, &raw, flags) != CURLUE_OK || raw == nullptr) return std::nullopt;
  // Owned only so curl_free runs after the copy below, even if that copy throws.
  const std::unique_ptr<char, CurlTextDeleter> owned(raw);
  return std::string(raw);
}

// libcurl's parser refuses spaces and controls and would pass raw UTF-8 through untouched:
// both are escaped before it sees the text. An existing "%xx" is left as it is.
std::string EscapeOutsidePrintableAscii(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Printable ASCII includes "%", so an existing "%E3" stays as it is, while a space becomes
    // "%20" and a UTF-8 byte 0xE3 becomes "%E3".
    if (byte > 0x20 && byte < 0x7F) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

UrlHandle ParsePageAddress(std::string_view pageAddress) {
  UrlHandle url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL,
                           EscapeOutsidePrintableAscii(pageAddress).c_str(), 0) != CURLUE_OK) {
    return nullptr;
  }
  return url;
}

// Where href leads from the parsed page: relative, root-relative or absolute, resolved as a
// browser would (setting an address on a parsed one resolves it against that one). Null when
// href cannot be parsed.
UrlHandle Resolve(CURLU* page, std::string_view href) {
  // A duplicate, so resolving leaves the page handle unchanged for callers that read its parts
  // afterwards.
  UrlHandle target(curl_url_dup(page));
  if (!target || curl_url_set(target.get(), CURLUPART_URL,
                              EscapeOutsidePrintableAscii(href).c_str(), 0) != CURLUE_OK) {
    return nullptr;
  }
  return target;
}

bool IsWebScheme(const std::optional<std::string>& scheme) {
  return scheme == "http" || scheme == "https";
}

// The host as the site is known by: "www.quelmo.jp" and "quelmo.jp" are one site.
std::string SiteHost(std::string_view host) {
  std::string folded = LowerAscii(host);
  if (folded.starts_with("www.")) folded.erase(0, 4);
  return folded;
}

}  // namespace

std::optional<std::string> RedirectOnSite(std::string_view fromAddress, std::string_view location) {
  const UrlHandle from = ParsePageAddress(fromAddress);
  if (!from) return std::nullopt;
  const UrlHandle to = Resolve(from.get(), location);
  if (!to) return std::nullopt;
  const std::optional<std::string> fromScheme = Part(from.get(), CURLUPART_SCHEME);
  const std::optional<std::string> toScheme = Part(to.get(), CURLUPART_SCHEME);
  const std::optional<std::string> fromHost = Part(from.get(), CURLUPART_HOST);
  const std::optional<std::string> toHost = Part(to.get(), CURLUPART_HOST);
  // The same scheme, or http upgraded to https; https to http is refused.
  const bool schemeKept = IsWebScheme(toScheme) &&
                          (toScheme == fromScheme || (fromScheme == "http" && toScheme == "https"));
  if (!schemeKept || !fromHost || !toHost || SiteHost(*fromHost) != SiteHost(*toHost) ||
      Part(from.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT) !=
          Part(to.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT)) {
    return std::nullopt;
  }
  return Part(to.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
}

bool IsLoopbackAddress(std::string_view address) {
  const UrlHandle url = ParsePageAddress(address);
  if (!url) return false;
  const std::optional<std::string> host = Part(url.get(), CURLUPART_HOST);
  if (!host) return false;
  if (EqualIgnoringAsciiCase(*host, "localhost") || *host == "[::1]") return true;
  in_addr ipv4{};
  return inet_pton(AF_INET, host->c_str(), &ipv4) == 1 && (ntohl(ipv4.s_addr) >> 24) == 127;
}

std::optional<SiteLink> ResolveSiteLink(std::string_view pageAddress, std::string_view href) {
  const UrlHandle page = ParsePageAddress(pageAddress);
  if (!page) return std::nullopt;
  const std::optional<std::string> pageScheme = Part(page.get(), CURLUPART_SCHEME);
  const std::optional<std::string> pageHost = Part(page.get(), CURLUPART_HOST);
  const std::optional<std::string> pagePort = Part(page.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!IsWebScheme(pageScheme) || !pageHost || !pagePort) return std::nullopt;

  const UrlHandle link = Resolve(page.get(), href);
  if (!link) return std::nullopt;
  const std::optional<std::string> host = Part(link.get(), CURLUPART_HOST);
  if (!IsWebScheme(Part(link.get(), CURLUPART_SCHEME)) || !host ||
      !EqualIgnoringAsciiCase(*host, *pageHost) ||
      Part(link.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT) != pagePort) {
    return std::nullopt;
  }
  // Removing the fragment before reading the address keeps it out of both returned strings.
  curl_url_set(link.get(), CURLUPART_FRAGMENT, nullptr, 0);
  std::optional<std::string> address = Part(link.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
  std::optional<std::string> path = Part(link.get(), CURLUPART_PATH);
  if (!address || !path) return std::nullopt;
  if (const std::optional<std::string> query = Part(link.get(), CURLUPART_QUERY)) {
    *path += "?" + *query;
  }
  return SiteLink{std::move(*address), std::move(*path)};
}

}  // namespace quelmo
