/*
 * Drives the page fetcher against local servers and checks what it reports and what it leaves on
 * disk. Each test starts a raw-socket server (which records raw request bytes) or a fixture HTTP
 * server (which records request paths). It then fetches into a page file inside a TempDir and
 * compares the FetchOutcome's outcome, status, reason and flags with the page file's contents
 * afterwards. Many cases first write kOldPage into the page file, so each test can tell whether
 * the fetch replaced it, kept only the bytes that arrived, or removed it. The Fetch helper builds
 * a new fetcher for each call, while the session and stop tests keep one CurlPageFetcher across
 * calls.
 */
#include "common/page_fetcher.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/page_lines.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/raw_socket_server.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificate.h"
#include "tests/support/wait_until.h"

namespace quelmo {
namespace {

using test::FixtureHttpServer;
using test::RawHttpResponse;
using test::RawSocketServer;
using test::ReadFileIfAny;
using test::TempDir;
using test::WaitUntil;
using test::WriteFileBytes;
using Clock = std::chrono::steady_clock;
using namespace std::string_literals;
using namespace std::chrono_literals;

// libcurl must be set up before the test servers start their threads.
const bool kNetworkReady = (InitNetwork(), true);

// Seeded into the page file before a fetch. Afterwards, ReadFileIfAny shows three different
// results: the new bytes, only what arrived, or nullopt when the file was removed.
constexpr char kOldPage[] = "the page of an earlier fetch";

// Generous bounds: a loaded machine must not turn a good fetch into a stall.
FetchLimits TestLimits() {
  // Only these two bounds are widened; every other limit keeps the FetchLimits default unless a
  // test sets it.
  FetchLimits limits;
  limits.connectTimeout = 10s;
  limits.stallTime = 20s;
  return limits;
}

// One fetch through a session of its own.
FetchOutcome Fetch(const std::string& url, const std::string& destPath,
                   const FetchLimits& limits = TestLimits()) {
  // The stop signal is never raised here, and the fetcher lives only for this call, so no
  // connection carries over between calls.
  StopSignal stop;
  return CurlPageFetcher(limits).Fetch(url, destPath, stop);
}

// 1000 bytes of every value but zero.
std::string NonZeroBytes() {
  std::string bytes;
  // i % 255 runs 0..254, so the bytes run 1..255 and none is zero. 1000 = 3·255 + 235, so values
  // 1..235 appear four times and 236..255 three times.
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(1 + i % 255));
  return bytes;
}

// A response whose body stopped early: reported as cut short with its status, and the bytes
// that arrived kept in the page file.
void ExpectBodyCutShort(const FetchOutcome& outcome, const std::string& pageFile,
                        const std::string& arrived) {
  EXPECT_EQ(outcome.outcome, PageOutcome::kCutShort);
  EXPECT_EQ(outcome.status, 200);
  // A cut-short body must carry some explanation, unlike the clean outcomes checked elsewhere with
  // an empty reason.
  EXPECT_NE(outcome.reason, "");
  EXPECT_EQ(ReadFileIfAny(pageFile), arrived);
}

// A proxy in the environment that would refuse every request, while set.
class DeadProxyEnvironment {
 private:
  // Declared before the ScopedVariables so that it is initialised first, since members initialise
  // in declaration order. The refusing port makes any request routed through the proxy fail.
  const std::string proxy_ = "http://127.0.0.1:" + std::to_string(test::RefusingPort());
  const test::ScopedVariable http_{"http_proxy", proxy_};
  const test::ScopedVariable https_{"HTTPS_PROXY", proxy_};
  const test::ScopedVariable all_{"ALL_PROXY", proxy_};
};

// The raw server keeps each request's exact bytes, so header names, values and order are all
// checked. If any proxy variable were honoured, the request would go to the refusing port and
// never reach the server.
TEST(PageFetcherRequest, SendsTheBrowserRequestByteForByteAndNoProxy) {
  ASSERT_TRUE(kNetworkReady);
  DeadProxyEnvironment proxy;
  RawSocketServer server(RawHttpResponse(200, "ok"));
  TempDir dir;

  // The path is passed as written and must appear unchanged in the request line.
  const FetchOutcome outcome =
      Fetch(server.Url("/sekkotsu-seitai/list/reg_13/"), dir.File("tmp.dat"));

  ASSERT_TRUE(outcome.Ok()) << outcome.reason;
  // Host carries the server's ephemeral port, so the expected text is built at run time.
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
  // Exactly one request: the fetch neither retried nor opened a second connection.
  EXPECT_EQ(server.Requests(), std::vector<std::string>{expected});
}

// outcome defaults to kOk, so the success cases leave it out.
struct ResponseCase {
  const char* name;
  std::string reply;  // the server's bytes
  long status;
  std::string file;  // what the page file must hold
  PageOutcome outcome = PageOutcome::kOk;
};

// Every case gets its own server and folder. The reason must be empty for all of these outcomes,
// including the error statuses.
TEST(PageFetcherResponse, WritesTheRawBodyOfEveryResponse) {
  const std::string thousand = NonZeroBytes();
  // In the zero-byte case, the adjacent literals keep each \0 apart from the following digit,
  // which would otherwise extend the octal escape. The trailing s makes the joined literal a
  // std::string, so its zeros survive. That prefix is 21 bytes with 5 zeros, leaving 16 bytes
  // "0123456789abcdef". Statuses 400 and 300 without Location both map to kNotFound.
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
      {"404 body kept", RawHttpResponse(404, "<html>not here</html>"), 404, "<html>not here</html>",
       PageOutcome::kNotFound},
      {"410", RawHttpResponse(410, "gone"), 410, "gone", PageOutcome::kNotFound},
      {"401", RawHttpResponse(401, ""), 401, "", PageOutcome::kRefused},
      {"403", RawHttpResponse(403, "no"), 403, "no", PageOutcome::kRefused},
      {"429", RawHttpResponse(429, ""), 429, "", PageOutcome::kRefused},
      {"500 body kept", RawHttpResponse(500, "oops"), 500, "oops", PageOutcome::kServerError},
      {"503", RawHttpResponse(503, ""), 503, "", PageOutcome::kServerError},
      {"another client error", RawHttpResponse(400, "bad"), 400, "bad", PageOutcome::kNotFound},
      {"3xx without Location is the page", RawHttpResponse(300, "choices"), 300, "choices",
       PageOutcome::kNotFound},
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
    // The old page is longer than several expected files, so an exact match proves the file was
    // replaced rather than overwritten in place.
    WriteFileBytes(dir.File("tmp.dat"), kOldPage);

    const FetchOutcome outcome = Fetch(server.Url(), dir.File("tmp.dat"));

    // OutcomeName makes a mismatch readable in the failure message.
    EXPECT_EQ(outcome.outcome, c.outcome) << OutcomeName(outcome.outcome);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.reason, "");
    EXPECT_EQ(ReadFileIfAny(dir.File("tmp.dat")), c.file);
  }
}

// Asked for no content coding, a compressed body is not the page: it is kept as sent and
// said to be not understood, never decoded nor read as text. The request says what it said.
TEST(PageFetcherResponse, ContentCodingOtherThanIdentityIsNotUnderstood) {
  // The spellings cover a lower-case header name with padded value, a list that includes a
  // non-identity coding, and a differently cased Identity that still counts as none. The 404 case
  // shows that the status outcome wins over the coding check.
  const struct {
    const char* header;
    long status;
    PageOutcome outcome;
  } cases[] = {
      {"Content-Encoding: gzip\r\n", 200, PageOutcome::kNotUnderstood},
      {"content-encoding:  br \r\n", 200, PageOutcome::kNotUnderstood},
      {"Content-Encoding: gzip, identity\r\n", 200, PageOutcome::kNotUnderstood},
      {"Content-Encoding: Identity\r\n", 200, PageOutcome::kOk},
      {"Content-Encoding: gzip\r\n", 404, PageOutcome::kNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    // The same body for every case; the file must hold it byte for byte, showing nothing was
    // decoded.
    RawSocketServer server(RawHttpResponse(static_cast<int>(c.status), "\x1f\x8b body", c.header));
    TempDir dir;
    const FetchOutcome outcome = Fetch(server.Url(), dir.File("tmp.dat"));
    EXPECT_EQ(outcome.outcome, c.outcome) << OutcomeName(outcome.outcome);
    EXPECT_EQ(outcome.status, c.status);
    // Only kNotUnderstood carries a reason here.
    EXPECT_EQ(outcome.reason.empty(), c.outcome != PageOutcome::kNotUnderstood) << outcome.reason;
    EXPECT_EQ(ReadFileIfAny(dir.File("tmp.dat")), "\x1f\x8b body");
    ASSERT_EQ(server.Requests().size(), 1u);
    // The request still asked for no coding, whatever the answer sent back.
    EXPECT_NE(server.Requests()[0].find("Accept-Encoding: none\r\n"), std::string::npos);
  }
}

// An Ok fetch of an empty body still leaves a file, and ReadPageLines finds zero lines in it.
TEST(PageFetcherResponse, EmptyBodyReadsAsNoLines) {
  RawSocketServer server(RawHttpResponse(200, ""));
  TempDir dir;
  ASSERT_TRUE(Fetch(server.Url(), dir.File("tmp.dat")).Ok());
  EXPECT_TRUE(ReadPageLines(dir.File("tmp.dat")).empty());
}

TEST(PageFetcherResponse, BodyCutShortKeepsWhatArrived) {
  const std::string whole = RawHttpResponse(200, "<html>first half|second half</html>");
  // The reply stops just before '|', so Content-Length promises more than is sent before the
  // server closes.
  RawSocketServer server(whole.substr(0, whole.find('|')));
  TempDir dir;

  const FetchOutcome outcome = Fetch(server.Url(), dir.File("tmp.dat"));

  ExpectBodyCutShort(outcome, dir.File("tmp.dat"), "<html>first half");
}

// Worked case: 250 bytes are sent with a cap of 100, so exactly 100 'x' are written, bodyBytes is
// 100, and the reason names the cap.
TEST(PageFetcherResponse, BodyOverTheSizeCapIsCutAtTheCap) {
  RawSocketServer server(RawHttpResponse(200, std::string(250, 'x')));
  TempDir dir;
  FetchLimits limits = TestLimits();
  limits.maxBodyBytes = 100;

  const FetchOutcome outcome = Fetch(server.Url(), dir.File("tmp.dat"), limits);

  ExpectBodyCutShort(outcome, dir.File("tmp.dat"), std::string(100, 'x'));
  EXPECT_FALSE(outcome.pageFileFailed);  // the site's doing, not the page file's
  EXPECT_EQ(outcome.bodyBytes, 100u);
  EXPECT_NE(outcome.reason.find("larger than 100 bytes"), std::string::npos) << outcome.reason;
}

TEST(PageFetcherResponse, StalledBodyEndsAtTheStallLimitKeepingTheBytesSoFar) {
  FixtureHttpServer site;
  // ServeStall sends the head and this first part, then holds the connection open.
  site.ServeStall("/slow", "<html>first part");
  TempDir dir;
  FetchLimits limits = TestLimits();
  // A 200 ms stall limit, far below the server's hold, decides how the fetch ends.
  limits.stallTime = 200ms;

  const FetchOutcome outcome = Fetch(site.Url("/slow"), dir.File("tmp.dat"), limits);

  // The server itself lets go only after a minute.
  EXPECT_LT(outcome.elapsed, 30s);
  ExpectBodyCutShort(outcome, dir.File("tmp.dat"), "<html>first part");
  // The reason text includes the stall limit in milliseconds, exactly as set.
  EXPECT_EQ(outcome.reason, "no data received for 200 ms");
}

// Trickling is caught whatever trickles: only the page's body counts as progress.
TEST(PageFetcherTimeBounds, PageThatDoesNotKeepComingEndsAsAFailedPage) {
  // A Content-Length of 1,000,000 keeps the body unfinished, so only the time bounds can end these
  // fetches.
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n";
  // Yields the first piece followed by count copies of piece.
  const auto repeated = [](std::string first, std::string piece, size_t count) {
    std::vector<std::string> pieces{std::move(first)};
    pieces.insert(pieces.end(), count, piece);
    return pieces;
  };
  // At 20 ms per piece, one byte per piece gives about 15 bytes per 300 ms window, below 1024. A
  // 4096-byte start does not help, so the window judges recent body bytes, not the total. Header
  // lines and 102 answers bring no body, so those cases end as kNoResponse. For "steady but never
  // whole", 2048 bytes per piece is about 30 KB per window, but 1,000,000 bytes need about 489
  // pieces (about 9.8 s), so the 500 ms bound ends it. For "slow but steady", 40 × 2048 = 81920
  // matches its length in about 0.8 s.
  const struct {
    const char* name;
    std::vector<std::string> pieces;  // sent 20 ms apart
    std::chrono::milliseconds wholeWithin;
    PageOutcome outcome;
    const char* reason;  // the start of it
  } cases[] = {
      {"body bytes trickle", repeated(head, "x", 5000), 20s, PageOutcome::kCutShort,
       "less than 1024 bytes of the page in 300 ms"},
      {"a quick start, then a trickle", repeated(head + std::string(4096, 'x'), "x", 5000), 20s,
       PageOutcome::kCutShort, "less than 1024 bytes of the page in 300 ms"},
      {"header lines trickle", repeated("HTTP/1.1 200 OK\r\n", "X-Wait: 1\r\n", 5000), 20s,
       PageOutcome::kNoResponse, "less than 1024 bytes of the page in 300 ms"},
      {"endless 102 Processing", repeated("", "HTTP/1.1 102 Processing\r\n\r\n", 5000), 20s,
       PageOutcome::kNoResponse, "less than 1024 bytes of the page in 300 ms"},
      {"steady but never whole", repeated(head, std::string(2048, 'x'), 5000), 500ms,
       PageOutcome::kCutShort, "page not whole within 500 ms"},
      {"slow but steady is whole",
       repeated("HTTP/1.1 200 OK\r\nContent-Length: 81920\r\n\r\n", std::string(2048, 'x'), 40),
       20s, PageOutcome::kOk, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawSocketServer server(c.pieces, 20ms);
    TempDir dir;
    FetchLimits limits = TestLimits();  // the stall limit stays far off: something always comes
    // The body window is short enough to catch a trickle within a few pieces.
    limits.bodyWindow = 300ms;
    limits.wholeWithin = c.wholeWithin;

    const FetchOutcome outcome = Fetch(server.Url(), dir.File("tmp.dat"), limits);

    EXPECT_EQ(outcome.outcome, c.outcome) << OutcomeName(outcome.outcome) << " " << outcome.reason;
    // Only the start is fixed; the fetcher may append detail.
    EXPECT_TRUE(outcome.reason.starts_with(c.reason)) << outcome.reason;
    // Every failing case here counts as timed out, and the whole page does not.
    EXPECT_EQ(outcome.timedOut, c.outcome != PageOutcome::kOk);
    // What arrived stays in the page file of a body cut short; no answer leaves none.
    EXPECT_EQ(ReadFileIfAny(dir.File("tmp.dat")).has_value(),
              c.outcome != PageOutcome::kNoResponse);
  }
}

// A plain number gives seconds, and a date already past becomes 0 s rather than a negative wait.
// Unparsable or absent headers give no value.
TEST(PageFetcherResponse, RetryAfterIsReadAsSecondsFromNow) {
  const struct {
    const char* name;
    std::string header;
    std::optional<std::chrono::seconds> retryAfter;
  } cases[] = {
      {"seconds", "Retry-After: 7\r\n", 7s},
      {"a date long past", "retry-after: Wed, 21 Oct 2015 07:28:00 GMT\r\n", 0s},
      {"not a time", "Retry-After: soon\r\n", std::nullopt},
      {"none", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The header rides on a 503 with a body.
    RawSocketServer server(RawHttpResponse(503, "busy", c.header));
    TempDir dir;
    const FetchOutcome outcome = Fetch(server.Url(), dir.File("tmp.dat"));
    EXPECT_EQ(outcome.outcome, PageOutcome::kServerError);
    EXPECT_EQ(outcome.retryAfter, c.retryAfter);
  }
}

// The fixture server keeps connections open. Five fetches, one of them a 404, must share a single
// connection, so a not-found answer does not drop it.
TEST(PageFetcherSession, KeepAliveSiteSeesOneConnectionForAllPages) {
  FixtureHttpServer site;
  site.Serve("/list", "<html>list</html>");
  site.Serve("/shop", "<html>shop</html>");
  site.Serve("/gone", "not here", 404);
  TempDir dir;
  CurlPageFetcher fetcher(TestLimits());
  StopSignal stop;

  // Outcomes are ignored; only the server's tallies matter here.
  for (const char* path : {"/list", "/shop", "/gone", "/shop", "/list"}) {
    fetcher.Fetch(site.Url(path), dir.File("tmp.dat"), stop);
  }

  EXPECT_EQ(site.Requests().size(), 5u);
  EXPECT_EQ(site.Connections(), 1u);
}

// After each answer the fetcher must notice the closed connection and open a new one for the next
// fetch.
TEST(PageFetcherSession, SiteThatClosesEachConnectionGetsANewOneForEachPage) {
  RawSocketServer server(RawHttpResponse(200, "page"));  // closes after each answer
  TempDir dir;
  CurlPageFetcher fetcher(TestLimits());
  StopSignal stop;

  for (int i = 0; i < 3; ++i) {
    const FetchOutcome outcome = fetcher.Fetch(server.Url(), dir.File("tmp.dat"), stop);
    EXPECT_TRUE(outcome.Ok()) << outcome.reason;
  }
  // Three requests reached the server, one for each fetch.
  EXPECT_EQ(server.Requests().size(), 3u);
}

// A loopback port whose listen queue is full: a new connection hangs in its handshake.
class PortThatNeverConnects {
 public:
  // Binding with port 0 (sin_port is value-initialised) lets the kernel pick a free port, which
  // getsockname then reads back. A backlog of 0 plus the two non-blocking connects fills the
  // queue.
  PortThatNeverConnects() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // length is both the size passed to bind and the in/out size for getsockname.
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener_, 0);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The connect results are not read; the non-blocking sockets only need to occupy the queue.
    for (int& filler : fillers_) {
      filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(filler, reinterpret_cast<sockaddr*>(&address), length);
    }
  }
  ~PortThatNeverConnects() {
    for (int filler : fillers_) ::close(filler);
    ::close(listener_);
  }
  // The URL points at the blocked port, so a fetch stays in its connect phase.
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  // How many connections to the port hang in their handshake (SYN-SENT in the kernel's table),
  // the second filler's included.
  std::size_t Knocking() const {
    // Only the IPv4 table is read, matching the loopback address used. Each row gives slot, local
    // and remote address:port in hex, then the state.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the column names
    std::size_t knocking = 0;
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      // The remote port is hex after the colon. For example, port 40000 appears as 9C40, which
      // stoi with base 16 turns back into 40000.
      fields >> slot >> local >> remote >> state;
      const std::size_t colon = remote.find(':');
      if (colon != std::string::npos && state == "02" &&
          std::stoi(remote.substr(colon + 1), nullptr, 16) == port_) {
        ++knocking;
      }
    }
    return knocking;
  }

 private:
  int listener_ = -1;
  // Two sockets to fill the listen queue.
  int fillers_[2] = {-1, -1};
  int port_ = 0;
};

// Wherever a fetch is, a stop ends it at once as kStopped, without waiting for any time-out.
TEST(PageFetcherStop, EndsTheFetchAtOnceWhereverItIs) {
  PortThatNeverConnects connecting;
  // A baseline, so the connecting case waits until a count above the fillers' appears, that is,
  // the fetcher's own attempt.
  const std::size_t fillersKnocking = connecting.Knocking();
  // Accepts and reads the request, then holds the connection without replying.
  RawSocketServer silent("", RawSocketServer::AfterReply::kHold);
  FixtureHttpServer site;
  site.ServeStall("/half", "<html>first part");
  TempDir dir;
  const struct {
    const char* name;
    std::string url;
    std::function<bool()> reached;  // the fetch has got this far
  } cases[] = {
      {"while connecting", connecting.Url(),
       [&] { return connecting.Knocking() > fillersKnocking; }},
      {"while the server is silent", silent.Url(), [&] { return !silent.Requests().empty(); }},
      // The page file is made once the answer's head is in: the body is under way.
      {"in the middle of the body", site.Url("/half"),
       [&] { return ReadFileIfAny(dir.File("tmp.dat")).has_value(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CurlPageFetcher fetcher(TestLimits());  // time-outs of 10 s and more
    StopSignal stop;
    // The fetch thread stamps its own end time, so the measured delay excludes join overhead.
    std::promise<Clock::time_point> ended;
    FetchOutcome outcome;
    // Captures by reference; outcome is read only after join, so the two threads never use it at
    // once.
    std::thread fetching([&] {
      outcome = fetcher.Fetch(c.url, dir.File("tmp.dat"), stop);
      ended.set_value(Clock::now());
    });
    // Raising the stop only once the fetch has reached the case's phase makes each case test
    // stopping in that phase.
    EXPECT_TRUE(WaitUntil(c.reached, 10s));
    const Clock::time_point raised = Clock::now();
    stop.Raise();
    fetching.join();

    EXPECT_EQ(outcome.outcome, PageOutcome::kStopped) << outcome.reason;
    // Far below any time-out: a stop that waited for one would take 10 s or more.
    EXPECT_LT(ended.get_future().get() - raised, 5s);
  }
}

TEST(PageFetcherRedirect, FollowsToThePageAndWritesOnlyItsBody) {
  FixtureHttpServer site;
  // The first hop is absolute with 301; the second is relative with the Redirect default.
  site.Redirect("/old", site.Url("/middle"), 301);
  site.Redirect("/middle", "/new");  // relative
  site.Serve("/new", "<html>new place</html>");
  TempDir dir;

  const FetchOutcome outcome = Fetch(site.Url("/old"), dir.File("tmp.dat"));

  EXPECT_TRUE(outcome.Ok()) << outcome.reason;
  EXPECT_EQ(outcome.status, 200);
  EXPECT_EQ(ReadFileIfAny(dir.File("tmp.dat")), "<html>new place</html>");
  // The fixture server records paths: each hop was requested once, in order.
  EXPECT_EQ(site.Requests(), (std::vector<std::string>{"/old", "/middle", "/new"}));
}

// A redirect that leaves the site is not followed: the page is refused, with the redirect's
// status, and the other server never hears of it.
TEST(PageFetcherRedirect, RefusesRedirectsThatLeaveTheSite) {
  FixtureHttpServer site;
  FixtureHttpServer elsewhere;
  elsewhere.Serve("/page", "<html>elsewhere</html>");
  // Same port, different host name: the site is judged by name, not by the address it resolves to.
  const std::string sameLocalPortOtherName =
      "http://localhost:" + std::to_string(site.port()) + "/page";
  site.Redirect("/to-other-port", elsewhere.Url("/page"), 301);
  site.Redirect("/to-other-name", sameLocalPortOtherName, 302);
  site.Redirect("/to-another-protocol", "ftp://127.0.0.1/file", 307);
  // The first hop stays on the site and is followed; the status reported is 301, that of the
  // off-site answer that was refused.
  site.Redirect("/after-one-hop", "/to-other-port", 302);
  site.Serve("/page", "<html>here</html>");
  const struct {
    const char* path;
    long status;
  } cases[] = {
      {"/to-other-port", 301},
      {"/to-other-name", 302},
      {"/to-another-protocol", 307},
      {"/after-one-hop", 301},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TempDir dir;
    WriteFileBytes(dir.File("tmp.dat"), kOldPage);

    const FetchOutcome outcome = Fetch(site.Url(c.path), dir.File("tmp.dat"));

    EXPECT_EQ(outcome.outcome, PageOutcome::kRefused) << OutcomeName(outcome.outcome);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_NE(outcome.reason.find("redirect off the site"), std::string::npos) << outcome.reason;
    // A refused redirect removes the seeded old page.
    EXPECT_EQ(ReadFileIfAny(dir.File("tmp.dat")), std::nullopt);
  }
  EXPECT_TRUE(elsewhere.Requests().empty());
  // /page on the site is reachable only through the other-name redirect, so it must never appear.
  for (const std::string& path : site.Requests()) EXPECT_NE(path, "/page");
}

// Every way of getting no page leaves no file behind, even where an earlier page was.
TEST(PageFetcherNoResponse, LeavesNoFileAndSaysWhy) {
  FixtureHttpServer site;
  // A port that refuses connections, so the connect fails at once.
  const std::string refused = "http://127.0.0.1:" + std::to_string(test::RefusingPort()) + "/";
  // Redirects to itself until the fetcher's redirect limit ends it; the last answer's status is
  // kept.
  site.Redirect("/loop", "/loop");
  RawSocketServer closesSilently("");
  RawSocketServer neverAnswers("", RawSocketServer::AfterReply::kHold);

  const struct {
    const char* name;
    std::string url;
    long status;  // of the last answer, a redirect that was not followed
  } cases[] = {
      {"connection refused", refused, 0},
      {"redirect loop", site.Url("/loop"), 302},
      {"not a web address", "file:///etc/hostname", 0},
      {"closed without an answer", closesSilently.Url(), 0},
      {"accepted but never answered", neverAnswers.Url(), 0},
  };
  FetchLimits limits = TestLimits();
  // The short stall limit ends the never-answering case quickly.
  limits.stallTime = 200ms;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFileBytes(dir.File("tmp.dat"), kOldPage);

    const FetchOutcome outcome = Fetch(c.url, dir.File("tmp.dat"), limits);

    EXPECT_EQ(outcome.outcome, PageOutcome::kNoResponse) << OutcomeName(outcome.outcome);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_NE(outcome.reason, "");
    // In each case the seeded old page is removed.
    EXPECT_EQ(ReadFileIfAny(dir.File("tmp.dat")), std::nullopt);
  }
}

// The response still arrives, so its status is kept even though the file could not be created. The
// reason is the system's text for ENOENT.
TEST(PageFetcherFiles, FileThatCannotBeCreatedIsReportedWithTheResponse) {
  RawSocketServer server(RawHttpResponse(200, "page"));
  TempDir dir;
  const std::string dest = dir.File("no-such-folder/tmp.dat");

  const FetchOutcome outcome = Fetch(server.Url(), dest);

  EXPECT_EQ(outcome.status, 200);
  EXPECT_TRUE(outcome.pageFileFailed);
  EXPECT_FALSE(outcome.Ok());
  EXPECT_EQ(outcome.reason, std::strerror(ENOENT));
  EXPECT_EQ(ReadFileIfAny(dest), std::nullopt);
}

TEST(PageFetcherFiles, OldFileThatCannotBeRemovedStopsTheFetch) {
  RawSocketServer server(RawHttpResponse(200, "page"));
  TempDir dir;  // a folder cannot be unlinked, so it stands for an undeletable page file

  // The destination is the temp folder itself.
  const FetchOutcome outcome = Fetch(server.Url(), dir.path());

  EXPECT_TRUE(outcome.pageFileFailed);
  EXPECT_EQ(outcome.reason, std::strerror(EISDIR));
  // Removing the old file comes before any connection, so the server sees no request.
  EXPECT_TRUE(server.Requests().empty());
}

// A certificate made for the test is not in the default trust store, so the first fetch fails
// verification. Naming it as caInfo makes the second fetch succeed.
TEST(PageFetcherTls, VerifiesTheServerAgainstTheGivenAuthorityOnly) {
  TempDir dir;
  // Yields nothing when openssl cannot make a certificate; the test then stops at the next
  // assertion.
  const auto certificate = test::MakeTestCertificate(dir.path());
  ASSERT_TRUE(certificate) << "openssl could not make a test certificate";
  FixtureHttpServer site(certificate->certPath, certificate->keyPath);
  site.Serve("/", "<html>secure</html>");
  FetchLimits limits = TestLimits();

  const FetchOutcome untrusted = Fetch(site.Url("/"), dir.File("tmp.dat"), limits);
  EXPECT_EQ(untrusted.outcome, PageOutcome::kNoResponse);
  EXPECT_NE(untrusted.reason.find("certificate"), std::string::npos) << untrusted.reason;
  EXPECT_EQ(ReadFileIfAny(dir.File("tmp.dat")), std::nullopt);

  // The same limits, now trusting only the test certificate's authority.
  limits.caInfo = certificate->certPath;
  const FetchOutcome trusted = Fetch(site.Url("/"), dir.File("tmp.dat"), limits);
  EXPECT_TRUE(trusted.Ok()) << trusted.reason;
  EXPECT_EQ(ReadFileIfAny(dir.File("tmp.dat")), "<html>secure</html>");
}

// The redirect stays on the same host but drops to plain HTTP. It is refused with the Redirect
// default status 302, and the plain server never hears of it.
TEST(PageFetcherTls, RedirectFromHttpsToPlainHttpIsRefused) {
  TempDir dir;
  const auto certificate = test::MakeTestCertificate(dir.path());
  ASSERT_TRUE(certificate) << "openssl could not make a test certificate";
  FixtureHttpServer plain;
  plain.Serve("/page", "<html>in the clear</html>");
  FixtureHttpServer secure(certificate->certPath, certificate->keyPath);
  secure.Redirect("/page", plain.Url("/page"));
  FetchLimits limits = TestLimits();
  limits.caInfo = certificate->certPath;

  const FetchOutcome outcome = Fetch(secure.Url("/page"), dir.File("tmp.dat"), limits);

  EXPECT_EQ(outcome.outcome, PageOutcome::kRefused);
  EXPECT_EQ(outcome.status, 302);
  EXPECT_TRUE(plain.Requests().empty());
  EXPECT_EQ(ReadFileIfAny(dir.File("tmp.dat")), std::nullopt);
}

}  // namespace
}  // namespace quelmo
