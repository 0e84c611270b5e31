// Going on with an output file that an earlier run of the same conditions left behind, cut
// short by a cancel, a crash or a kill. Nothing in the file is thrown away but a row torn by a
// kill, and rows that hold only their address (their page could not be fetched) are fetched
// again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harvest/csv_encoding.h"

namespace quelmo {

// What both hosts say when the file to go on with was written under other conditions.
inline constexpr std::string_view kForeignFileText = "このファイルは別の条件で取得したものです。";

// The words for an output file that cannot be opened to go on with.
std::string CannotOpenToResume(const std::string& path, const std::string& reason);

struct ResumePoint {
  // The DetailUrl column of every row, in file order, as it stands in the file (references
  // decoded, quotes undoubled): the shops already visited, in visiting order.
  std::vector<std::string> detailUrls;
  // The rows (indexes into detailUrls, ascending) that hold nothing but their address, as the
  // row of a page that could not be fetched does.
  std::vector<std::size_t> addressOnlyRows;
  // Bytes up to the end of the last whole line. A row torn by a kill lies beyond; the file is
  // cut back to this size before it is changed.
  std::uintmax_t wholeLinesSize = 0;
};

struct ResumeRead {
  std::optional<ResumePoint> point;
  std::string problem;  // UTF-8, one line, when point is empty
  bool ours = false;    // the file begins with the header row of the encoding asked for
};

// Reads the output file at path, which must be a regular file that begins with the header row
// of encoding and holds nothing but whole rows of this tool after it, and at its end perhaps
// one row torn by a kill: bytes after the last line end that begin a row and hold no CR and no
// LF. Anything else (lines ended otherwise, a note) is refused rather than cut.
ResumeRead ReadResumePoint(const std::string& path, CsvEncoding encoding);

// Replays the visiting order of the run that wrote the file: the n-th shop visit of this run is
// already written when the file's n-th row holds its DetailUrl. Once a visit differs (the site
// changed since), every later visit is new and its row goes after the rows already there. The
// first visit must be the file's first row, else the file is of other conditions.
class VisitReplay {
 public:
  enum class Visit {
    kNew,         // not in the file: its row goes after the rows there
    kWritten,     // its row is in the file
    kFetchAgain,  // its row holds only its address: its page is fetched again
    kForeign,     // the file's first row is another shop's: the file is of other conditions
  };

  VisitReplay() = default;  // nothing written: every visit is new
  explicit VisitReplay(ResumePoint point)
      : written_(std::move(point.detailUrls)), addressOnly_(std::move(point.addressOnlyRows)) {}

  // detailUrl as the file holds it (FormatCsvRecord's value of the DetailUrl column, unquoted).
  Visit Next(const std::string& detailUrl);
  // The file's row (0 is the first after the header) of the last visit that was kWritten or
  // kFetchAgain.
  std::size_t row() const { return next_ - 1; }

 private:
  std::vector<std::string> written_;
  std::vector<std::size_t> addressOnly_;
  std::size_t next_ = 0;
};

}  // namespace quelmo
