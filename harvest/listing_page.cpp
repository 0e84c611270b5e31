#include "harvest/listing_page.h"

#include <charconv>

#include "harvest/text_cleanup.h"

namespace quelmo {
namespace {

// A signed decimal whole number and nothing else; 0 for anything that is not one.
int ParseCount(const std::string& text) {
  std::string_view digits(text);
  // from_chars takes a minus sign but not a plus sign.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return 0;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  return value;
}

}  // namespace

int ReadShopCount(const std::vector<std::string>& lines, const StopCheck& stopRequested) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (LineHead(lines[i], 3) == "<sp" && lines[i].find("count_num") != std::string::npos &&
        i + 1 < lines.size()) {
      // The count is the same in either file encoding: it is read as code page 932 text.
      constexpr CsvEncoding kCountText = CsvEncoding::kCp932;
      const std::string count =
          ReplaceAllText(CellText(lines[i + 1], kCountText), ",", "", kCountText);
      return ParseCount(TrimText(count));
    }
    if (stopRequested()) break;
  }
  return 0;
}

bool IsShopLinkLine(std::string_view line) {
  return LineHead(line, 3) == "<a " && line.find("shop_detail_link") != std::string_view::npos;
}

std::optional<std::string> ShopLinkPath(std::string_view line) {
  const std::string trimmed = TrimText(line);
  const size_t start = trimmed.find('/');
  if (start == std::string::npos) return std::nullopt;
  const size_t end = trimmed.find('"', start);
  if (end == std::string::npos) return std::nullopt;
  return trimmed.substr(start, end - start);
}

}  // namespace quelmo
