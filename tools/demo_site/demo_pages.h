// The pages of the demo site, rendered from the templates and the made-up shops.
#pragma once

#include <string>
#include <string_view>

#include "tools/demo_site/demo_roster.h"
#include "tools/demo_site/loopback_http_server.h"

namespace quelmo::demo {

struct DemoPage {
  int status = 200;
  std::string html;  // UTF-8; the body, whatever its type
  std::string_view contentType = kHtmlType;
};

// The page at path (without a query): the top page "/", a listing
// "<category root>/list/reg_<code>/" (pageParameter: the value of its "page" query, empty for
// the first page) with the shops the roster has it link now, the detail page of a shop it
// links "<category root>/shop/<id>/", or a 404 page.
DemoPage RenderDemoPage(std::string_view path, const ShopRoster& roster,
                        std::string_view pageParameter = "");
// The same for a site whose shops never change; shopsPerListing: the site's setting
// (demo_shops.h).
DemoPage RenderDemoPage(std::string_view path, int shopsPerListing,
                        std::string_view pageParameter = "");

}  // namespace quelmo::demo
