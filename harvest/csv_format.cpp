#include "harvest/csv_format.h"

#include <array>

#include "harvest/text_cleanup.h"
#include "platform/codepage.h"

namespace quelmo {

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
