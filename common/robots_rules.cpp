#include "common/robots_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/ascii_case.h"
#include "platform/trim_blanks.h"

namespace quelmo {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr std::chrono::milliseconds kLongestCrawlDelay{24 * 60 * 60 * 1000};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = LowerAscii(c);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

bool Unreserved(char c) {
  return IsAsciiAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// One spelling for one address: an escaped unreserved character is read as itself, other
// escapes take upper-case hex digits, and octets outside US-ASCII are escaped, so "/%62ar",
// "/bar", "/ツ" and "/%e3%83%84" compare as the site means them.
std::string Comparable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto octet = static_cast<unsigned char>(text[i]);
    const int high = octet == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low >= 0) {
      const auto value = static_cast<char>(high * 16 + low);
      if (Unreserved(value)) {
        out += value;
      } else {
        out.append({'%', kHexDigits[high], kHexDigits[low]});
      }
      i += 2;
    } else if (octet >= 0x80) {
      out.append({'%', kHexDigits[octet >> 4], kHexDigits[octet & 15]});
    } else {
      out += static_cast<char>(octet);
    }
  }
  return out;
}

// Whether path starts with what pattern matches: "*" stands for any run of characters, and a
// final "$" asks for the end of path there.
bool Matches(std::string_view pattern, std::string_view path) {
  const bool toEnd = pattern.ends_with('$');
  if (toEnd) pattern.remove_suffix(1);
  size_t star = pattern.find('*');
  const std::string_view head = pattern.substr(0, star);
  if (!path.starts_with(head)) return false;
  if (star == std::string_view::npos) return !toEnd || path.size() == head.size();
  size_t at = head.size();
  pattern.remove_prefix(star + 1);
  while ((star = pattern.find('*')) != std::string_view::npos) {
    // The earliest place for each piece leaves the most room for those after it.
    const size_t found = path.find(pattern.substr(0, star), at);
    if (found == std::string_view::npos) return false;
    at = found + star;
    pattern.remove_prefix(star + 1);
  }
  if (!toEnd) return path.find(pattern, at) != std::string_view::npos;
  return path.size() - at >= pattern.size() && path.ends_with(pattern);
}

// The product token a User-agent line names: its leading letters, '-' and '_', or "*".
std::string_view AgentToken(std::string_view value) {
  if (value.starts_with('*')) return "*";
  const auto end = std::find_if_not(
      value.begin(), value.end(), [](char c) { return IsAsciiLetter(c) || c == '-' || c == '_'; });
  return value.substr(0, static_cast<size_t>(end - value.begin()));
}

// Seconds such as "5" or "0.5"; nothing for anything else ("-1", "1s", "1e3", "inf").
std::optional<std::chrono::milliseconds> DelayValue(std::string_view value) {
  if (value.empty() || value.find_first_not_of("0123456789.") != std::string_view::npos ||
      value.find_first_of("0123456789") == std::string_view::npos) {
    return std::nullopt;
  }
  double seconds = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
  if (seconds * 1000 >= static_cast<double>(kLongestCrawlDelay.count())) return kLongestCrawlDelay;
  return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
}

// The part that is read: up to kRobotsTxtReadBytes, without a line cut off there, which could
// say less than the site wrote ("Allow: /p" of "Allow: /private/public").
std::string_view ReadPart(std::string_view body) {
  if (body.size() <= kRobotsTxtReadBytes) return body;
  body = body.substr(0, kRobotsTxtReadBytes);
  const size_t lastEnd = body.find_last_of("\r\n");
  return lastEnd == std::string_view::npos ? std::string_view() : body.substr(0, lastEnd + 1);
}

}  // namespace

std::string_view ProductToken(std::string_view userAgent) {
  return userAgent.substr(0, userAgent.find_first_of("/ "));
}

RobotsRules RobotsRules::Parse(std::string_view body, std::string_view productToken) {
  body = ReadPart(body);
  if (body.starts_with(kByteOrderMark)) body.remove_prefix(kByteOrderMark.size());
  RobotsRules ours;
  RobotsRules anyone;
  bool foundOurs = false;
  // A group: one or more User-agent lines, then its rules until the next User-agent line.
  bool readingAgents = false;
  bool forUs = false;
  bool forAnyone = false;
  while (!body.empty()) {
    const size_t lineEnd = body.find_first_of("\r\n");
    std::string_view line = body.substr(0, lineEnd);
    body.remove_prefix(lineEnd == std::string_view::npos ? body.size() : lineEnd + 1);
    line = line.substr(0, line.find('#'));
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = TrimBlanks(line.substr(0, colon));
    const std::string_view value = TrimBlanks(line.substr(colon + 1));
    if (EqualIgnoringAsciiCase(name, "user-agent")) {
      if (!readingAgents) forUs = forAnyone = false;
      readingAgents = true;
      const std::string_view token = AgentToken(value);
      forAnyone = forAnyone || token == "*";
      forUs = forUs || (!token.empty() && EqualIgnoringAsciiCase(token, productToken));
      foundOurs = foundOurs || forUs;
      continue;
    }
    const bool allow = EqualIgnoringAsciiCase(name, "allow");
    const bool rule = allow || EqualIgnoringAsciiCase(name, "disallow");
    const bool delay = EqualIgnoringAsciiCase(name, "crawl-delay");
    if (!rule && !delay) continue;  // Sitemap and the like belong to no group
    readingAgents = false;
    for (RobotsRules* rules : {forUs ? &ours : nullptr, forAnyone ? &anyone : nullptr}) {
      if (rules == nullptr) continue;
      if (delay) {
        if (const auto given = DelayValue(value)) {
          rules->crawlDelay_ = std::max(rules->crawlDelay_.value_or(*given), *given);
        }
      } else if (!value.empty()) {  // an empty Disallow forbids nothing
        // A rule without its leading "/" still means the path from the root.
        std::string pattern = value.starts_with('/') || value.starts_with('*') ? "" : "/";
        pattern += value;
        rules->rules_.push_back({allow, Comparable(pattern)});
      }
    }
  }
  return foundOurs ? ours : anyone;
}

bool RobotsRules::Allowed(std::string_view pathAndQuery) const {
  const std::string path = pathAndQuery.empty() ? "/" : Comparable(pathAndQuery);
  if (path == "/robots.txt") return true;
  bool allowed = true;
  size_t longest = 0;  // no rule is empty, so the first that matches is longer
  for (const Rule& rule : rules_) {
    if (!Matches(rule.pattern, path)) continue;
    const size_t length = rule.pattern.size();
    if (length > longest || (length == longest && rule.allow)) {
      allowed = rule.allow;
      longest = length;
    }
  }
  return allowed;
}

}  // namespace quelmo
