#include "common/page_fetcher.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/page_lines.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/raw_socket_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificate.h"

namespace quelmo {
namespace {

using test::FixtureHttpServer;
using test::RawHttpResponse;
using test::RawSocketServer;
using test::TempDir;
using Clock = std::chrono::steady_clock;
using namespace std::string_literals;

// libcurl must be set up before the test servers start their threads.
const bool kNetworkReady = (InitNetwork(), true);

constexpr char kOldPage[] = "the page of an earlier fetch";

// Generous bounds: a loaded machine must not turn a good fetch into a stall.
FetchLimits TestLimits() {
  FetchLimits limits;
  limits.connectTimeoutMs = 10'000;
  limits.stallTimeSeconds = 20;
  return limits;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// 1000 bytes of every value but zero.
std::string NonZeroBytes() {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(1 + i % 255));
  return bytes;
}

// A response whose body stopped early: reported with its status and the cause, and the bytes
// that arrived kept in the page file.
void ExpectBodyCutShort(const FetchOutcome& outcome, CURLcode cause, const std::string& pageFile,
                        const std::string& arrived) {
  EXPECT_TRUE(outcome.gotResponse);
  EXPECT_EQ(outcome.status, 200);
  EXPECT_EQ(outcome.curlCode, cause);
  EXPECT_EQ(ReadFile(pageFile), arrived);
}

// A proxy in the environment that would refuse every request, while set.
class DeadProxyEnvironment {
 public:
  DeadProxyEnvironment() {
    const std::string proxy = "http://127.0.0.1:" + std::to_string(test::RefusingPort());
    for (const char* name : kNames) ::setenv(name, proxy.c_str(), 1);
  }
  ~DeadProxyEnvironment() {
    for (const char* name : kNames) ::unsetenv(name);
  }

 private:
  static constexpr const char* kNames[] = {"http_proxy", "HTTPS_PROXY", "ALL_PROXY"};
};

TEST(PageFetcherRequest, SendsTheBrowserRequestByteForByteAndNoProxy) {
  ASSERT_TRUE(kNetworkReady);
  DeadProxyEnvironment proxy;
  RawSocketServer server(RawHttpResponse(200, "ok"));
  TempDir dir;

  const FetchOutcome outcome = FetchUrlToFile(server.Url("/sekkotsu-seitai/list/reg_13/"),
                                              dir.File("tmp.dat"), TestLimits());

  ASSERT_TRUE(outcome.gotResponse) << outcome.reason;
  const std::string expected =
      "GET /sekkotsu-seitai/list/reg_13/ HTTP/1.1\r\n"
      "Host: 127.0.0.1:" +
      std::to_string(server.port()) +
      "\r\n"
      "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:109.0) Gecko/20100101 "
      "Firefox/110.0\r\n"
      "Accept: text/html, application/xhtml+xml, image/jxr, */*\r\n"
      "Accept-Language: ja-JP\r\n"
      "Accept-Encoding: none\r\n"
      "Connection: Keep-Alive\r\n"
      "Content-Encoding: none\r\n"
      "\r\n";
  EXPECT_EQ(server.Requests(), std::vector<std::string>{expected});
}

struct ResponseCase {
  const char* name;
  std::string reply;  // the server's bytes
  long status;
  std::string file;  // what the page file must hold
};

TEST(PageFetcherResponse, WritesTheRawBodyOfEveryResponse) {
  const std::string thousand = NonZeroBytes();
  const ResponseCase cases[] = {
      {"1000-byte body written whole", RawHttpResponse(200, thousand), 200, thousand},
      {"empty body", RawHttpResponse(200, ""), 200, ""},
      {"each zero byte dropped, nothing else",
       RawHttpResponse(200,
                       "\0"
                       "0123456789\0"
                       "abc\0\0"
                       "def\0"s +
                           thousand),
       200, "0123456789abcdef" + thousand},
      {"404 body kept", RawHttpResponse(404, "<html>not here</html>"), 404,
       "<html>not here</html>"},
      {"500 body kept", RawHttpResponse(500, "oops"), 500, "oops"},
      {"3xx without Location is the page", RawHttpResponse(300, "choices"), 300, "choices"},
      {"content coding left alone",
       RawHttpResponse(200, "\x1f\x8b not really gzip", "Content-Encoding: gzip\r\n"), 200,
       "\x1f\x8b not really gzip"},
      {"chunked transfer joined",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
       "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
       200, "abcde"},
      {"interim 100 skipped", "HTTP/1.1 100 Continue\r\n\r\n" + RawHttpResponse(200, "final"), 200,
       "final"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawSocketServer server(c.reply);
    TempDir dir;
    WriteFile(dir.File("tmp.dat"), kOldPage);

    const FetchOutcome outcome = FetchUrlToFile(server.Url(), dir.File("tmp.dat"), TestLimits());

    EXPECT_TRUE(outcome.gotResponse);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.curlCode, CURLE_OK) << outcome.reason;
    EXPECT_EQ(outcome.reason, "");
    EXPECT_EQ(ReadFile(dir.File("tmp.dat")), c.file);
  }
}

TEST(PageFetcherResponse, EmptyBodyReadsAsNoLines) {
  RawSocketServer server(RawHttpResponse(200, ""));
  TempDir dir;
  ASSERT_TRUE(FetchUrlToFile(server.Url(), dir.File("tmp.dat"), TestLimits()).gotResponse);
  EXPECT_TRUE(ReadPageLines(dir.File("tmp.dat")).empty());
}

TEST(PageFetcherResponse, BodyCutShortKeepsWhatArrived) {
  const std::string whole = RawHttpResponse(200, "<html>first half|second half</html>");
  RawSocketServer server(whole.substr(0, whole.find('|')));
  TempDir dir;

  const FetchOutcome outcome = FetchUrlToFile(server.Url(), dir.File("tmp.dat"), TestLimits());

  ExpectBodyCutShort(outcome, CURLE_PARTIAL_FILE, dir.File("tmp.dat"), "<html>first half");
  EXPECT_NE(outcome.reason, "");
}

TEST(PageFetcherResponse, BodyOverTheSizeCapIsCutAtTheCap) {
  RawSocketServer server(RawHttpResponse(200, std::string(250, 'x')));
  TempDir dir;
  FetchLimits limits = TestLimits();
  limits.maxBodyBytes = 100;

  const FetchOutcome outcome = FetchUrlToFile(server.Url(), dir.File("tmp.dat"), limits);

  EXPECT_TRUE(outcome.gotResponse);
  EXPECT_EQ(outcome.curlCode, CURLE_FILESIZE_EXCEEDED);
  EXPECT_FALSE(outcome.PageFileFailed());  // the site's doing, not the page file's
  EXPECT_NE(outcome.reason.find("larger than 100 bytes"), std::string::npos) << outcome.reason;
  EXPECT_EQ(ReadFile(dir.File("tmp.dat")), std::string(100, 'x'));
}

TEST(PageFetcherResponse, StalledBodyEndsAtTheStallLimitKeepingTheBytesSoFar) {
  FixtureHttpServer site;
  site.ServeStall("/slow", "<html>first part");
  TempDir dir;
  FetchLimits limits = TestLimits();
  limits.stallTimeSeconds = 1;

  const auto start = Clock::now();
  const FetchOutcome outcome = FetchUrlToFile(site.Url("/slow"), dir.File("tmp.dat"), limits);
  const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::cout << "stalled body ended after " << seconds << " s (limit 1 s)\n";
  EXPECT_LT(seconds, 30);  // the server itself lets go only after a minute
  ExpectBodyCutShort(outcome, CURLE_ABORTED_BY_CALLBACK, dir.File("tmp.dat"), "<html>first part");
  EXPECT_EQ(outcome.reason, "no data received for 1 s");
}

TEST(PageFetcherRedirect, FollowsToThePageAndWritesOnlyItsBody) {
  FixtureHttpServer site;
  site.Redirect("/old", site.Url("/middle"), 301);
  site.Redirect("/middle", "/new");  // relative
  site.Serve("/new", "<html>new place</html>");
  TempDir dir;

  const FetchOutcome outcome = FetchUrlToFile(site.Url("/old"), dir.File("tmp.dat"), TestLimits());

  EXPECT_TRUE(outcome.gotResponse);
  EXPECT_EQ(outcome.status, 200);
  EXPECT_EQ(outcome.curlCode, CURLE_OK) << outcome.reason;
  EXPECT_EQ(ReadFile(dir.File("tmp.dat")), "<html>new place</html>");
  EXPECT_EQ(site.Requests(), (std::vector<std::string>{"/old", "/middle", "/new"}));
}

struct NoResponseCase {
  const char* name;
  std::string url;
  CURLcode code;
};

// Every way of getting no page leaves no file behind, even where an earlier page was.
TEST(PageFetcherNoResponse, LeavesNoFileAndSaysWhy) {
  FixtureHttpServer site;
  const std::string refused = "http://127.0.0.1:" + std::to_string(test::RefusingPort()) + "/";
  site.Redirect("/to-dead-host", refused);
  site.Redirect("/loop", "/loop");
  site.Redirect("/to-ftp", "ftp://127.0.0.1/file");
  RawSocketServer closesSilently("");
  RawSocketServer neverAnswers("", RawSocketServer::AfterReply::kHold);

  const NoResponseCase cases[] = {
      {"connection refused", refused, CURLE_COULDNT_CONNECT},
      {"redirect to a dead address", site.Url("/to-dead-host"), CURLE_COULDNT_CONNECT},
      {"redirect loop", site.Url("/loop"), CURLE_TOO_MANY_REDIRECTS},
      {"redirect to another protocol", site.Url("/to-ftp"), CURLE_UNSUPPORTED_PROTOCOL},
      {"not a web address", "file:///etc/hostname", CURLE_UNSUPPORTED_PROTOCOL},
      {"closed without an answer", closesSilently.Url(), CURLE_GOT_NOTHING},
      {"accepted but never answered", neverAnswers.Url(), CURLE_ABORTED_BY_CALLBACK},
  };
  FetchLimits limits = TestLimits();
  limits.stallTimeSeconds = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir.File("tmp.dat"), kOldPage);

    const FetchOutcome outcome = FetchUrlToFile(c.url, dir.File("tmp.dat"), limits);

    EXPECT_FALSE(outcome.gotResponse);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.curlCode, c.code) << outcome.reason;
    EXPECT_NE(outcome.reason, "");
    EXPECT_EQ(ReadFile(dir.File("tmp.dat")), std::nullopt);
  }
}

TEST(PageFetcherFiles, FileThatCannotBeCreatedIsReportedWithTheResponse) {
  RawSocketServer server(RawHttpResponse(200, "page"));
  TempDir dir;
  const std::string dest = dir.File("no-such-folder/tmp.dat");

  const FetchOutcome outcome = FetchUrlToFile(server.Url(), dest, TestLimits());

  EXPECT_TRUE(outcome.gotResponse);
  EXPECT_EQ(outcome.status, 200);
  EXPECT_EQ(outcome.curlCode, CURLE_WRITE_ERROR);
  EXPECT_TRUE(outcome.PageFileFailed());
  EXPECT_EQ(outcome.reason, std::strerror(ENOENT));
  EXPECT_EQ(ReadFile(dest), std::nullopt);
}

TEST(PageFetcherFiles, OldFileThatCannotBeRemovedStopsTheFetch) {
  RawSocketServer server(RawHttpResponse(200, "page"));
  TempDir dir;  // a folder cannot be unlinked, so it stands for an undeletable page file

  const FetchOutcome outcome = FetchUrlToFile(server.Url(), dir.path(), TestLimits());

  EXPECT_FALSE(outcome.gotResponse);
  EXPECT_TRUE(outcome.PageFileFailed());
  EXPECT_EQ(outcome.reason, std::strerror(EISDIR));
  EXPECT_TRUE(server.Requests().empty());
}

TEST(PageFetcherTls, VerifiesTheServerAgainstTheGivenAuthorityOnly) {
  TempDir dir;
  const auto certificate = test::MakeTestCertificate(dir.path());
  ASSERT_TRUE(certificate) << "openssl could not make a test certificate";
  FixtureHttpServer site(certificate->certPath, certificate->keyPath);
  site.Serve("/", "<html>secure</html>");
  FetchLimits limits = TestLimits();

  const FetchOutcome untrusted = FetchUrlToFile(site.Url("/"), dir.File("tmp.dat"), limits);
  EXPECT_FALSE(untrusted.gotResponse);
  EXPECT_EQ(untrusted.curlCode, CURLE_PEER_FAILED_VERIFICATION) << untrusted.reason;
  EXPECT_EQ(ReadFile(dir.File("tmp.dat")), std::nullopt);

  limits.caInfo = certificate->certPath;
  const FetchOutcome trusted = FetchUrlToFile(site.Url("/"), dir.File("tmp.dat"), limits);
  EXPECT_TRUE(trusted.gotResponse);
  EXPECT_EQ(trusted.curlCode, CURLE_OK) << trusted.reason;
  EXPECT_EQ(ReadFile(dir.File("tmp.dat")), "<html>secure</html>");
}

}  // namespace
}  // namespace quelmo
