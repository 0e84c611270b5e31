// The pages of the demo site, rendered from the templates and the made-up shops.
#pragma once

#include <string>
#include <string_view>

namespace quelmo::demo {

struct DemoPage {
  int status = 200;
  std::string html;  // UTF-8
};

// The page at path (without a query): the top page "/", a listing
// "<category root>/list/reg_<code>/" (pageParameter: the value of its "page" query, empty for
// the first page), a shop "<category root>/shop/<id>/", or a 404 page. shopsPerListing: the
// site's setting (demo_shops.h).
DemoPage RenderDemoPage(std::string_view path, int shopsPerListing,
                        std::string_view pageParameter = "");

}  // namespace quelmo::demo
