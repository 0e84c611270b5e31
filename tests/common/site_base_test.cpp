#include "common/site_base.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

TEST(NormalizeSiteBase, AcceptsHttpAndHttpsWithoutTrailingSlash) {
  EXPECT_EQ(NormalizeSiteBase("https://www.quelmo.jp"), "https://www.quelmo.jp");
  EXPECT_EQ(NormalizeSiteBase("https://www.quelmo.jp/"), "https://www.quelmo.jp");
  EXPECT_EQ(NormalizeSiteBase("http://127.0.0.1:8080//"), "http://127.0.0.1:8080");
  EXPECT_EQ(NormalizeSiteBase("http://host/mirror/"), "http://host/mirror");
  EXPECT_EQ(NormalizeSiteBase(kDefaultSiteBase), std::string(kDefaultSiteBase));
}

TEST(NormalizeSiteBase, RejectsOtherSchemesAndAddressesThatWouldChangeTheListingPath) {
  for (const char* bad :
       {"", "www.quelmo.jp", "ftp://quelmo.jp", "file:///etc", "https://", "https:///path",
        "https://host/?q=1", "https://host/#top", "https://ho st", "javascript:alert(1)"}) {
    EXPECT_FALSE(NormalizeSiteBase(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace quelmo
