// The demo site's page templates: modern-looking markup with "{{name}}" slots that
// demo_pages.cpp fills in.
#pragma once

#include <string_view>

namespace quelmo::demo {

extern const std::string_view kPageHeaderTemplate;  // site header, shared by every page
extern const std::string_view kPageFooterTemplate;
extern const std::string_view kTopPageTemplate;
extern const std::string_view kListingPageTemplate;
extern const std::string_view kListingCardTemplate;  // one shop of a listing
extern const std::string_view kListingEmptyTemplate;
extern const std::string_view kListingPagerTemplate;
extern const std::string_view kNotFoundPageTemplate;

// The structured-data line of a detail page's head, with and without coordinates.
extern const std::string_view kShopDataWithGeoTemplate;
extern const std::string_view kShopDataTemplate;

// Detail pages, one per ShopLayout.
extern const std::string_view kCompleteShopTemplate;   // every field, notes below the hours
extern const std::string_view kSparseShopTemplate;     // no reviews, booking line, notes,
                                                       // coordinates or parking row
extern const std::string_view kDecoratedShopTemplate;  // notes in place of the hours row

}  // namespace quelmo::demo
