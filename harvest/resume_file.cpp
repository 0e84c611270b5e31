#include "harvest/resume_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "harvest/csv_format.h"
#include "harvest/csv_rows.h"

namespace quelmo {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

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

  const WrittenRows read = ReadWrittenRows(bytes, header.size());
  if (read.strayLine) {
    return Problem("出力ファイルの " + std::to_string(*read.strayLine + 2) +
                   " 行目がこのツールの行の形ではないため、続きから取得できません: " + path);
  }
  ResumePoint point;
  for (const WrittenRow& row : read.rows) point.detailUrls.push_back(row.fields.back());
  point.wholeLinesSize = read.wholeLinesSize;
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
