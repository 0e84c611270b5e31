// The CSV a run against the demo site must write, worked out from the site's own shop
// generator and page layouts, never from the engine: the end-to-end tests hold a run's file
// against it.
#pragma once

#include <string>
#include <vector>

#include "tools/demo_site/demo_shops.h"

namespace quelmo::test {

// The row of shop as the pages of its layout give it, in code page 932, without a line end.
// base: the site address the run used, e.g. "http://127.0.0.1:8080".
std::string DemoShopRow(const demo::DemoShop& shop, const std::string& base);

// The row of a shop whose page could not be read: its address and nothing else.
std::string DemoEmptyRow(const std::string& url);

// Every shop of a clean run over categories x prefectures (in that order) with
// shopsPerListing shops a listing.
std::vector<demo::DemoShop> DemoRunShops(const std::vector<int>& categories,
                                         const std::vector<int>& prefectures, int shopsPerListing);

// The whole file of such a run: the header and one row per shop, each ending in CR LF.
std::string DemoRunFile(const std::vector<int>& categories, const std::vector<int>& prefectures,
                        int shopsPerListing, const std::string& base);

}  // namespace quelmo::test
