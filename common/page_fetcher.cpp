#include "common/page_fetcher.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <string_view>
#include <utility>

#include <curl/curl.h>

#include "common/site_link.h"
#include "platform/ascii_case.h"
#include "platform/files.h"
#include "platform/whole_number.h"

namespace quelmo {
namespace {

// The site sees a desktop browser (kFetcherUserAgent) asking for Japanese HTML without content
// coding. Sent in this order after Host and User-Agent; our Accept replaces libcurl's own.
constexpr const char* kHeaderLines[] = {
    "Accept: text/html, application/xhtml+xml, image/jxr, */*",
    "Accept-Language: ja-JP",
    "Accept-Encoding: none",
    "Connection: Keep-Alive",
    "Content-Encoding: none",
};
constexpr char kWebProtocols[] = "http,https";

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct SlistCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::unique_ptr<curl_slist, SlistCleanup> HeaderList() {
  std::unique_ptr<curl_slist, SlistCleanup> list;
  for (const char* line : kHeaderLines) {
    curl_slist* longer = curl_slist_append(list.get(), line);
    if (!longer) return nullptr;
    if (!list) list.reset(longer);  // the head stays the same once the list has a line
  }
  return list;
}

// Whether a page keeps coming: when the body bytes of the last window fall short of the
// minimum. Only the arrivals that make up the last minimum's worth of bytes are kept.
class BodyProgress {
 public:
  BodyProgress(const FetchLimits& limits, Clock::time_point start)
      : minBytes_(limits.minBodyBytesPerWindow), window_(limits.bodyWindow), start_(start) {}

  void Arrived(std::size_t bytes, Clock::time_point now) {
    arrivals_.push_back({now, total_});
    total_ += bytes;
    while (arrivals_.size() > 1 && arrivals_[1].bytesBefore + minBytes_ <= total_) {
      arrivals_.pop_front();
    }
  }

  // The moment from which the last window holds less than the minimum, unless more arrives.
  Clock::time_point Deadline() const {
    // The latest arrival from which on at least the minimum came.
    const bool enough = !arrivals_.empty() && arrivals_.front().bytesBefore + minBytes_ <= total_;
    return (enough ? arrivals_.front().when : start_) + window_;
  }

 private:
  struct Arrival {
    Clock::time_point when;
    std::size_t bytesBefore;
  };
  const std::size_t minBytes_;
  const milliseconds window_;
  const Clock::time_point start_;
  std::size_t total_ = 0;
  std::deque<Arrival> arrivals_;
};

// Which time bound ended a transfer.
enum class TimeBound { kNone, kStall, kTooSlow, kTooLong };

// What the callbacks share during one transfer.
struct PageTransfer {
  PageTransfer(const std::string& url, const std::string& path, const FetchLimits& bounds)
      : address(url), destPath(path), limits(bounds), progress(bounds, start) {}

  std::string address;  // of the request under way: the redirects followed so far change it
  const std::string& destPath;
  const FetchLimits& limits;

  const Clock::time_point start = Clock::now();
  std::unique_ptr<std::FILE, FileCloser> file;
  bool gotResponse = false;
  long status = 0;            // of the header block being received: in the end the answer's
  std::string blockLocation;  // libcurl follows a 3xx that names a new address
  bool offSite = false;       // a redirect would have left the site
  std::optional<std::chrono::seconds> retryAfter;
  std::string contentCoding;  // of the block being received; empty when it names none
  std::size_t bodyBytes = 0;
  Clock::time_point lastActivity = start;
  BodyProgress progress;
  // Why a callback stopped the transfer (libcurl itself only knows that a callback refused).
  std::string failure;
  bool fileFailed = false;

  // The page file could not be created or written: the system's words, for the caller who
  // knows the path.
  void FileFailed() {
    fileFailed = true;
    failure = std::strerror(errno);
  }

  // The first time bound passed by now, if any.
  TimeBound Expired(Clock::time_point now) const {
    if (now - lastActivity >= limits.stallTime) return TimeBound::kStall;
    if (now >= progress.Deadline()) return TimeBound::kTooSlow;
    if (now - start >= limits.wholeWithin) return TimeBound::kTooLong;
    return TimeBound::kNone;
  }

  Clock::time_point NextDeadline() const {
    return std::min(
        {lastActivity + limits.stallTime, progress.Deadline(), start + limits.wholeWithin});
  }
};

std::string TimeBoundReason(TimeBound bound, const FetchLimits& limits) {
  switch (bound) {
    case TimeBound::kStall:
      return "no data received for " + std::to_string(limits.stallTime.count()) + " ms";
    case TimeBound::kTooSlow:
      return "less than " + std::to_string(limits.minBodyBytesPerWindow) +
             " bytes of the page in " + std::to_string(limits.bodyWindow.count()) + " ms";
    case TimeBound::kTooLong:
      return "page not whole within " + std::to_string(limits.wholeWithin.count()) + " ms";
    case TimeBound::kNone:
      break;
  }
  return {};
}

bool StartsWithName(std::string_view line, std::string_view name) {
  return EqualIgnoringAsciiCase(line.substr(0, name.size()), name);
}

// The value of a "name: value" header line without the blanks around it.
std::string_view HeaderValue(std::string_view line, std::size_t nameLength) {
  const std::size_t begin = line.find_first_not_of(" \t", nameLength);
  if (begin == std::string_view::npos) return {};
  const std::size_t end = line.find_last_not_of(" \t\r\n");
  return line.substr(begin, end + 1 - begin);
}

// "120" or an HTTP date; nullopt for anything else. A date in the past means now.
std::optional<std::chrono::seconds> RetryAfterOf(std::string_view value) {
  if (value.empty()) return std::nullopt;
  if (value.find_first_not_of("0123456789") == std::string_view::npos) {
    if (value.size() > 9) return std::chrono::seconds(999'999'999);
    return std::chrono::seconds(*ParseWholeNumber<long>(value));
  }
  const std::time_t when = curl_getdate(std::string(value).c_str(), nullptr);
  if (when == -1) return std::nullopt;
  return std::chrono::seconds(std::max<std::time_t>(0, when - std::time(nullptr)));
}

// "HTTP/1.1 302 Found" -> 302; 0 when there is no three-digit code.
long StatusOfLine(std::string_view line) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4) return 0;
  const std::string_view code = line.substr(space + 1, 3);
  if (code.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  return *ParseWholeNumber<long>(code);
}

// The page file is created only at the end of the final header block, so that a fetch that
// gets no real answer (refused, silent, redirected to a dead host) leaves no file behind.
bool EndOfHeaderBlock(PageTransfer& t) {
  if (t.status < 200) return true;  // interim 1xx
  if (t.status / 100 == 3 && !t.blockLocation.empty()) {
    // libcurl follows it next: only while it stays on the site.
    std::optional<std::string> next = RedirectOnSite(t.address, t.blockLocation);
    if (!next) {
      t.offSite = true;
      t.failure = "redirect off the site to " + t.blockLocation;
      return false;
    }
    t.address = std::move(*next);
    return true;
  }
  t.gotResponse = true;
  t.file.reset(std::fopen(t.destPath.c_str(), "wbe"));
  if (!t.file) {
    t.FileFailed();
    return false;
  }
  return true;
}

std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<PageTransfer*>(user);
  const std::size_t n = size * count;
  t.lastActivity = Clock::now();
  if (t.gotResponse) return n;  // trailers after the body
  const std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    t.status = StatusOfLine(line);
    t.blockLocation.clear();
    t.retryAfter.reset();
    t.contentCoding.clear();
  } else if (line == "\r\n" || line == "\n") {
    return EndOfHeaderBlock(t) ? n : 0;
  } else if (StartsWithName(line, "location:")) {
    // libcurl ignores a Location without a value.
    t.blockLocation = HeaderValue(line, 9);
  } else if (StartsWithName(line, "retry-after:")) {
    t.retryAfter = RetryAfterOf(HeaderValue(line, 12));
  } else if (StartsWithName(line, "content-encoding:")) {
    t.contentCoding = HeaderValue(line, 17);
  }
  return n;
}

// Writes the body as it comes, leaving out each zero byte and nothing else.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<PageTransfer*>(user);
  const std::size_t n = size * count;
  t.lastActivity = Clock::now();
  t.progress.Arrived(n, t.lastActivity);
  if (!t.file) {
    t.failure = "body data without a response";
    return 0;
  }
  const std::size_t take = std::min(n, t.limits.maxBodyBytes - t.bodyBytes);
  const char* p = data;
  const char* const end = data + take;
  while (p < end) {
    const auto* zero = static_cast<const char*>(std::memchr(p, '\0', end - p));
    const char* const stop = zero ? zero : end;
    const auto length = static_cast<std::size_t>(stop - p);
    if (length > 0 && std::fwrite(p, 1, length, t.file.get()) != length) {
      t.FileFailed();
      return 0;
    }
    p = zero ? zero + 1 : end;
  }
  t.bodyBytes += take;
  if (take < n) {
    t.failure = "page larger than " + std::to_string(t.limits.maxBodyBytes) + " bytes, cut off";
    return 0;
  }
  return n;
}

}  // namespace

void InitNetwork() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The multi handle keeps the connections between fetches; the one easy handle keeps the TLS
// sessions. curl_easy_reset before each fetch clears every option but neither of those.
struct CurlPageFetcher::Session {
  Session() {
    InitNetwork();
    multi = curl_multi_init();
    easy = curl_easy_init();
    headers = HeaderList();
  }
  ~Session() {
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
  }
  bool Ready() const { return multi && easy && headers; }

  CURLcode SetUp(PageTransfer& transfer, const std::string& url, const FetchLimits& limits,
                 const ProxyChoice& proxy) {
    curl_easy_reset(easy);
    CURLcode rc = CURLE_OK;
    const auto set = [&](CURLoption option, auto value) {
      if (rc == CURLE_OK) rc = curl_easy_setopt(easy, option, value);
    };
    errorBuffer[0] = '\0';
    set(CURLOPT_ERRORBUFFER, errorBuffer);
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_NOSIGNAL, 1L);                                            // worker threads
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));  // HTTP/2 drops Connection
    switch (proxy.route) {
      case ProxyChoice::Route::kDirect:
        set(CURLOPT_NOPROXY, "*");  // whatever the environment says
        break;
      case ProxyChoice::Route::kProxy:
        set(CURLOPT_PROXY, proxy.address.c_str());
        set(CURLOPT_NOPROXY, "");  // the environment's no_proxy would send some pages around it
        break;
      case ProxyChoice::Route::kSystem:
        break;  // libcurl reads the environment when neither option is set
    }
    set(CURLOPT_USERAGENT, kFetcherUserAgent.data());
    set(CURLOPT_HTTPHEADER, headers.get());
    set(CURLOPT_HTTP_CONTENT_DECODING, 0L);  // the body reaches the file as sent
    set(CURLOPT_PROTOCOLS_STR, kWebProtocols);
    set(CURLOPT_REDIR_PROTOCOLS_STR, kWebProtocols);
    // Which redirects are followed (on the site only, never from https to http) the header
    // callback decides before libcurl follows one.
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, limits.maxRedirects);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!limits.caInfo.empty()) set(CURLOPT_CAINFO, limits.caInfo.c_str());
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    set(CURLOPT_HEADERFUNCTION, &OnHeaderLine);
    set(CURLOPT_HEADERDATA, &transfer);
    set(CURLOPT_WRITEFUNCTION, &OnBody);
    set(CURLOPT_WRITEDATA, &transfer);
    return rc;
  }

  // Runs the transfer until it ends, passes a time bound or stop is raised. Returns libcurl's
  // result, or nullopt when the transfer was left unfinished.
  std::optional<CURLcode> Run(PageTransfer& transfer, StopSignal& stop, TimeBound& passed) {
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    {
      CURLM* const waker = multi;
      const StopSignal::WakeUp wakeUp(stop, [waker] { curl_multi_wakeup(waker); });
      int running = 1;
      while (!stop.Raised()) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) return Abandon(CURLE_FAILED_INIT);
        if (running == 0) break;
        const Clock::time_point now = Clock::now();
        passed = transfer.Expired(now);
        if (passed != TimeBound::kNone) break;
        // Rounded up, so that the bound has passed when the poll ends for want of data.
        const auto left = std::chrono::ceil<milliseconds>(transfer.NextDeadline() - now);
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::max<long>(1, left.count())),
                        nullptr);
      }
    }
    std::optional<CURLcode> result;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
        result = message->data.result;
      }
    }
    // Leaving a transfer unfinished closes its connection; a finished one goes back to the cache.
    curl_multi_remove_handle(multi, easy);
    return result;
  }

  CURLcode Abandon(CURLcode code) {
    curl_multi_remove_handle(multi, easy);
    return code;
  }

  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  std::unique_ptr<curl_slist, SlistCleanup> headers;
  char errorBuffer[CURL_ERROR_SIZE] = "";
};

CurlPageFetcher::CurlPageFetcher(FetchLimits limits)
    : limits_(std::move(limits)), session_(std::make_unique<Session>()) {}

CurlPageFetcher::~CurlPageFetcher() = default;

FetchOutcome CurlPageFetcher::Fetch(const std::string& url, const std::string& destPath,
                                    StopSignal& stop) {
  const Clock::time_point start = Clock::now();
  FetchOutcome outcome;
  const auto finish = [&](PageOutcome kind) {
    outcome.outcome = kind;
    outcome.elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    return outcome;
  };
  // A page that cannot be fetched must never read as the page fetched before it.
  if (const std::optional<Failure> failure = DeleteFileAt(destPath)) {
    outcome.pageFileFailed = true;
    outcome.reason = failure->reason;
    return finish(PageOutcome::kNoResponse);
  }
  if (stop.Raised()) return finish(PageOutcome::kStopped);
  if (!session_->Ready()) {
    outcome.reason = curl_easy_strerror(CURLE_FAILED_INIT);
    return finish(PageOutcome::kNoResponse);
  }

  PageTransfer transfer(url, destPath, limits_);
  TimeBound passed = TimeBound::kNone;
  std::optional<CURLcode> result = session_->SetUp(transfer, url, limits_, proxy_);
  if (*result == CURLE_OK) result = session_->Run(transfer, stop, passed);
  const bool timedOut = passed != TimeBound::kNone;

  // A page file that lost its last bytes on closing is worse than a body cut short.
  if (transfer.file && std::fclose(transfer.file.release()) != 0 && !transfer.fileFailed) {
    transfer.FileFailed();
  }
  outcome.status = transfer.status;
  outcome.bodyBytes = transfer.bodyBytes;
  outcome.retryAfter = transfer.retryAfter;
  outcome.pageFileFailed = transfer.fileFailed;
  outcome.timedOut = timedOut;
  if (!transfer.failure.empty()) {
    outcome.reason = transfer.failure;
  } else if (timedOut) {
    outcome.reason = TimeBoundReason(passed, limits_);
  } else if (result && *result != CURLE_OK) {
    const char* text = session_->errorBuffer;
    outcome.reason = text[0] ? text : curl_easy_strerror(*result);
  }

  if (!result && !timedOut) return finish(PageOutcome::kStopped);
  if (transfer.offSite) return finish(PageOutcome::kRefused);
  if (!transfer.gotResponse) return finish(PageOutcome::kNoResponse);
  if (timedOut || *result != CURLE_OK) return finish(PageOutcome::kCutShort);
  const PageOutcome answered = OutcomeOfStatus(transfer.status);
  // The body went to the file as sent: compressed, it is not a page anyone can read.
  if (answered == PageOutcome::kOk && !transfer.contentCoding.empty() &&
      !EqualIgnoringAsciiCase(transfer.contentCoding, "identity")) {
    outcome.reason = "content coding " + transfer.contentCoding + " that was not asked for";
    return finish(PageOutcome::kNotUnderstood);
  }
  return finish(answered);
}

}  // namespace quelmo
