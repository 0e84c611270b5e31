#include "harvest/resume_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "harvest/csv_format.h"

namespace quelmo {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The values of a row written by FormatCsvRecord: every field quoted, quotes inside doubled.
// nullopt for anything else. Byte by byte is safe in both encodings: neither the quote nor the
// comma occurs inside a multi-byte character of code page 932 or UTF-8.
std::optional<std::vector<std::string>> SplitRow(std::string_view row) {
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

ResumeRead Problem(std::string text) { return ResumeRead{std::nullopt, std::move(text)}; }

}  // namespace

ResumeRead ReadResumePoint(const std::string& path, CsvEncoding encoding) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return Problem("続きから取得する出力ファイルを開けません: " + path + ": " +
                   std::strerror(errno));
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    return Problem("続きから取得する出力ファイルを読めません: " + path + ": " +
                   std::strerror(errno));
  }
  const std::string header = CsvHeaderLine(encoding) + std::string(kLineEnd);
  if (bytes.compare(0, header.size(), header) != 0) {
    return Problem("出力ファイルがこのツールの CSV（" +
                   std::string(encoding == CsvEncoding::kUtf8 ? "UTF-8" : "Shift-JIS") +
                   "）の見出し行で始まっていないため、続きから取得できません: " + path);
  }

  ResumePoint point;
  size_t start = header.size();
  for (size_t end; (end = bytes.find(kLineEnd, start)) != std::string::npos;
       start = end + kLineEnd.size()) {
    const auto fields = SplitRow(std::string_view(bytes).substr(start, end - start));
    if (!fields || fields->size() != kCsvColumns) {
      return Problem("出力ファイルの " + std::to_string(point.detailUrls.size() + 2) +
                     " 行目がこのツールの行の形ではないため、続きから取得できません: " + path);
    }
    point.detailUrls.push_back(fields->back());
  }
  point.wholeLinesSize = start;
  return ResumeRead{std::move(point), {}};
}

bool VisitReplay::AlreadyWritten(const std::string& detailUrl) {
  if (next_ < written_.size() && written_[next_] == detailUrl) {
    ++next_;
    return true;
  }
  next_ = written_.size();
  return false;
}

}  // namespace quelmo
