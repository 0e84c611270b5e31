#include "harvest/shop_page.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "harvest/text_cleanup.h"
#include "harvest/value_encoding.h"

namespace quelmo {
namespace {

// The header cells of the shop's information table, in the values' encoding.
struct TableHeaders {
  explicit TableHeaders(CsvEncoding encoding)
      : name(FromPageText("施設名", encoding)),
        access(FromPageText("アクセス", encoding)),
        phone(FromPageText("電話", encoding)),
        hours(FromPageText("営業時間・定休日", encoding)),
        creditCard(FromPageText("クレジットカード", encoding)),
        parking(FromPageText("駐車場", encoding)),
        category(FromPageText("カテゴリ", encoding)),
        features(FromPageText("特徴", encoding)) {}
  std::string name, access, phone, hours, creditCard, parking, category, features;
};

const TableHeaders& Headers(CsvEncoding encoding) {
  static const TableHeaders cp932(CsvEncoding::kCp932);
  static const TableHeaders utf8(CsvEncoding::kUtf8);
  return encoding == CsvEncoding::kCp932 ? cp932 : utf8;
}

bool Contains(std::string_view line, std::string_view marker) {
  return line.find(marker) != std::string_view::npos;
}

// The text after removing every occurrence of each pattern, one pattern after the other.
std::string RemoveAll(std::string text, std::initializer_list<std::string_view> patterns,
                      CsvEncoding encoding) {
  for (std::string_view pattern : patterns) text = ReplaceAllText(text, pattern, "", encoding);
  return text;
}

// The part of text from the first key up to the next comma; nullopt when either is missing.
std::optional<std::string> KeyUpToComma(const std::string& text, std::string_view key,
                                        CsvEncoding encoding) {
  const size_t start = FindText(text, key, 0, encoding);
  if (start == kNpos) return std::nullopt;
  const std::string rest = text.substr(start);
  const size_t comma = FindText(rest, ",", 0, encoding);
  if (comma == kNpos) return std::nullopt;
  return rest.substr(0, comma);
}

bool TableEnds(std::string_view line) {
  return LineHead(line, 3) == "</t" || TrimText(line) == "<tr>";
}

bool NotesBlockEnds(std::string_view line) {
  const std::string head = LineHead(line, 3);
  return head == "</d" || head == "<di";
}

class DetailScan {
 public:
  DetailScan(const std::vector<std::string>& lines, const StopCheck& stopRequested,
             CsvEncoding encoding)
      : lines_(lines),
        stopRequested_(stopRequested),
        encoding_(encoding),
        record_(EmptyShopRecord(encoding)) {}

  ShopRecord Run() {
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (!ApplyRule(i) || stopRequested_()) break;
    }
    if (!notes_.empty()) {
      record_.BusinessHours += record_.BusinessHours.empty() ? notes_ : " " + notes_;
    }
    return record_;
  }

 private:
  // The first rule whose line test holds; false when the scan ends at this line.
  bool ApplyRule(size_t i) {
    const std::string& line = lines_[i];
    if (LineHead(line, 5) == ":shop") {
      PostalCode(line);
      return true;
    }
    const std::string head = LineHead(line, 3);
    if (head == "<di") {
      if (Contains(line, "staticMap")) {
        MapBlock(i);
      } else if (Contains(line, "businessHoursNotes pc")) {
        notes_ = Gather(i, NotesBlockEnds);
      }
    } else if (head == "<a ") {
      if (Contains(line, "data-ppc_number=")) {
        ReservationPhone(line);
      } else if (Contains(line, "/review")) {
        ReviewCount(line);
      }
    } else if (head == "<sc") {
      if (Contains(line, "@context")) Coordinates(line);
    } else if (head == "<th") {
      return TableRow(i);
    }
    return true;
  }

  // ":shop" holds the shop's data as key/value pairs with "&quot;" for their quotes.
  void PostalCode(const std::string& line) {
    const auto pair = KeyUpToComma(LineText(line, encoding_), "postal_code", encoding_);
    if (pair) {
      record_.PostalCode = TrimText(RemoveAll(*pair, {"&quot;", "postal_code", ":"}, encoding_));
    }
  }

  // The address is on the second line below the map block; the first block wins.
  void MapBlock(size_t i) {
    if (!Below(i, 2)) return;
    const std::string address = BlockText(lines_[i + 2], encoding_);
    if (record_.Address.empty()) record_.Address = address;
  }

  // The number is the attribute's value up to the first space after it; the first link wins.
  void ReservationPhone(const std::string& line) {
    const std::string text = LineText(line, encoding_);
    const size_t start = FindText(text, "data-ppc_number=", 0, encoding_);
    if (start == kNpos) return;
    const std::string rest = text.substr(start);
    const size_t space = FindText(rest, " ", 0, encoding_);
    if (space == kNpos) return;
    const std::string phone =
        TrimText(RemoveAll(rest.substr(0, space), {"data-ppc_number=", "\""}, encoding_));
    if (record_.ReservationPhone.empty()) record_.ReservationPhone = phone;
  }

  // The review link's text ends in the count between parentheses.
  void ReviewCount(const std::string& line) {
    const std::string text = LineText(line, encoding_);
    const size_t open = FindText(text, "(", 0, encoding_);
    if (open == kNpos) return;
    const std::string rest = text.substr(open + 1);
    const size_t close = FindText(rest, ")", 0, encoding_);
    if (close == kNpos) return;
    record_.ReviewCount = TrimText(rest.substr(0, close));
  }

  // The structured data names both coordinates; each is cut at the comma after it, and a
  // closing brace is dropped when it is the object's last member.
  void Coordinates(const std::string& line) {
    const std::string text = LineText(line, encoding_);
    if (const auto latitude = KeyUpToComma(text, "latitude", encoding_)) {
      record_.Latitude = TrimText(RemoveAll(*latitude, {"latitude", "\"", ":", "}"}, encoding_));
    }
    if (const auto longitude = KeyUpToComma(text, "longitude", encoding_)) {
      record_.Longitude = TrimText(RemoveAll(*longitude, {"longitude", "\"", ":", "}"}, encoding_));
    }
  }

  // A header cell of the information table; its value lies at a fixed offset below it or in
  // a block of lines. False at "特徴", the last row the page needs.
  bool TableRow(size_t i) {
    const std::string label = CellText(lines_[i], encoding_);
    const TableHeaders& h = Headers(encoding_);
    if (label == h.name) {
      if (Below(i, 3)) {
        record_.Name = Value(i + 2);
        record_.NameKana = Value(i + 3);
      }
    } else if (label == h.access) {
      record_.Access = TrimText(Gather(i, TableEnds));
    } else if (label == h.phone) {
      if (Below(i, 1)) record_.InquiryPhone = Value(i + 1);
    } else if (label == h.hours) {
      record_.BusinessHours = TrimText(Gather(i, TableEnds));
    } else if (label == h.creditCard) {
      if (Below(i, 1)) record_.CreditCard = Value(i + 1);
    } else if (label == h.parking) {
      if (Below(i, 2)) record_.Parking = Value(i + 2);
    } else if (label == h.category) {
      if (Below(i, 2)) record_.Category = Value(i + 2);
    } else if (label == h.features) {
      if (Below(i, 1)) record_.Features = Value(i + 1);
      return false;
    }
    return true;
  }

  // The cleaned text of up to 49 lines below line i, joined by single spaces, until an end
  // line (not taken) or the page's last line (never taken).
  template <typename EndTest>
  std::string Gather(size_t i, EndTest blockEnds) {
    std::string block;
    for (size_t k = 1; k < 50; ++k) {
      if (stopRequested_() || i + k + 1 >= lines_.size() || blockEnds(lines_[i + k])) break;
      const std::string text = CellText(lines_[i + k], encoding_);
      if (text.empty()) continue;
      if (!block.empty()) block += ' ';
      block += text;
    }
    return block;
  }

  bool Below(size_t i, size_t offset) const { return i + offset < lines_.size(); }

  std::string Value(size_t k) const {
    return TrimText(NarrowSpaces(CellText(lines_[k], encoding_), encoding_));
  }

  const std::vector<std::string>& lines_;
  const StopCheck& stopRequested_;
  const CsvEncoding encoding_;
  ShopRecord record_;
  std::string notes_;
};

}  // namespace

bool HasNameHeaderCell(const std::vector<std::string>& lines) {
  // Compared in the page's own UTF-8: the check does not depend on the file's encoding.
  return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return LineHead(line, 3) == "<th" &&
           CellText(line, CsvEncoding::kUtf8) == Headers(CsvEncoding::kUtf8).name;
  });
}

ShopRecord ScanShopDetail(const std::vector<std::string>& lines, const StopCheck& stopRequested,
                          CsvEncoding encoding) {
  return DetailScan(lines, stopRequested, encoding).Run();
}

}  // namespace quelmo
