/*
 * Tests FindNextPageLink against a table of page lines, each paired with the absolute address it
 * must find, or nullptr when it must find none. The passing cases cover relative addresses
 * resolved against kPage, upper-case tags and attributes, unquoted values, &amp; in the address,
 * rel token lists, and a tag split over several lines. The failing cases are an abbr tag, rel
 * "nextpage", data-rel, another host and an empty page.
 */
#include "harvest/next_page_link.h"

#include <gtest/gtest.h>

#include "engine_fixtures.h"

namespace quelmo {
namespace {

// Relative hrefs resolve against this base: "?page=2" keeps the path and adds the query, and
// "page/2/" is appended after the trailing slash.
constexpr const char* kPage = "https://www.quelmo.jp/sekkotsu-seitai/list/reg_13/";

struct NextCase {
  std::vector<std::string> lines;
  const char* address;  // nullptr: no next page
};

TEST(FindNextPageLink, FindsTheNextPageInTheWaysTheSiteMayWriteIt) {
  const NextCase cases[] = {
      {{"<link rel=\"next\" href=\"?page=2\">"},
       "https://www.quelmo.jp/sekkotsu-seitai/list/reg_13/?page=2"},
      {{"<a href='/sekkotsu-seitai/list/reg_13/page/2/' class='pager' rel='next'>次へ</a>"},
       "https://www.quelmo.jp/sekkotsu-seitai/list/reg_13/page/2/"},
      {{"  <A CLASS=\"x\" REL=\"Next\" HREF=\"page/2/\">&gt;</A>"},
       "https://www.quelmo.jp/sekkotsu-seitai/list/reg_13/page/2/"},
      {{"<a rel=next href=https://www.quelmo.jp/x/?p=2&amp;sort=new>"},
       "https://www.quelmo.jp/x/?p=2&sort=new"},
      {{"<a rel=\"nofollow next\" href=\"?page=3\">"},
       "https://www.quelmo.jp/sekkotsu-seitai/list/reg_13/?page=3"},
      // A tag broken over lines, after links that are not the next page.
      {{"<a href=\"?page=1\" rel=\"prev\">前へ</a>", "<a class=\"pager\"", "   rel=\"next\"",
        "   href=\"?page=3\">次へ</a>"},
       "https://www.quelmo.jp/sekkotsu-seitai/list/reg_13/?page=3"},
      // A disabled button without an address does not hide the real link.
      {{"<a rel=\"next\" class=\"off\">", "<link rel=\"next\" href=\"?page=4\">"},
       "https://www.quelmo.jp/sekkotsu-seitai/list/reg_13/?page=4"},
      {{"<a href=\"?page=2\">2</a>", "<abbr rel=\"next\" href=\"?page=9\">"}, nullptr},
      {{"<a rel=\"nextpage\" href=\"?page=2\">"}, nullptr},
      {{"<a href=\"?page=2\" data-rel=\"next\">"}, nullptr},
      {{"<a rel=\"next\" href=\"https://other.example/list/?page=2\">"}, nullptr},
      {{}, nullptr},
  };
  for (const NextCase& c : cases) {
    const std::optional<SiteLink> next = FindNextPageLink(test::PageOf(c.lines), kPage);
    // NextCase has no name, so a failure is labelled by its first line; the empty check keeps
    // front() off an empty vector.
    const std::string shown = c.lines.empty() ? "(empty page)" : c.lines.front();
    if (c.address == nullptr) {
      EXPECT_FALSE(next.has_value()) << shown;
    } else {
      // ASSERT rather than EXPECT, so next-> is never read from an empty optional; a failure here
      // ends the loop, and later cases go unchecked.
      ASSERT_TRUE(next.has_value()) << shown;
      EXPECT_EQ(next->address, c.address) << shown;
    }
  }
}

}  // namespace
}  // namespace quelmo
