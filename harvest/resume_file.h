// Going on with an output file that an earlier run of the same conditions left behind, cut
// short by a cancel, a crash or a kill.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harvest/csv_encoding.h"

namespace quelmo {

struct ResumePoint {
  // The DetailUrl column of every row, in file order, as it stands in the file (references
  // decoded, quotes undoubled): the shops already visited, in visiting order.
  std::vector<std::string> detailUrls;
  // Bytes up to the end of the last whole line. A line torn by a kill lies beyond; the file is
  // cut back to this size before new rows are appended.
  std::uintmax_t wholeLinesSize = 0;
};

struct ResumeRead {
  std::optional<ResumePoint> point;
  std::string problem;  // UTF-8, one line, when point is empty
};

// Reads the output file at path, which must begin with the header row of encoding.
ResumeRead ReadResumePoint(const std::string& path, CsvEncoding encoding);

// Replays the visiting order of the run that wrote the file: the n-th shop visit of this run is
// already written when the file's n-th row holds its DetailUrl. Once a visit differs (the site
// changed since), every later visit is new and its row goes after the rows already there.
class VisitReplay {
 public:
  VisitReplay() = default;  // nothing written: every visit is new
  explicit VisitReplay(std::vector<std::string> writtenDetailUrls)
      : written_(std::move(writtenDetailUrls)) {}

  // detailUrl as the file holds it (FormatCsvRecord's value of the DetailUrl column, unquoted).
  bool AlreadyWritten(const std::string& detailUrl);

 private:
  std::vector<std::string> written_;
  size_t next_ = 0;
};

}  // namespace quelmo
