#include "harvest/next_page_link.h"

#include <cctype>
#include <map>

#include "platform/ascii_case.h"

namespace quelmo {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The tag's attributes from just after its name up to its ">"; names lower-cased, the first
// of a repeated name kept (as browsers do). pos ends behind the ">" (or at the end).
std::map<std::string, std::string> ReadAttributes(std::string_view page, size_t& pos) {
  std::map<std::string, std::string> attributes;
  while (pos < page.size()) {
    while (pos < page.size() && (IsSpace(page[pos]) || page[pos] == '/')) ++pos;
    if (pos >= page.size()) break;
    if (page[pos] == '>') {
      ++pos;
      break;
    }
    const size_t nameStart = pos;
    while (pos < page.size() && !IsSpace(page[pos]) && page[pos] != '=' && page[pos] != '>' &&
           page[pos] != '/') {
      ++pos;
    }
    const std::string name = LowerAscii(page.substr(nameStart, pos - nameStart));
    while (pos < page.size() && IsSpace(page[pos])) ++pos;
    std::string value;
    if (pos < page.size() && page[pos] == '=') {
      ++pos;
      while (pos < page.size() && IsSpace(page[pos])) ++pos;
      if (pos < page.size() && (page[pos] == '"' || page[pos] == '\'')) {
        const char quote = page[pos++];
        const size_t end = page.find(quote, pos);
        const size_t stop = end == std::string_view::npos ? page.size() : end;
        value = page.substr(pos, stop - pos);
        pos = end == std::string_view::npos ? page.size() : end + 1;
      } else {
        const size_t valueStart = pos;
        while (pos < page.size() && !IsSpace(page[pos]) && page[pos] != '>') ++pos;
        value = page.substr(valueStart, pos - valueStart);
      }
    }
    attributes.emplace(name, std::move(value));
  }
  return attributes;
}

// rel is a list of words separated by spaces: rel="next nofollow" names the next page too.
bool RelNamesNext(const std::string& rel) {
  const std::string words = LowerAscii(rel);
  size_t pos = 0;
  while (pos < words.size()) {
    while (pos < words.size() && IsSpace(words[pos])) ++pos;
    const size_t start = pos;
    while (pos < words.size() && !IsSpace(words[pos])) ++pos;
    if (words.compare(start, pos - start, "next") == 0) return true;
  }
  return false;
}

// The only reference an address in an attribute needs decoded: "&amp;" between query
// parameters.
std::string DecodeAmpersands(std::string text) {
  for (size_t at = 0; (at = text.find("&amp;", at)) != std::string::npos; ++at) {
    text.erase(at + 1, 4);
  }
  return text;
}

}  // namespace

std::optional<SiteLink> FindNextPageLink(const std::vector<std::string>& lines,
                                         std::string_view pageAddress) {
  std::string page;
  for (const std::string& line : lines) {
    page += line;
    page += '\n';
  }
  for (size_t pos = page.find('<'); pos != std::string::npos; pos = page.find('<', pos)) {
    size_t nameEnd = ++pos;
    while (nameEnd < page.size() && std::isalpha(static_cast<unsigned char>(page[nameEnd]))) {
      ++nameEnd;
    }
    const std::string tag = LowerAscii(std::string_view(page).substr(pos, nameEnd - pos));
    if (tag != "a" && tag != "link") continue;
    pos = nameEnd;
    const std::map<std::string, std::string> attributes = ReadAttributes(page, pos);
    const auto rel = attributes.find("rel");
    if (rel == attributes.end() || !RelNamesNext(rel->second)) continue;
    const auto href = attributes.find("href");
    if (href == attributes.end()) continue;  // a next button shown disabled
    return ResolveSiteLink(pageAddress, DecodeAmpersands(href->second));
  }
  return std::nullopt;
}

}  // namespace quelmo
