// Addresses read with libcurl's URL parser: a link found on a page of the directory site,
// resolved against the page's own address and kept only while it stays on the site; and whether
// an address names this machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmo {

struct SiteLink {
  std::string address;       // absolute, e.g. "https://www.quelmo.jp/shop/1/?p=2"
  std::string pathAndQuery;  // the same without scheme and host, e.g. "/shop/1/?p=2"
};

// Resolves href (relative, root-relative or absolute) against pageAddress with libcurl's URL
// parser. nullopt when the result is not http or https, leaves the page's host or port, or
// cannot be parsed. Bytes outside printable ASCII (UTF-8 paths, spaces) come back
// percent-encoded, and the fragment is dropped: it names a place in a page, not a page.
std::optional<SiteLink> ResolveSiteLink(std::string_view pageAddress, std::string_view href);

// Whether the address's host is this machine: 127.0.0.0/8, ::1 or localhost. A test site there
// may be asked faster than the real one.
bool IsLoopbackAddress(std::string_view address);

}  // namespace quelmo
