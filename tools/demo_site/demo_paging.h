// A listing's pages. With the built-in counts a listing's shops spread over pages of
// kShopsPerListingPage: page n is its address with "?page=n", and every page but the last names
// the next one with rel="next". With a set count the first page links every shop.
#pragma once

#include <string>
#include <string_view>

namespace quelmo::demo {

// How many pages the listing has; 1 for a listing without shops.
int ListingPageCount(int announcedShops, int shopsPerListing);

// The place in its listing (1-based) of the first and the last shop linked on page.
struct ShopNumbers {
  int first = 1;
  int last = 0;  // below first when the page links none
};
ShopNumbers ShopsOnListingPage(int announcedShops, int shopsPerListing, int page);

// The value of the "page" parameter in a request target's query; empty when there is none.
std::string_view PageParameter(std::string_view target);
// The page that the "page" parameter asks for: 1 when it is absent, 0 when it is not a page
// number.
int RequestedListingPage(std::string_view pageParameter);

// The pager under the shops of page 2 or later: back to the page before and, unless it is the
// last, on to the next one with rel="next" (root-relative).
std::string LaterPagePager(const std::string& listingPath, int page, int pageCount);
// For the head of page 2 or later: the next page as a <link rel="next"> (relative), or nothing
// on the last page.
std::string LaterPageHeadLink(int page, int pageCount);

}  // namespace quelmo::demo
