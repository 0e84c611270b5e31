#include "harvest/resume_file.h"

#include <algorithm>
#include <string_view>

#include <sys/stat.h>

#include "harvest/csv_format.h"
#include "harvest/csv_rows.h"
#include "platform/files.h"

namespace quelmo {
namespace {

ResumeRead Problem(std::string text, bool ours = false) {
  return ResumeRead{std::nullopt, std::move(text), ours};
}

// A row whose every field but the last (the address) is as an empty page leaves it.
bool AddressOnly(std::string_view row, CsvEncoding encoding) {
  static const std::string kEmpty[] = {
      FormatCsvRecord(EmptyShopRecord(CsvEncoding::kCp932), CsvEncoding::kCp932),
      FormatCsvRecord(EmptyShopRecord(CsvEncoding::kUtf8), CsvEncoding::kUtf8)};
  const std::string& empty = kEmpty[encoding == CsvEncoding::kUtf8 ? 1 : 0];
  // Without the last field's two quotes: the address follows.
  return row.substr(0, empty.size() - 2) == std::string_view(empty).substr(0, empty.size() - 2);
}

std::string NotARow(size_t line, const std::string& path) {
  return "出力ファイルの " + std::to_string(line) +
         " 行目がこのツールの行の形ではないため、続きから取得できません: " + path;
}

}  // namespace

std::string CannotOpenToResume(const std::string& path, const std::string& reason) {
  return "続きから取得する出力ファイルを開けません: " + path + ": " + reason;
}

ResumeRead ReadResumePoint(const std::string& path, CsvEncoding encoding) {
  // A folder or a FIFO: reading it would fail or wait for a writer that never comes.
  if (struct stat status{}; ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    return Problem("続きから取得する出力ファイルが通常のファイルではありません: " + path);
  }
  const Result<std::string> file = ReadWholeFile(path, MissingFile::kFails);
  if (!file) return Problem(CannotOpenToResume(path, file.failure().reason));
  const std::string& bytes = *file;
  const std::optional<WrittenRows> read = ReadWrittenRows(bytes);
  if (!read || read->encoding != encoding) {
    return Problem("出力ファイルがこのツールの CSV（" +
                   std::string(encoding == CsvEncoding::kUtf8 ? "UTF-8" : "Shift-JIS") +
                   "）の見出し行で始まっていないため、続きから取得できません: " + path);
  }
  if (read->strayLine) return Problem(NotARow(*read->strayLine + 2, path), true);
  // Only the beginning of a row, torn by a kill, is cut off; lines ended otherwise or a note
  // are someone else's, and the file stays as it is.
  const std::string_view tail = std::string_view(bytes).substr(read->wholeLinesSize);
  if (!tail.empty() && (tail.front() != '"' || tail.find_first_of("\r\n") != std::string::npos)) {
    return Problem(NotARow(read->rows.size() + 2, path), true);
  }
  ResumePoint point;
  for (const WrittenRow& row : read->rows) {
    if (AddressOnly(row.line, encoding)) point.addressOnlyRows.push_back(point.detailUrls.size());
    point.detailUrls.push_back(row.fields.back());
  }
  point.wholeLinesSize = read->wholeLinesSize;
  return ResumeRead{std::move(point), {}, true};
}

VisitReplay::Visit VisitReplay::Next(const std::string& detailUrl) {
  if (next_ < written_.size() && written_[next_] == detailUrl) {
    ++next_;
    return std::binary_search(addressOnly_.begin(), addressOnly_.end(), next_ - 1)
               ? Visit::kFetchAgain
               : Visit::kWritten;
  }
  // The file's first row belongs to another plan's first visit.
  const bool foreign = next_ == 0 && !written_.empty();
  next_ = written_.size();
  return foreign ? Visit::kForeign : Visit::kNew;
}

}  // namespace quelmo
