#include "common/site_link.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

constexpr const char* kPage = "https://www.quelmo.jp/sekkotsu-seitai/list/reg_13/?page=2";

struct FollowedCase {
  const char* href;
  const char* address;
  const char* pathAndQuery;
};

TEST(ResolveSiteLink, FollowsLinksThatStayOnTheSite) {
  const FollowedCase cases[] = {
      {"?page=3", "https://www.quelmo.jp/sekkotsu-seitai/list/reg_13/?page=3",
       "/sekkotsu-seitai/list/reg_13/?page=3"},
      {"page/3/", "https://www.quelmo.jp/sekkotsu-seitai/list/reg_13/page/3/",
       "/sekkotsu-seitai/list/reg_13/page/3/"},
      {"../reg_14/", "https://www.quelmo.jp/sekkotsu-seitai/list/reg_14/",
       "/sekkotsu-seitai/list/reg_14/"},
      {"/shop/123/", "https://www.quelmo.jp/shop/123/", "/shop/123/"},
      {"https://www.quelmo.jp/shop/123/", "https://www.quelmo.jp/shop/123/", "/shop/123/"},
      {"HTTPS://WWW.QUELMO.JP:443/shop/9/", "https://WWW.QUELMO.JP/shop/9/", "/shop/9/"},
      {"//www.quelmo.jp/shop/5/", "https://www.quelmo.jp/shop/5/", "/shop/5/"},
      {"/shop/123/#access", "https://www.quelmo.jp/shop/123/", "/shop/123/"},
      // UTF-8 and spaces never reach the CSV or the request raw.
      {"/shop/整体 院/", "https://www.quelmo.jp/shop/%E6%95%B4%E4%BD%93%20%E9%99%A2/",
       "/shop/%E6%95%B4%E4%BD%93%20%E9%99%A2/"},
      {"/shop/a%20b/", "https://www.quelmo.jp/shop/a%20b/", "/shop/a%20b/"},
  };
  for (const FollowedCase& c : cases) {
    const std::optional<SiteLink> link = ResolveSiteLink(kPage, c.href);
    ASSERT_TRUE(link.has_value()) << c.href;
    EXPECT_EQ(link->address, c.address) << c.href;
    EXPECT_EQ(link->pathAndQuery, c.pathAndQuery) << c.href;
  }
}

TEST(ResolveSiteLink, RefusesLinksThatLeaveTheSiteOrAreNotWebAddresses) {
  for (const char* href :
       {"https://evil.example/shop/1/", "//evil.example/shop/1/", "https://www.quelmo.jp:8443/",
        "http://www.quelmo.jp/shop/1/", "https://www.quelmo.jp.evil.example/",
        "ftp://www.quelmo.jp/file", "mailto:info@quelmo.jp", "javascript:next()"}) {
    EXPECT_FALSE(ResolveSiteLink(kPage, href).has_value()) << href;
  }
}

TEST(ResolveSiteLink, KeepsTheLoopbackPortOfATestSite) {
  EXPECT_EQ(ResolveSiteLink("http://127.0.0.1:40123/list/", "/list/?page=2")->address,
            "http://127.0.0.1:40123/list/?page=2");
  EXPECT_FALSE(ResolveSiteLink("http://127.0.0.1:40123/list/", "http://127.0.0.1:40124/x"));
  EXPECT_FALSE(ResolveSiteLink("http://localhost:40123/list/", "http://127.0.0.1:40123/x"));
}

TEST(ResolveSiteLink, RefusesAPageAddressThatIsNotAWebAddress) {
  EXPECT_FALSE(ResolveSiteLink("", "/shop/1/"));
  EXPECT_FALSE(ResolveSiteLink("file:///etc/passwd", "/shop/1/"));
}

TEST(IsLoopbackAddress, OnlyThisMachine) {
  for (const char* local : {"http://127.0.0.1:8080", "http://127.45.6.7", "https://localhost:9",
                            "http://LocalHost", "http://[::1]:8080"}) {
    EXPECT_TRUE(IsLoopbackAddress(local)) << local;
  }
  for (const char* remote :
       {"https://www.quelmo.jp", "http://128.0.0.1", "http://10.0.0.1", "http://localhost.example",
        "http://[::2]", "http://127.0.0.1.nip.io", ""}) {
    EXPECT_FALSE(IsLoopbackAddress(remote)) << remote;
  }
}

}  // namespace
}  // namespace quelmo
