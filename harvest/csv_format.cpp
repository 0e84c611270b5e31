#include "harvest/csv_format.h"

#include <array>
#include <utility>

#include "harvest/text_cleanup.h"
#include "harvest/value_encoding.h"
#include "platform/codepage.h"

namespace quelmo {
namespace {

// The references the site uses, in the order they are decoded; replacements as UTF-8.
struct Reference {
  std::string_view pattern;
  std::string_view replacement;
};
// The order matters: "&amp;" comes last so that "&amp;quot;" ends as "&quot;".
constexpr std::array<Reference, 13> kReferences{{
    {"&#039;", "'"},
    {"&infin;", "∞"},
    {"&rsquo;", "’"},
    {"&nbsp;", " "},
    {"&nbsp", " "},  // the site sometimes omits the semicolon
    {"&times;", "×"},
    {"&rarr;", "→"},
    {"&darr;", "↓"},
    {"&quot;", "”"},  // full-width, so it never ends a CSV field
    {"&#9833;", "♪"},
    {"&#10145;", "→"},
    {"&hellip;", "…"},
    {"&amp;", "&"},
}};

using References = std::array<std::pair<std::string, std::string>, kReferences.size()>;

References ReferencesIn(CsvEncoding encoding) {
  References references;
  for (size_t i = 0; i < kReferences.size(); ++i) {
    references[i] = {std::string(kReferences[i].pattern),
                     FromPageText(kReferences[i].replacement, encoding)};
  }
  return references;
}

}  // namespace

const std::string& CsvHeaderLine(CsvEncoding encoding) {
  static constexpr std::string_view kNames =
      "\"施設名\",\"施設名カナ\",\"郵便番号\",\"住所\",\"アクセス\",\"予約電話番号\","
      "\"お問い合わせ電話番号\",\"営業時間・定休日\",\"カテゴリ\",\"特徴\",\"クレジットカード\","
      "\"駐車場\",\"口コミ件数\",\"緯度（世界測地系）\",\"経度（世界測地系）\",\"詳細ページURL\"";
  static const std::string cp932 = Utf8ToCp932(kNames);
  static const std::string utf8 = "\xEF\xBB\xBF" + std::string(kNames);
  return encoding == CsvEncoding::kUtf8 ? utf8 : cp932;
}

ShopRecord EmptyShopRecord(CsvEncoding encoding) {
  ShopRecord record;
  if (encoding == CsvEncoding::kUtf8) record.CreditCard = record.Parking = "―";
  return record;
}

std::string DecodeEntities(std::string_view text, CsvEncoding encoding) {
  static const References cp932 = ReferencesIn(CsvEncoding::kCp932);
  static const References utf8 = ReferencesIn(CsvEncoding::kUtf8);
  std::string out(text);
  for (const auto& [pattern, replacement] : encoding == CsvEncoding::kCp932 ? cp932 : utf8) {
    out = ReplaceAllText(out, pattern, replacement, encoding);
  }
  return out;
}

std::string CsvFieldValue(std::string_view value, CsvEncoding encoding) {
  std::string decoded = DecodeEntities(value, encoding);
  // A spreadsheet reads a cell that starts like this as a formula (=HYPERLINK(...), +1+cmd,
  // @SUM); the apostrophe keeps it text. The first byte tells in both encodings: these are
  // ASCII, and no character of more than one byte starts with an ASCII byte.
  if (!decoded.empty() &&
      std::string_view("=+-@\t\r").find(decoded.front()) != std::string_view::npos) {
    decoded.insert(decoded.begin(), '\'');
  }
  return decoded;
}

std::string FormatCsvRecord(const ShopRecord& r, CsvEncoding encoding) {
  const std::array<const std::string*, kCsvColumns> fields{
      &r.Name,        &r.NameKana,         &r.PostalCode,   &r.Address,
      &r.Access,      &r.ReservationPhone, &r.InquiryPhone, &r.BusinessHours,
      &r.Category,    &r.Features,         &r.CreditCard,   &r.Parking,
      &r.ReviewCount, &r.Latitude,         &r.Longitude,    &r.DetailUrl};
  std::string line;
  for (const std::string* field : fields) {
    if (!line.empty()) line.push_back(',');
    // A plain quote in the page's text is doubled, or it would end the field early.
    line.push_back('"');
    line.append(ReplaceAllText(CsvFieldValue(*field, encoding), "\"", "\"\"", encoding));
    line.push_back('"');
  }
  return line;
}

}  // namespace quelmo
