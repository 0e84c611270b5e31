/*
 * Renders each page of the demo site as HTML by filling {{slot}} templates with strings.
 * RenderDemoPage dispatches on the path. The top page lists every prefecture of categories 1 and 2
 * with its announced shop count. A listing page shows the slice of its roster-linked shops that
 * the requested page holds, plus a pager. A shop page picks one of three layouts from the shop's
 * ShopLayout. Fill is the only template engine and throws on a slot with no value. Text from the
 * made-up shops passes through EscapeHtml before it goes into markup, and any other path gets the
 * 404 page.
 */
#include "tools/demo_site/demo_pages.h"

#include <map>
#include <stdexcept>

#include "common/json_string.h"
#include "harvest/catalog.h"
#include "tools/demo_site/demo_paging.h"
#include "tools/demo_site/demo_shops.h"
#include "tools/demo_site/demo_templates.h"

namespace quelmo::demo {
namespace {

using Slots = std::map<std::string, std::string, std::less<>>;

// Replaces every "{{name}}" with its value; a slot without a value is a bug in this file.
std::string Fill(std::string_view text, const Slots& slots) {
  // Text before each slot is copied as is, and values are never scanned again, so a value
  // containing "{{" is not expanded.
  std::string out;
  while (true) {
    const size_t open = text.find("{{");
    if (open == std::string_view::npos) break;
    const size_t close = text.find("}}", open);
    const auto value = slots.find(text.substr(open + 2, close - open - 2));
    // Throws logic_error on an unclosed "{{" or a name missing from slots, quoting up to 40 bytes
    // from the slot's start.
    if (close == std::string_view::npos || value == slots.end()) {
      throw std::logic_error("template slot without a value near: " +
                             std::string(text.substr(open, 40)));
    }
    out.append(text.substr(0, open)).append(value->second);
    text.remove_prefix(close + 2);
  }
  // Appends whatever follows the last slot.
  return out.append(text);
}

// Multi-byte UTF-8 passes through byte by byte unchanged, since no lead or continuation byte
// equals these ASCII characters; a single quote is left as is.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// 1234 -> "1,234", as the site writes counts.
std::string WithThousands(int value) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it, so for
    // "1234567" it lands at i=1 and i=4, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// prefecture is 1-based, while kPrefectureNames starts at index 0.
std::string PrefectureName(int prefecture) { return std::string(kPrefectureNames[prefecture - 1]); }

std::string Header(const std::string& title, const std::string& bodyClass,
                   const std::string& headExtra = "") {
  // title and headExtra go in unescaped, which is why ShopPage escapes the shop's name itself;
  // each title gets the "｜QUELMO" suffix.
  return Fill(kPageHeaderTemplate,
              {{"title", title + "｜QUELMO"}, {"bodyClass", bodyClass}, {"headExtra", headExtra}});
}

std::string Footer() { return std::string(kPageFooterTemplate); }

DemoPage TopPage(int shopsPerListing) {
  std::string sections;
  for (int category = 1; category <= 2; ++category) {
    sections += "  <section class=\"area_list\">\n    <h2>" + std::string(CategoryLabel(category)) +
                "</h2>\n    <ul>\n";
    for (int prefecture = 1; prefecture <= static_cast<int>(kPrefectureNames.size());
         ++prefecture) {
      // Each link reads as the prefecture name followed by its count with thousands commas in
      // full-width parentheses.
      sections += "      <li><a href=\"" + ListingPath(category, prefecture) + "\">" +
                  PrefectureName(prefecture) + "（" +
                  WithThousands(AnnouncedShopCount(category, prefecture, shopsPerListing)) +
                  "）</a></li>\n";
    }
    sections += "    </ul>\n  </section>\n";
  }
  return {200, Fill(kTopPageTemplate, {{"header", Header("店舗検索", "page_top")},
                                       {"sections", sections},
                                       {"footer", Footer()}})};
}

DemoPage NotFoundPage() {
  return {404,
          Fill(kNotFoundPageTemplate,
               {{"header", Header("ページが見つかりません", "page_error")}, {"footer", Footer()}})};
}

DemoPage ListingPage(int category, int prefecture, int shopsPerListing, const LinkedShops& shops,
                     int page) {
  const std::string listing = ListingPath(category, prefecture);
  const std::string label(CategoryLabel(category));
  const int count = AnnouncedShopCount(category, prefecture, shopsPerListing);
  const int pageCount = ListingPageCount(count, shopsPerListing);
  // Pages outside 1 to pageCount, including the 0 that a malformed page parameter yields, get the
  // site's 404 page.
  if (page < 1 || page > pageCount) return NotFoundPage();
  const ShopNumbers numbers = ShopsOnListingPage(count, shopsPerListing, page);
  std::string cards;
  for (int place = numbers.first; place <= numbers.last; ++place) {
    // place is the 1-based position in the listing, and shops.numbers maps it to the shop number
    // that the roster links there.
    const DemoShop shop = MakeShop(category, prefecture, shops.numbers[place - 1]);
    cards += Fill(kListingCardTemplate, {{"id", std::to_string(shop.id)},
                                         {"number", std::to_string(place)},
                                         {"path", shop.path},
                                         {"name", EscapeHtml(shop.name)},
                                         {"address", EscapeHtml(shop.address)},
                                         {"reviews", std::to_string(shop.reviews)}});
  }
  // With a count of 0, ShopsOnListingPage returns last 0, which is below first 1, so no card is
  // made and the empty template stands in.
  if (cards.empty()) cards = kListingEmptyTemplate;
  std::string pager;
  // Every page, later ones included, names the first page as canonical.
  std::string headExtra = "<link rel=\"canonical\" href=\"" + listing + "\">";
  // The first page gets the template pager only when more pages follow. Later pages get the
  // previous/next pager and, unless they are the last, a relative rel=next link in the head. A
  // single-page listing has no pager.
  if (page == 1 && pageCount > 1) {
    pager = Fill(kListingPagerTemplate, {{"listing", listing}});
  } else if (page > 1) {
    pager = LaterPagePager(listing, page, pageCount);
    headExtra += LaterPageHeadLink(page, pageCount);
  }
  const std::string title = PrefectureName(prefecture) + "の" + label;
  return {200, Fill(kListingPageTemplate, {{"header", Header(title, "page_list", headExtra)},
                                           {"categoryRoot", std::string(CategoryRoot(category))},
                                           {"category", label},
                                           {"prefecture", PrefectureName(prefecture)},
                                           {"count", WithThousands(count)},
                                           {"cards", cards},
                                           {"pager", pager},
                                           {"footer", Footer()}})};
}

DemoPage ShopPage(const DemoShop& shop) {
  const std::string label(CategoryLabel(shop.category));
  // jsonName goes through JsonString rather than EscapeHtml because it feeds the structured data
  // template, and schemaType is MedicalClinic for category 1 and HealthAndBeautyBusiness for any
  // other.
  Slots slots{
      {"id", std::to_string(shop.id)},
      {"path", shop.path},
      {"listing", ListingPath(shop.category, shop.prefecture)},
      {"categoryRoot", std::string(CategoryRoot(shop.category))},
      {"category", label},
      {"schemaType", shop.category == 1 ? "MedicalClinic" : "HealthAndBeautyBusiness"},
      {"prefecture", PrefectureName(shop.prefecture)},
      {"name", EscapeHtml(shop.name)},
      {"jsonName", JsonString(shop.name)},
      {"kana", EscapeHtml(shop.kana)},
      {"postalCode", shop.postalCode},
      {"address", EscapeHtml(shop.address)},
      {"building", EscapeHtml(shop.building)},
      {"station", EscapeHtml(shop.station)},
      {"walkMinutes", std::to_string(shop.walkMinutes)},
      {"inquiryPhone", shop.inquiryPhone},
      {"reservationPhone", shop.reservationPhone},
      {"creditCards", EscapeHtml(shop.creditCards)},
      {"parking", EscapeHtml(shop.parking)},
      {"features", EscapeHtml(shop.features)},
      {"reviews", std::to_string(shop.reviews)},
      {"latitude", shop.latitude},
      {"longitude", shop.longitude},
  };
  // Sparse swaps both the page template and the data template, while decorated swaps only the page
  // template and keeps the geo data.
  std::string_view page = kCompleteShopTemplate;
  std::string_view data = kShopDataWithGeoTemplate;
  if (shop.layout == ShopLayout::kSparse) {
    page = kSparseShopTemplate;
    data = kShopDataTemplate;
  } else if (shop.layout == ShopLayout::kDecorated) {
    page = kDecoratedShopTemplate;
  }
  // The data template is filled before header and footer are added to slots, so it cannot use
  // them; its result then goes into the head.
  slots["header"] = Header(EscapeHtml(shop.name) + "（" + PrefectureName(shop.prefecture) + "）",
                           "page_shop", Fill(data, slots));
  slots["footer"] = Footer();
  return {200, Fill(page, slots)};
}

}  // namespace

DemoPage RenderDemoPage(std::string_view path, const ShopRoster& roster,
                        std::string_view pageParameter) {
  if (path == "/") return TopPage(roster.shopsPerListing());
  // A listing path always renders as a listing, even as the 404 page for an out-of-range page, and
  // the roster decides which shops it links.
  if (const auto listing = ListingAt(path)) {
    return ListingPage(listing->category, listing->prefecture, roster.shopsPerListing(),
                       *roster.Linked(*listing), RequestedListingPage(pageParameter));
  }
  // A shop path matches only if the roster links that shop number in its category and prefecture,
  // so a well-formed path to an unlinked shop gets the 404 page.
  if (const auto shop = ShopAtPath(path);
      shop && roster.Linked({shop->category, shop->prefecture})->Has(shop->number)) {
    return ShopPage(*shop);
  }
  return NotFoundPage();
}

DemoPage RenderDemoPage(std::string_view path, int shopsPerListing,
                        std::string_view pageParameter) {
  // Builds a temporary ShopRoster from shopsPerListing on each call, so no roster state carries
  // over between calls.
  return RenderDemoPage(path, ShopRoster(shopsPerListing), pageParameter);
}

}  // namespace quelmo::demo
