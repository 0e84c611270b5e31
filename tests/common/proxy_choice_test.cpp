#include "common/proxy_choice.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

using Route = ProxyChoice::Route;

TEST(ParseProxyChoice, TakesAnHttpOrSocksProxyOrTheEnvironments) {
  const struct {
    const char* value;
    ProxyChoice choice;
  } cases[] = {
      {"http://127.0.0.1:3128", {Route::kProxy, "http://127.0.0.1:3128"}},
      {"HTTP://Proxy.Example.org:8080/", {Route::kProxy, "http://Proxy.Example.org:8080"}},
      {"socks5h://localhost:1080", {Route::kProxy, "socks5h://localhost:1080"}},
      {"http://[::1]:3128", {Route::kProxy, "http://[::1]:3128"}},
      {"http://proxy:0065535", {Route::kProxy, "http://proxy:65535"}},
      {"system", {Route::kSystem, ""}},
      {"SYSTEM", {Route::kSystem, ""}},
  };
  for (const auto& c : cases) {
    const Result<ProxyChoice> parsed = ParseProxyChoice(c.value);
    ASSERT_TRUE(parsed) << c.value;
    EXPECT_EQ(*parsed, c.choice) << c.value;
  }
}

TEST(ParseProxyChoice, RefusesOtherFormsWithoutRepeatingTheValue) {
  for (const char* bad :
       {"", "proxy:3128", "127.0.0.1:3128", "https://proxy:3128", "socks5://proxy:1080",
        "socks4://proxy:1080", "ftp://proxy:21", "http://proxy", "http://proxy:", "http://:3128",
        "http://proxy:0", "http://proxy:65536", "http://proxy:-1", "http://proxy:80/path",
        "http://proxy:80?x", "http://pro xy:80", "http://[zz]:80", "direct", " system"}) {
    const Result<ProxyChoice> parsed = ParseProxyChoice(bad);
    EXPECT_FALSE(parsed) << bad;
  }
}

TEST(ParseProxyChoice, RefusesAUserNameOrPasswordAndSaysWhy) {
  for (const char* withCredentials : {"http://user:secret@proxy:3128", "http://user@proxy:3128",
                                      "socks5h://:secret@proxy:1080"}) {
    const Result<ProxyChoice> parsed = ParseProxyChoice(withCredentials);
    ASSERT_FALSE(parsed) << withCredentials;
    EXPECT_NE(parsed.failure().reason.find("パスワード"), std::string::npos);
    EXPECT_EQ(parsed.failure().reason.find("secret"), std::string::npos);
  }
}

}  // namespace
}  // namespace quelmo
