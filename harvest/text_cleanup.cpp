#include "harvest/text_cleanup.h"

#include <array>
#include <initializer_list>
#include <utility>

#include "common/tag_stripper.h"
#include "platform/codepage.h"

namespace quelmo {
namespace {

// Bytes of the code page 932 character starting at text[i].
size_t CharLength(std::string_view text, size_t i) {
  return IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether needle matches text at i, both read as characters: single-byte characters compare
// exactly or ignoring ASCII case, double-byte characters always exactly (their trail bytes
// can look like letters).
bool MatchesAt(std::string_view text, size_t i, std::string_view needle, bool ignoreCase) {
  if (text.size() - i < needle.size()) return false;
  for (size_t k = 0; k < needle.size();) {
    const size_t len = CharLength(needle, k);
    if (len == 2) {
      if (text[i + k] != needle[k] || text[i + k + 1] != needle[k + 1]) return false;
    } else if ((ignoreCase ? FoldAscii(text[i + k]) != FoldAscii(needle[k])
                           : text[i + k] != needle[k]) ||
               IsCp932LeadByte(static_cast<unsigned char>(text[i + k]))) {
      return false;
    }
    k += len;
  }
  return true;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) < 33; }

}  // namespace

std::string TrimText(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

size_t FindText(std::string_view text, std::string_view needle, size_t from) {
  if (needle.empty()) return from <= text.size() ? from : kNpos;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    if (i >= from && MatchesAt(text, i, needle, false)) return i;
  }
  return kNpos;
}

std::string ReplaceAllText(std::string_view text, std::string_view pattern,
                           std::string_view replacement) {
  if (pattern.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (MatchesAt(text, i, pattern, true)) {
      out.append(replacement);
      i += pattern.size();
    } else {
      const size_t len = CharLength(text, i);
      out.append(text.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string NarrowSpaces(std::string_view text) { return ReplaceAllText(text, "\x81\x40", " "); }

std::string DecodeEntities(std::string_view text) {
  // The order matters: "&amp;" comes last so that "&amp;quot;" ends as "&quot;".
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kReferences{{
      {"&#039;", "'"},
      {"&infin;", "\x81\x87"},  // ∞
      {"&rsquo;", "\x81\x66"},  // ’
      {"&nbsp;", " "},
      {"&nbsp", " "},            // the site sometimes omits the semicolon
      {"&times;", "\x81\x7E"},   // ×
      {"&rarr;", "\x81\xA8"},    // →
      {"&darr;", "\x81\xAB"},    // ↓
      {"&quot;", "\x81\x68"},    // ” (full-width, so it never ends a CSV field)
      {"&#9833;", "\x81\xF4"},   // ♪
      {"&#10145;", "\x81\xA8"},  // →
      {"&hellip;", "\x81\x63"},  // …
      {"&amp;", "&"},
  }};
  std::string out(text);
  for (const auto& [pattern, replacement] : kReferences) {
    out = ReplaceAllText(out, pattern, replacement);
  }
  return out;
}

std::string LineHead(std::string_view line, size_t n) { return TrimText(line).substr(0, n); }

std::string LineText(std::string_view line) { return Utf8ToCp932(TrimText(line)); }

std::string CellText(std::string_view line) { return TrimText(StripTags(LineText(line))); }

std::string BlockText(std::string_view line) {
  std::string text = LineText(line);
  for (std::string_view lineBreak : {"<br>", "<br/>", "<br />"}) {
    text = ReplaceAllText(text, lineBreak, " ");
  }
  return TrimText(NarrowSpaces(StripTags(text)));
}

}  // namespace quelmo
