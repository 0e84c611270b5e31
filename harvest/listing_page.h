// Reading a listing page of the directory site: how many shops it announces and which lines
// link to a shop's detail page.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/scan_stop.h"

namespace quelmo {

// The count of the first "<sp..." line holding "count_num"; the site writes the number on the
// line after it ("1,234" reads as 1234). 0 when there is no such element, when it is the last
// line, when the number carries anything else ("12件"), or when stopRequested turns true
// before the element is reached.
int ReadShopCount(const std::vector<std::string>& lines, const StopCheck& stopRequested);

// Whether the page has the shop-count element at all, as every listing page of the site does
// (a count of 0 included). A page without it is not a listing: a maintenance or error page.
bool AnnouncesShopCount(const std::vector<std::string>& lines);

// A line that starts with "<a " and holds "shop_detail_link". Each one counts as a shop.
bool IsShopLinkLine(std::string_view line);

// The root-relative path of a shop link line: from its first "/" up to the next double quote,
// in the page's own bytes. nullopt when either is missing.
std::optional<std::string> ShopLinkPath(std::string_view line);

}  // namespace quelmo
