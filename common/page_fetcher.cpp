#include "common/page_fetcher.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include <curl/curl.h>

#include "platform/files.h"

namespace quelmo {
namespace {

// The site sees a desktop browser asking for Japanese HTML without content coding.
constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:109.0) Gecko/20100101 Firefox/110.0";
// Sent in this order after Host and User-Agent; our Accept replaces libcurl's own.
constexpr const char* kHeaderLines[] = {
    "Accept: text/html, application/xhtml+xml, image/jxr, */*",
    "Accept-Language: ja-JP",
    "Accept-Encoding: none",
    "Connection: Keep-Alive",
    "Content-Encoding: none",
};
constexpr char kWebProtocols[] = "http,https";

using Clock = std::chrono::steady_clock;

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Owns the easy handle and its header list for the length of one fetch: nothing survives
// from one page to the next.
struct CurlRequest {
  std::unique_ptr<CURL, EasyCleanup> easy{curl_easy_init()};
  std::unique_ptr<curl_slist, SlistCleanup> headers;

  bool AddHeader(const char* line) {
    curl_slist* longer = curl_slist_append(headers.get(), line);
    if (!longer) return false;
    if (!headers) headers.reset(longer);  // the head stays the same once the list has a line
    return true;
  }
};

// What the callbacks share during one transfer.
struct PageTransfer {
  PageTransfer(const std::string& path, const FetchLimits& bounds)
      : destPath(path), limits(bounds) {}

  const std::string& destPath;
  const FetchLimits& limits;

  std::unique_ptr<std::FILE, FileCloser> file;
  bool gotResponse = false;
  long status = 0;
  long blockStatus = 0;           // status of the header block being received
  bool blockHasLocation = false;  // libcurl follows a 3xx that names a new address
  std::size_t bodyBytes = 0;
  curl_off_t lastDownloaded = 0;
  Clock::time_point lastActivity = Clock::now();
  // Why a callback stopped the transfer, and the code that says so to the caller (libcurl
  // itself only knows that a callback refused).
  std::string failure;
  CURLcode failureCode = CURLE_OK;

  void Fail(CURLcode code, std::string why) {
    failureCode = code;
    failure = std::move(why);
  }
  // The page file could not be created or written: the system's words, for the caller who
  // knows the path.
  void FileFailed() { Fail(CURLE_WRITE_ERROR, std::strerror(errno)); }
};

bool IsLocationHeader(std::string_view line) {
  constexpr std::string_view kName = "location:";
  if (line.size() < kName.size()) return false;
  for (std::size_t i = 0; i < kName.size(); ++i) {
    const char c = line[i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != kName[i]) return false;
  }
  // libcurl ignores a Location without a value.
  return line.find_first_not_of(" \t\r\n", kName.size()) != std::string_view::npos;
}

// "HTTP/1.1 302 Found" -> 302; 0 when there is no three-digit code.
long StatusOfLine(std::string_view line) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4) return 0;
  long code = 0;
  for (std::size_t i = space + 1; i < space + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    code = code * 10 + (line[i] - '0');
  }
  return code;
}

// The page file is created only at the end of the final header block, so that a fetch that
// gets no real answer (refused, silent, redirected to a dead host) leaves no file behind.
bool EndOfHeaderBlock(PageTransfer& t) {
  if (t.blockStatus < 200) return true;                             // interim 1xx
  if (t.blockStatus / 100 == 3 && t.blockHasLocation) return true;  // being followed
  t.gotResponse = true;
  t.status = t.blockStatus;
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
    t.blockStatus = StatusOfLine(line);
    t.blockHasLocation = false;
  } else if (line == "\r\n" || line == "\n") {
    return EndOfHeaderBlock(t) ? n : 0;
  } else if (IsLocationHeader(line)) {
    t.blockHasLocation = true;
  }
  return n;
}

// Writes the body as it comes, leaving out each zero byte and nothing else.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<PageTransfer*>(user);
  const std::size_t n = size * count;
  t.lastActivity = Clock::now();
  if (!t.file) {
    t.Fail(CURLE_WEIRD_SERVER_REPLY, "body data without a response");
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
    t.Fail(CURLE_FILESIZE_EXCEEDED,
           "page larger than " + std::to_string(t.limits.maxBodyBytes) + " bytes, cut off");
    return 0;
  }
  return n;
}

// libcurl's own low-speed check averages over about five seconds, so it ends a stall late;
// this one ends it once nothing at all has arrived for the stall limit.
int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t) {
  auto& t = *static_cast<PageTransfer*>(user);
  const auto now = Clock::now();
  if (downloaded != t.lastDownloaded) {
    t.lastDownloaded = downloaded;
    t.lastActivity = now;
  } else if (now - t.lastActivity >= std::chrono::seconds(t.limits.stallTimeSeconds)) {
    t.Fail(CURLE_ABORTED_BY_CALLBACK,
           "no data received for " + std::to_string(t.limits.stallTimeSeconds) + " s");
    return 1;
  }
  return 0;
}

CURLcode SetUp(CurlRequest& request, PageTransfer& transfer, const std::string& url,
               const FetchLimits& limits, char* errorBuffer) {
  for (const char* line : kHeaderLines) {
    if (!request.AddHeader(line)) return CURLE_OUT_OF_MEMORY;
  }
  CURL* easy = request.easy.get();
  CURLcode rc = CURLE_OK;
  const auto set = [&](CURLoption option, auto value) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(easy, option, value);
  };
  set(CURLOPT_ERRORBUFFER, errorBuffer);
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_NOSIGNAL, 1L);                                            // runs on a worker thread
  set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));  // HTTP/2 drops Connection
  set(CURLOPT_NOPROXY, "*");  // always a direct connection, whatever the environment says
  set(CURLOPT_USERAGENT, kUserAgent);
  set(CURLOPT_HTTPHEADER, request.headers.get());
  set(CURLOPT_HTTP_CONTENT_DECODING, 0L);  // the body reaches the file as sent
  set(CURLOPT_PROTOCOLS_STR, kWebProtocols);
  set(CURLOPT_REDIR_PROTOCOLS_STR, kWebProtocols);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, limits.maxRedirects);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits.caInfo.empty()) set(CURLOPT_CAINFO, limits.caInfo.c_str());
  set(CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  set(CURLOPT_HEADERFUNCTION, &OnHeaderLine);
  set(CURLOPT_HEADERDATA, &transfer);
  set(CURLOPT_WRITEFUNCTION, &OnBody);
  set(CURLOPT_WRITEDATA, &transfer);
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, &OnProgress);
  set(CURLOPT_XFERINFODATA, &transfer);
  return rc;
}

}  // namespace

bool FetchOutcome::PageFileFailed() const { return curlCode == CURLE_WRITE_ERROR; }

void InitNetwork() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

FetchOutcome FetchUrlToFile(const std::string& url, const std::string& destPath,
                            const FetchLimits& limits) {
  FetchOutcome outcome;
  // A page that cannot be fetched must never read as the page fetched before it.
  if (std::string why; !DeleteFileAt(destPath, &why)) {
    outcome.curlCode = CURLE_WRITE_ERROR;
    outcome.reason = why;
    return outcome;
  }
  InitNetwork();
  CurlRequest request;
  if (!request.easy) {
    outcome.curlCode = CURLE_FAILED_INIT;
    outcome.reason = curl_easy_strerror(CURLE_FAILED_INIT);
    return outcome;
  }
  PageTransfer transfer(destPath, limits);
  char errorBuffer[CURL_ERROR_SIZE] = "";
  CURLcode rc = SetUp(request, transfer, url, limits, errorBuffer);
  if (rc == CURLE_OK) rc = curl_easy_perform(request.easy.get());

  // A page file that lost its last bytes on closing is worse than a body cut short.
  if (transfer.file && std::fclose(transfer.file.release()) != 0 &&
      transfer.failureCode != CURLE_WRITE_ERROR) {
    transfer.FileFailed();
  }
  outcome.gotResponse = transfer.gotResponse;
  outcome.status = transfer.status;
  outcome.curlCode = transfer.failureCode != CURLE_OK ? transfer.failureCode : rc;
  if (!transfer.failure.empty()) {
    outcome.reason = transfer.failure;
  } else if (rc != CURLE_OK) {
    outcome.reason = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
  }
  return outcome;
}

}  // namespace quelmo
