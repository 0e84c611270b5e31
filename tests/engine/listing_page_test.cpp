/*
 * Tests the readers of a listing page: the shop count read from the line after the count element,
 * whether a page carries that element at all, and which lines link a shop and the path each gives.
 * Each test runs a table of fixture pages or literal lines through the reader and names the
 * failing case in its message.
 */
#include "harvest/listing_page.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixtures.h"

namespace quelmo::test {
namespace {

// Never asks to stop, so ReadShopCount reads the whole page.
const StopCheck kNeverStop = [] { return false; };

// A page with the count element is a listing page even when its count reads as 0; one without
// it (an error or maintenance page) is not.
TEST(ListingPage, ShopCount_ReadFromTheLineAfterTheCountElement) {
  const struct {
    const char* fixture;
    int count;
    bool announces;
  } cases[] = {
      {"listing_count_thousands.html", 1234, true},  // "<strong>1,234</strong>"
      {"listing_more_links_than_count.html", 3, true}, {"listing_count_zero.html", 0, true},
      {"listing_count_with_unit.html", 0, true},     // "12件" is not a number
      {"listing_count_on_last_line.html", 0, true},  // no line after the element
      {"listing_without_shops.html", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadShopCount(FixtureLines(c.fixture), kNeverStop), c.count) << c.fixture;
    EXPECT_EQ(AnnouncesShopCount(FixtureLines(c.fixture)), c.announces) << c.fixture;
  }
  // An empty page has no count element, so it announces no count.
  EXPECT_FALSE(AnnouncesShopCount({}));
}

TEST(ListingPage, ShopCount_OddCountLines) {
  const struct {
    std::vector<std::string> lines;
    int count;
  } cases[] = {
      {{"<span class=\"count_num\">", " 7 "}, 7},
      {{"<span class=\"count_num\">", "-3"}, -3},
      {{"<span class=\"count_num\">", "99999999999"}, 0},  // does not fit
      {{"<span class=\"count_num\">", "1\xE3\x81"}, 0},    // not well-formed UTF-8
      {{"<span class=\"count_label\">", "5", "<span class=\"count_num\">", "8"}, 8},
      {{"<div class=\"count_num\">", "5"}, 0},  // the element must be a span
  };
  // The count line is trimmed and may be negative. A number too big for an int or bytes that are
  // not UTF-8 give 0. Only the line after a count_num span counts, so the 5 after count_label is
  // skipped and 8 is read.
  for (const auto& c : cases) EXPECT_EQ(ReadShopCount(c.lines, kNeverStop), c.count);
}

TEST(ListingPage, ShopCount_StopRequestedBeforeTheElement_GivesZero) {
  const std::vector<std::string> lines{"<p>", "<span class=\"count_num\">", "5"};
  int checks = 0;
  // The check asks to stop on its first call, so reading ends before the element and gives 0, and
  // checks stays at 1.
  EXPECT_EQ(ReadShopCount(lines, [&] { return ++checks > 0; }), 0);
  EXPECT_EQ(checks, 1);
}

TEST(ListingPage, ShopLinkLines) {
  const struct {
    std::string line;
    bool isLink;
    std::optional<std::string> path;
  } cases[] = {
      {R"(<a href="/sekkotsu-seitai/shop/1/" class="shop_detail_link">)", true,
       "/sekkotsu-seitai/shop/1/"},
      {"\t  <a class=\"shop_detail_link\" href=\"/relaxation-esthe/shop/2/\">\r", true,
       "/relaxation-esthe/shop/2/"},
      {R"(<a class="shop_detail_link">)", true, std::nullopt},
      {R"(<a href=/sekkotsu-seitai/shop/3/ class=shop_detail_link>)", true, std::nullopt},
      {"<a", false, std::nullopt},
      {"<a\thref=\"/x/\" class=\"shop_detail_link\">", false, std::nullopt},
      {R"(<A HREF="/x/" CLASS="shop_detail_link">)", false, std::nullopt},
      {R"(<li><a href="/x/" class="shop_detail_link">)", false, std::nullopt},
      {R"(<a href="/x/" class="card-link">)", false, std::nullopt},
  };
  // A link line starts with lowercase "<a " after leading blanks and holds the shop_detail_link
  // class. A path comes only from a double-quoted href.
  for (const auto& c : cases) {
    EXPECT_EQ(IsShopLinkLine(c.line), c.isLink) << c.line;
    if (c.isLink) {
      EXPECT_EQ(ShopLinkPath(c.line), c.path) << c.line;
    }
  }
}

}  // namespace
}  // namespace quelmo::test
