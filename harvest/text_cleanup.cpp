/*
 * Character-aware trimming, searching and replacing over code page 932 or UTF-8 text, and the
 * chain that turns a raw UTF-8 page line into a value: trim, convert, strip tags, trim. FindText
 * and ReplaceAllText move through text one character at a time and share MatchesAt, so a match
 * begins only at a character start.
 */
#include "harvest/text_cleanup.h"

#include <initializer_list>

#include "common/tag_stripper.h"
#include "harvest/value_encoding.h"
#include "platform/ascii_case.h"

namespace quelmo {
namespace {

// Whether needle matches text at i, both read as characters: single-byte characters compare
// exactly or ignoring ASCII case, multi-byte characters always exactly (the trail bytes of
// code page 932 can look like letters).
bool MatchesAt(std::string_view text, size_t i, std::string_view needle, bool ignoreCase,
               CsvEncoding encoding) {
  // Callers keep i inside text, so the subtraction cannot wrap; a needle longer than what remains
  // never matches.
  if (text.size() - i < needle.size()) return false;
  for (size_t k = 0; k < needle.size();) {
    const size_t len = CharLength(needle, k, encoding);
    if (len > 1) {
      if (text.substr(i + k, len) != needle.substr(k, len)) return false;
    } else if ((ignoreCase ? LowerAscii(text[i + k]) != LowerAscii(needle[k])
                           : text[i + k] != needle[k]) ||
               StartsMultiByteChar(static_cast<unsigned char>(text[i + k]), encoding)) {
      return false;
    }
    k += len;
  }
  return true;
}

// The cast keeps bytes from 0x80 up, which are negative as char, from counting as blank and being
// trimmed off multi-byte text.
bool IsBlank(char c) { return static_cast<unsigned char>(c) < 33; }

}  // namespace

std::string TrimText(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

size_t FindText(std::string_view text, std::string_view needle, size_t from, CsvEncoding encoding) {
  // An empty needle matches at from itself, or nowhere when from lies past the end.
  if (needle.empty()) return from <= text.size() ? from : kNpos;
  // The walk starts at 0 even when from is larger, so a from inside a multi-byte character moves
  // on to the next character start instead of matching mid-character.
  for (size_t i = 0; i < text.size(); i += CharLength(text, i, encoding)) {
    if (i >= from && MatchesAt(text, i, needle, false, encoding)) return i;
  }
  return kNpos;
}

std::string ReplaceAllText(std::string_view text, std::string_view pattern,
                           std::string_view replacement, CsvEncoding encoding) {
  if (pattern.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (MatchesAt(text, i, pattern, true, encoding)) {
      out.append(replacement);
      // The whole match is skipped: replacing "aa" with "x" in "aaa" gives "xa".
      i += pattern.size();
    } else {
      // Unmatched text is copied a character at a time, so a multi-byte character is never split.
      const size_t len = CharLength(text, i, encoding);
      out.append(text.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string NarrowSpaces(std::string_view text, CsvEncoding encoding) {
  const std::string_view fullWidthSpace =
      encoding == CsvEncoding::kCp932 ? "\x81\x40" : "\xE3\x80\x80";
  return ReplaceAllText(text, fullWidthSpace, " ", encoding);
}

std::string LineHead(std::string_view line, size_t n) { return TrimText(line).substr(0, n); }

std::string LineText(std::string_view line, CsvEncoding encoding) {
  return FromPageText(TrimText(line), encoding);
}

std::string CellText(std::string_view line, CsvEncoding encoding) {
  return TrimText(StripTags(LineText(line, encoding)));
}

std::string BlockText(std::string_view line, CsvEncoding encoding) {
  std::string text = LineText(line, encoding);
  // Each break tag is replaced before StripTags runs, so the words on either side stay apart;
  // matching ignores case, so "<BR>" counts too.
  for (std::string_view lineBreak : {"<br>", "<br/>", "<br />"}) {
    text = ReplaceAllText(text, lineBreak, " ", encoding);
  }
  return TrimText(NarrowSpaces(StripTags(text), encoding));
}

}  // namespace quelmo
