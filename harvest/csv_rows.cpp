#include "harvest/csv_rows.h"

#include <optional>
#include <utility>

#include "harvest/csv_format.h"

namespace quelmo {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The values of a row written by FormatCsvRecord; nullopt for anything else. Byte by byte is
// safe in both encodings: neither the quote nor the comma occurs inside a multi-byte character
// of code page 932 or UTF-8.
std::optional<std::vector<std::string>> SplitRow(std::string_view row) {
  // No value of ours holds a line break.
  if (row.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  std::vector<std::string> fields;
  size_t pos = 0;
  while (true) {
    if (pos >= row.size() || row[pos] != '"') return std::nullopt;
    std::string value;
    for (++pos;; ++pos) {
      if (pos >= row.size()) return std::nullopt;
      if (row[pos] != '"') {
        value.push_back(row[pos]);
      } else if (pos + 1 < row.size() && row[pos + 1] == '"') {
        value.push_back('"');
        ++pos;
      } else {
        break;
      }
    }
    fields.push_back(std::move(value));
    ++pos;
    if (pos == row.size()) return fields;
    if (row[pos] != ',') return std::nullopt;
    ++pos;
  }
}

}  // namespace

std::optional<WrittenRows> ReadWrittenRows(std::string_view bytes) {
  WrittenRows read;
  size_t start = 0;
  // The UTF-8 header first: it starts with a byte-order mark, which the other cannot.
  for (const CsvEncoding encoding : {CsvEncoding::kUtf8, CsvEncoding::kCp932}) {
    const std::string& header = CsvHeaderLine(encoding);
    if (bytes.starts_with(header) && bytes.substr(header.size()).starts_with(kLineEnd)) {
      read.encoding = encoding;
      start = header.size() + kLineEnd.size();
      break;
    }
  }
  if (start == 0) return std::nullopt;
  for (size_t end; (end = bytes.find(kLineEnd, start)) != std::string_view::npos;
       start = end + kLineEnd.size()) {
    const std::string_view line = bytes.substr(start, end - start);
    std::optional<std::vector<std::string>> fields = SplitRow(line);
    if (!fields || fields->size() != kCsvColumns) {
      read.strayLine = read.rows.size();
      break;
    }
    read.rows.push_back({line, std::move(*fields)});
  }
  read.wholeLinesSize = start;
  return read;
}

}  // namespace quelmo
