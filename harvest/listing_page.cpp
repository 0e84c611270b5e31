#include "harvest/listing_page.h"

#include <algorithm>

#include "harvest/text_cleanup.h"
#include "platform/whole_number.h"

namespace quelmo {

namespace {

bool IsShopCountLine(std::string_view line) {
  return LineHead(line, 3) == "<sp" && line.find("count_num") != std::string_view::npos;
}

}  // namespace

int ReadShopCount(const std::vector<std::string>& lines, const StopCheck& stopRequested) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsShopCountLine(lines[i]) && i + 1 < lines.size()) {
      // The count is the same in either file encoding: it is read as code page 932 text.
      constexpr CsvEncoding kCountText = CsvEncoding::kCp932;
      const std::string count =
          ReplaceAllText(CellText(lines[i + 1], kCountText), ",", "", kCountText);
      // A signed decimal whole number and nothing else; 0 for anything that is not one.
      return ParseWholeNumber<int>(TrimText(count), PlusSign::kTaken).value_or(0);
    }
    if (stopRequested()) break;
  }
  return 0;
}

bool AnnouncesShopCount(const std::vector<std::string>& lines) {
  return std::any_of(lines.begin(), lines.end(), IsShopCountLine);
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
