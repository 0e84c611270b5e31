// Reading back the rows of a file this tool wrote: every field quoted, quotes inside doubled,
// CR LF after every line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/csv_encoding.h"

namespace quelmo {

struct WrittenRow {
  std::string_view line;            // the row as the file holds it, without its line end
  std::vector<std::string> fields;  // kCsvColumns values, quotes undoubled
};

struct WrittenRows {
  CsvEncoding encoding = CsvEncoding::kCp932;  // told by the header row
  std::vector<WrittenRow> rows;                // every whole line from the start on, in file order
  // Bytes up to the end of the last whole line. A line torn by a kill lies beyond.
  size_t wholeLinesSize = 0;
  // The place (0 for the first line read) of the first whole line that is not a row of ours;
  // rows then holds the rows before it.
  std::optional<size_t> strayLine;
};

// The rows of a file of this tool in either encoding, after its header row; nullopt when bytes
// do not begin with the header row (and its line end) of either. The views point into bytes.
std::optional<WrittenRows> ReadWrittenRows(std::string_view bytes);

}  // namespace quelmo
