/*
 * Decides which fault a request meets and then writes the answer that fault calls for to the
 * connection. The kFaultNames table ties each FaultKind to its command-line name, and
 * AllFaultKinds, FaultName and FaultByName all walk it. FaultPlan::Choose first honours a fixed
 * per-path rule; otherwise it draws from the seed, the path's hash and a per-path request counter
 * kept under a mutex, so the nth request of a path meets the same fault in each run. Serve then
 * builds the body, using the helpers for the bad-UTF-8, zero-byte and 5 MB variants, and reports
 * what went out as a ServedAnswer.
 */
#include "tools/demo_site/demo_faults.h"

#include <array>
#include <utility>

#include "tools/demo_site/demo_random.h"

namespace quelmo::demo {
namespace {

// 5 shifted left by 20 is 5 × 1,048,576 = 5,242,880 bytes, the least filler BehindFiller writes
// before the page.
constexpr size_t kHugeFillerBytes = 5u << 20;

struct NamedFault {
  FaultKind kind;
  std::string_view name;
};

// Order matters: AllFaultKinds returns kinds in this order, and FaultByName stops at the first
// matching name, so each name must appear once.
constexpr std::array<NamedFault, 12> kFaultNames{{
    {FaultKind::kNone, "none"},
    {FaultKind::kSlow, "slow"},
    {FaultKind::kStall, "stall"},
    {FaultKind::kReset, "reset"},
    {FaultKind::kSilent, "silent"},
    {FaultKind::kNotFound, "404"},
    {FaultKind::kServerError, "500"},
    {FaultKind::kUnavailable, "503"},
    {FaultKind::kUnavailableRetry, "503-retry-after"},
    {FaultKind::kInvalidUtf8, "bad-utf8"},
    {FaultKind::kZeroBytes, "zero-bytes"},
    {FaultKind::kHuge, "5mb"},
}};

// Lines a strict UTF-8 reader must refuse: an overlong slash, a surrogate, a byte that never
// starts a character, a sequence cut short, a code point above U+10FFFF.
constexpr std::string_view kInvalidUtf8Lines =
    "\xC0\xAF overlong\n\xED\xA0\x80 surrogate\n\xF5\x80 lead byte\n\xE3\x81\n\xF4\x90\x80\x80\n";

// Starts with two zero bytes and puts one after every 61-byte slice of html, so a 130-byte page
// becomes 2 + 61 + 1 + 61 + 1 + 8 + 1 = 135 bytes, while an empty page yields just the two leading
// zeros.
std::string WithZeroBytes(std::string_view html) {
  // The length argument is needed, because a string built from a plain char pointer would stop at
  // the first zero and come out empty.
  std::string out("\0\0", 2);
  for (size_t at = 0; at < html.size(); at += 61) {
    out.append(html.substr(at, 61)).push_back('\0');
  }
  return out;
}

// Each filler line is an HTML comment of 5 + 90 + 5 = 100 bytes, so the loop adds 52,429 lines and
// reaches 5,242,900 bytes, just past kHugeFillerBytes, before the page is appended.
std::string BehindFiller(std::string_view html) {
  const std::string line = "<!-- " + std::string(90, '.') + " -->\n";
  std::string out;
  out.reserve(kHugeFillerBytes + html.size());
  while (out.size() < kHugeFillerBytes) out += line;
  return out.append(html);
}

// Any status other than 404 or 500 gets the 503 page.
std::string_view ErrorBody(int status) {
  switch (status) {
    case 404:
      return "<html><body><h1>404 Not Found</h1></body></html>\n";
    case 500:
      return "<html><body><h1>500 Internal Server Error</h1></body></html>\n";
    default:
      return "<html><body><h1>503 Service Unavailable</h1></body></html>\n";
  }
}

}  // namespace

// Built once, on the first call, from kFaultNames without kNone, and FaultSettings takes the
// result as its default kinds.
const std::vector<FaultKind>& AllFaultKinds() {
  static const std::vector<FaultKind> kinds = [] {
    std::vector<FaultKind> all;
    for (const NamedFault& fault : kFaultNames) {
      if (fault.kind != FaultKind::kNone) all.push_back(fault.kind);
    }
    return all;
  }();
  return kinds;
}

// A value not in the table falls back to "none".
std::string_view FaultName(FaultKind kind) {
  for (const NamedFault& fault : kFaultNames) {
    if (fault.kind == kind) return fault.name;
  }
  return "none";
}

// Exact, case-sensitive match, so "none" yields kNone and callers that must refuse it check for it
// themselves.
std::optional<FaultKind> FaultByName(std::string_view name) {
  for (const NamedFault& fault : kFaultNames) {
    if (fault.name == name) return fault.kind;
  }
  return std::nullopt;
}

FaultKind FaultPlan::Choose(std::string_view path) {
  // A byPath rule wins outright, even with rate 0, and does not advance the path's counter.
  if (const auto rule = settings_.byPath.find(path); rule != settings_.byPath.end()) {
    return rule->second;
  }
  // Returns before touching the counter, so with no rate or no kinds asked_ never grows.
  if (settings_.rate <= 0 || settings_.kinds.empty()) return FaultKind::kNone;
  uint64_t asked = 0;
  {
    std::lock_guard lock(mutex_);
    // A path's first request finds no entry and starts at 0, and the post-increment hands this
    // request the old count.
    auto [it, added] = asked_.try_emplace(std::string(path), 0);
    asked = it->second++;
  }
  // The seed, the path hash and the request index combine into one draw, so the third request of a
  // path gets index 2 in every run with the same seed.
  const uint64_t draw = Mix(settings_.seed ^ Mix(HashText(path) + asked));
  // UnitShare maps the draw into [0, 1), so with rate 0.025 about one draw in forty falls below it
  // and meets a fault.
  if (UnitShare(draw) >= settings_.rate) return FaultKind::kNone;
  // The kind comes from a second mix of the draw, taken modulo the number of configured kinds.
  return settings_.kinds[Mix(draw) % settings_.kinds.size()];
}

ServedAnswer FaultPlan::Serve(FaultKind fault, const DemoPage& page, bool keepAlive,
                              HttpConnection& connection) const {
  // page's body, or one made from it, as page's type.
  const auto whole = [&](std::string_view body) {
    const bool sent =
        connection.Send(HttpAnswer(page.status, body, keepAlive, {}, page.contentType));
    return ServedAnswer{page.status, sent ? body.size() : 0, sent};
  };
  // The server's own error page in place of page.
  const auto error = [&](int status, std::string_view headers = {}) {
    const std::string_view body = ErrorBody(status);
    const bool sent = connection.Send(HttpAnswer(status, body, keepAlive, headers));
    return ServedAnswer{status, sent ? body.size() : 0, sent};
  };
  // Announces the whole body and sends its first half.
  const auto half = [&] {
    const std::string answer = HttpAnswer(page.status, page.html, keepAlive, {}, page.contentType);
    // cut keeps the headers and drops the last half of the body: for a 101-byte body, 50 bytes are
    // dropped and 51 are sent and reported, with whole false.
    const size_t cut = answer.size() - page.html.size() / 2;
    connection.Send(std::string_view(answer).substr(0, cut));
    return ServedAnswer{page.status, page.html.size() - page.html.size() / 2, false};
  };
  switch (fault) {
    case FaultKind::kNone:
      return whole(page.html);
    case FaultKind::kSlow:
      // If the wait fails, nothing is sent and the empty ServedAnswer reports status 0.
      if (!connection.Wait(settings_.slowDelay)) return {};
      return whole(page.html);
    case FaultKind::kStall: {
      const ServedAnswer served = half();
      connection.Wait(settings_.stallTime);
      connection.Close();
      return served;
    }
    case FaultKind::kReset: {
      const ServedAnswer served = half();
      connection.Reset();
      return served;
    }
    // No bytes go out, so the returned answer has status 0.
    case FaultKind::kSilent:
      connection.Wait(settings_.stallTime);
      connection.Close();
      return {};
    case FaultKind::kNotFound:
      return error(404);
    case FaultKind::kServerError:
      return error(500);
    case FaultKind::kUnavailable:
      return error(503);
    case FaultKind::kUnavailableRetry:
      return error(503, "Retry-After: " + std::to_string(settings_.retryAfterSeconds) + "\r\n");
    case FaultKind::kInvalidUtf8:
      return whole(std::string(kInvalidUtf8Lines) + page.html + std::string(kInvalidUtf8Lines));
    case FaultKind::kZeroBytes:
      return whole(WithZeroBytes(page.html));
    case FaultKind::kHuge:
      return whole(BehindFiller(page.html));
  }
  // Reached only for a value outside the enumerators, and reports status 0.
  return {};
}

}  // namespace quelmo::demo
