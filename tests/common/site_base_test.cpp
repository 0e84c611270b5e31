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

// A user name or password in the address would go into every row and report line; the site
// needs none, so such an address is refused.
TEST(NormalizeSiteBase, RefusesAnAddressThatCarriesCredentials) {
  const struct {
    const char* address;
    bool credentials;
  } cases[] = {
      {"https://user:secret@www.quelmo.jp", true},
      {"https://user@www.quelmo.jp/", true},
      {"http://:secret@127.0.0.1:8080", true},
      {"https://@www.quelmo.jp", true},
      {"http://www.quelmo.jp:80@evil.test", true},
      {"https://www.quelmo.jp/mirror@2", false},  // in the path, not before the host
      {"https://www.quelmo.jp", false},
      {"www.quelmo.jp@x", false},  // no scheme: refused for that reason alone
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CarriesCredentials(c.address), c.credentials) << c.address;
    if (c.credentials) {
      EXPECT_FALSE(NormalizeSiteBase(c.address).has_value()) << c.address;
    }
  }
  EXPECT_EQ(NormalizeSiteBase("https://www.quelmo.jp/mirror@2"), "https://www.quelmo.jp/mirror@2");
}

}  // namespace
}  // namespace quelmo
