// Reaching the site through a proxy, only when asked: a real tinyproxy on 127.0.0.1 between the
// tool (or its fetcher) and a fixture site, for http, for https through CONNECT, and for the
// environment's proxy as libcurl reads it. Skipped where tinyproxy is not installed.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/page_fetcher.h"
#include "tests/cli/harvest_cli_fixture.h"
#include "tests/cli/tinyproxy.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/test_certificate.h"

namespace quelmo::test {
namespace {

using Environment = std::map<std::string, std::string>;

constexpr char kListing[] = "/sekkotsu-seitai/list/reg_13/";
constexpr char kShop[] = "/sekkotsu-seitai/shop/1/";

const std::vector<std::string> kPaths{"/robots.txt", kListing, kShop};

// A folder, a proxy in its own part of it, and a site with one shop in Tokyo.
class ProxyTest : public HarvestCliFixture {
 protected:
  void SetUp() override {
    if (!TinyProxy::Installed()) GTEST_SKIP() << "tinyproxy is not installed";
    std::filesystem::create_directory(dir_.File("proxy"));
  }
  // Over plain http, so the tool itself can be run against it.
  void StartHttp() {
    site_ = std::make_unique<FixtureHttpServer>();
    ServeShop();
    proxy_ = TinyProxy::Start(dir_.File("proxy"));
    ASSERT_NE(proxy_, nullptr) << "tinyproxy did not start";
  }
  void ServeShop() {
    site_->Serve(kListing, "<span class=\"count_num\">\n1\n</span>\n<a href=\"" +
                               std::string(kShop) + "\" class=\"shop_detail_link\">shop</a>\n");
    site_->Serve(kShop, "<table>\n<th>施設名</th>\n<td>\nひかり接骨院\n</td>\n</table>\n");
  }

  // The tool in Tokyo's listing, with environment on top of this process's own.
  ChildResult RunTool(std::vector<std::string> more, const Environment& environment = {}) {
    std::vector<std::string> args =
        AtSite({"--out", outPath(), "--category", "1", "--pref", "13"}, site_->BaseUrl());
    args.insert(args.end(), more.begin(), more.end());
    return RunWith(args, environment);
  }
  ChildResult RunWith(const std::vector<std::string>& args, const Environment& environment) {
    Environment env = environment;
    env["TMPDIR"] = toolTmp();
    return ChildProcess(QUELMO_HARVEST_BIN, args, env, dir_.path()).Wait(kRunTimeout);
  }
  // What the proxy logged for each path of the run, asked by the tool through it.
  std::vector<std::string> ThroughProxy() const {
    std::vector<std::string> lines;
    for (const std::string& path : kPaths) lines.push_back("GET " + site_->Url(path) + " HTTP/1.1");
    return lines;
  }
  bool RowArrived() const {
    return ReadFileBytes(outPath()).find(site_->Url(kShop)) != std::string::npos;
  }

  std::unique_ptr<FixtureHttpServer> site_;
  std::unique_ptr<TinyProxy> proxy_;
};

TEST_F(ProxyTest, NamedHttpProxy_CarriesEveryRequestAndTheRowArrives) {
  StartHttp();
  // Its no_proxy must not send pages around the proxy the user named.
  const ChildResult result = RunTool({"--proxy", proxy_->Url()}, {{"no_proxy", "*"}});

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(proxy_->Requests(), ThroughProxy());
  EXPECT_EQ(site_->Requests(), kPaths);
  EXPECT_TRUE(RowArrived());
}

// A job's file names its proxy as the window's settings do, and its run goes through it.
TEST_F(ProxyTest, JobFilesProxy_CarriesEveryRequestOfTheJob) {
  StartHttp();
  std::filesystem::create_directories(dir_.File("config/quelmo/jobs"));
  std::string area(47, '0');
  area[13 - 1] = '1';
  WriteFileBytes(dir_.File("config/quelmo/jobs/tokyo.ini"),
                 "[Site]\r\nBaseUrl=" + site_->BaseUrl() + "\r\nProxy=" + proxy_->Url() +
                     "\r\n[Config]\r\nCategory1=1\r\nArea=" + area +
                     "\r\n[Job]\r\nOutDir=" + dir_.File("lists") + "\r\n");

  const ChildResult result =
      RunWith({"--job", "tokyo", "--pause-ms", "0"}, {{"XDG_CONFIG_HOME", dir_.File("config")}});

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(proxy_->Requests(), ThroughProxy());
  EXPECT_EQ(site_->Requests(), kPaths);
}

TEST_F(ProxyTest, WithoutProxyOption_TheEnvironmentsProxyIsNotUsed) {
  StartHttp();
  const ChildResult result = RunTool({}, {{"http_proxy", proxy_->Url()},
                                          {"HTTPS_PROXY", proxy_->Url()},
                                          {"all_proxy", proxy_->Url()}});

  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(proxy_->Requests().empty());
  EXPECT_EQ(site_->Requests(), kPaths);
  EXPECT_TRUE(RowArrived());
}

// "system" leaves the choice to the environment, as libcurl reads it: http_proxy in lower case
// only (HTTP_PROXY can be set by a web server's CGI caller), all_proxy for any scheme, no_proxy
// naming the hosts to reach directly.
TEST_F(ProxyTest, SystemProxy_FollowsTheEnvironment) {
  StartHttp();
  const std::string proxy = proxy_->Url();
  const struct {
    const char* what;
    Environment environment;
    bool throughProxy;
  } cases[] = {
      {"http_proxy", {{"http_proxy", proxy}}, true},
      {"all_proxy", {{"ALL_PROXY", proxy}}, true},
      {"no_proxy names the site",
       {{"http_proxy", proxy}, {"no_proxy", "localhost,127.0.0.1"}},
       false},
      {"HTTP_PROXY is not read", {{"HTTP_PROXY", proxy}}, false},
      {"nothing set", {}, false},
  };
  std::size_t seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t siteSeen = site_->Requests().size();
    const ChildResult result = RunTool({"--proxy", "system"}, c.environment);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const std::vector<std::string> logged = proxy_->Requests();
    EXPECT_EQ(logged.size() - seen, c.throughProxy ? kPaths.size() : 0u);
    seen = logged.size();
    EXPECT_EQ(site_->Requests().size() - siteSeen, kPaths.size());
    EXPECT_TRUE(RowArrived());
  }
}

// https goes through the proxy as a CONNECT tunnel, the site's certificate still checked at our
// end. The fetcher itself, since only it can be told to trust a test certificate.
TEST_F(ProxyTest, Https_TunnelsThroughConnectNamedOrFromTheEnvironment) {
  const std::optional<TestCertificate> certificate = MakeTestCertificate(dir_.path());
  ASSERT_TRUE(certificate);
  FixtureHttpServer site(certificate->certPath, certificate->keyPath);
  site.Serve("/page", "<html>tunnelled</html>");
  proxy_ = TinyProxy::Start(dir_.File("proxy"), site.port());
  ASSERT_NE(proxy_, nullptr) << "tinyproxy did not start";
  // libcurl names localhost by its address in the CONNECT line.
  const std::string connect = "CONNECT 127.0.0.1:" + std::to_string(site.port()) + " HTTP/1.1";

  const struct {
    const char* what;
    ProxyChoice choice;
    const char* variable;  // set to the proxy's address for the fetch
  } cases[] = {
      {"named", {ProxyChoice::Route::kProxy, proxy_->Url()}, nullptr},
      {"https_proxy", {ProxyChoice::Route::kSystem, ""}, "https_proxy"},
      {"HTTPS_PROXY", {ProxyChoice::Route::kSystem, ""}, "HTTPS_PROXY"},
  };
  std::size_t tunnels = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<ScopedVariable> variable;
    if (c.variable) variable.emplace(c.variable, proxy_->Url());
    FetchLimits limits;
    limits.caInfo = certificate->certPath;
    CurlPageFetcher fetcher(limits);
    fetcher.UseProxy(c.choice);
    StopSignal stop;
    const FetchOutcome outcome = fetcher.Fetch(site.Url("/page"), dir_.File("page"), stop);
    EXPECT_TRUE(outcome.Ok()) << outcome.reason;
    EXPECT_EQ(ReadFileBytes(dir_.File("page")), "<html>tunnelled</html>");
    const std::vector<std::string> logged = proxy_->Requests();
    ASSERT_EQ(logged.size(), ++tunnels);
    EXPECT_EQ(logged.back(), connect);
  }
}

}  // namespace
}  // namespace quelmo::test
