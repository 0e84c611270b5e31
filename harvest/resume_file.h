// Going on with an output file that an earlier run of the same conditions left behind, cut
// short by a cancel, a crash or a kill.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "harvest/csv_format.h"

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

}  // namespace quelmo
