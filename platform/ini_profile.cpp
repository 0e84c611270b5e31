#include "platform/ini_profile.h"

#include <optional>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/trim_blanks.h"

namespace quelmo {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kDefaultLineEnd = "\r\n";

// Names match without regard to ASCII case. The second byte of a double-byte character is
// compared exactly: it may fall in the letter range without being a letter.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    if (IsCp932LeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      ++i;
      if (a[i] != b[i]) return false;
    }
  }
  return true;
}

// Position of c in s, skipping the second bytes of double-byte characters ("ー" ends in "[").
size_t FindByte(std::string_view s, char c) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == c) return i;
    if (IsCp932LeadByte(static_cast<unsigned char>(s[i]))) ++i;
  }
  return std::string_view::npos;
}

// One line of the file: its text and the line end that follows it (empty on a last line
// without one). Lines end at CR LF, LF or a lone CR.
struct Line {
  size_t start = 0;
  std::string_view text;
  std::string_view end;
};

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < content.size()) {
    const size_t stop = content.find_first_of("\r\n", pos);
    Line line{
        pos,
        content.substr(pos, stop == std::string_view::npos ? std::string_view::npos : stop - pos),
        {}};
    if (stop == std::string_view::npos) {
      pos = content.size();
    } else {
      const size_t len = content.compare(stop, 2, "\r\n") == 0 ? 2 : 1;
      line.end = content.substr(stop, len);
      pos = stop + len;
    }
    lines.push_back(line);
  }
  return lines;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view text) {
  const auto head = TrimBlanks(text);
  if (head.empty() || head.front() != '[') return std::nullopt;
  const auto inside = head.substr(1);
  return TrimBlanks(inside.substr(0, FindByte(inside, ']')));
}

// A "key = value" line; comments, blank lines and lines without "=" hold no key.
bool IsEntry(std::string_view text) {
  const auto head = TrimBlanks(text);
  return !head.empty() && head.front() != ';' && text.find('=') != std::string_view::npos;
}

// For an entry line of the given key, the position in its text where the value starts.
std::optional<size_t> ValueStart(std::string_view entry, std::string_view key) {
  const size_t eq = entry.find('=');  // "=" is never the second byte of a character
  if (!SameName(TrimBlanks(entry.substr(0, eq)), key)) return std::nullopt;
  const size_t value = entry.find_first_not_of(kBlanks, eq + 1);
  return value == std::string_view::npos ? entry.size() : value;
}

// Where a key stands in the file, by the first matching section and the first matching key.
struct Place {
  std::optional<size_t> section;  // line index of the section's header
  std::optional<size_t> key;      // line index of the key
  size_t value_start = 0;         // in that line's text
  size_t last_in_section = 0;     // header or last entry of the section: a new key goes after it
};

Place Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Place place;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i].text);
    if (!place.section) {
      if (name && SameName(*name, section)) place.section = place.last_in_section = i;
      continue;
    }
    if (name) break;  // the next section begins
    if (!IsEntry(lines[i].text)) continue;
    place.last_in_section = i;
    if (place.key) continue;
    if (const auto value = ValueStart(lines[i].text, key)) {
      place.key = i;
      place.value_start = *value;
    }
  }
  return place;
}

std::string_view LineEndOf(const std::vector<Line>& lines) {
  for (const auto& line : lines) {
    if (!line.end.empty()) return line.end;
  }
  return kDefaultLineEnd;
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, const std::string& path) {
  const Result<std::string> content = ReadWholeFile(path, MissingFile::kFails);
  if (!content) return std::string(fallback);
  const auto lines = SplitLines(*content);
  const auto place = Find(lines, section, key);
  if (!place.key) return std::string(fallback);
  return std::string(TrimBlanks(lines[*place.key].text.substr(place.value_start)));
}

std::optional<Failure> WritePrivateProfileString(std::string_view section, std::string_view key,
                                                 std::string_view value, const std::string& path) {
  const Result<std::string> read = ReadWholeFile(path, MissingFile::kReadsEmpty);
  if (!read) return read.failure();
  const std::string& content = *read;
  const auto lines = SplitLines(content);
  const auto eol = LineEndOf(lines);
  const auto place = Find(lines, section, key);

  std::string entry = std::string(key) + "=" + std::string(value);
  std::string updated;
  if (place.key) {
    // Keep the line up to its value and its line end; only the value changes.
    const Line& line = lines[*place.key];
    updated = content.substr(0, line.start + place.value_start);
    updated += value;
    updated += content.substr(line.start + line.text.size());
  } else if (place.section) {
    const Line& after = lines[place.last_in_section];
    const size_t cut = after.start + after.text.size() + after.end.size();
    updated = content.substr(0, cut);
    if (after.end.empty()) updated += eol;
    updated += entry;
    updated += eol;
    updated += content.substr(cut);
  } else {
    updated = content;
    if (!lines.empty() && lines.back().end.empty()) updated += eol;
    updated += "[" + std::string(section) + "]";
    updated += eol;
    updated += entry;
    updated += eol;
  }
  return ReplaceFileContents(path, updated);
}

}  // namespace quelmo
