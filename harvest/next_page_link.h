// The link from one page of a listing to the next: the listing announces it as an <a> or a
// <link> tag with rel="next".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/site_link.h"

namespace quelmo {

// The first <a ...> or <link ...> tag whose rel holds the word "next" (quoted with ' or ", or
// not at all; attributes in any order; tag and attribute names in any case; a tag may span
// lines), with its href resolved against pageAddress. nullopt when there is no such tag, when
// it has no href, or when the href leaves the site (another host or port, not http/https).
std::optional<SiteLink> FindNextPageLink(const std::vector<std::string>& lines,
                                         std::string_view pageAddress);

}  // namespace quelmo
