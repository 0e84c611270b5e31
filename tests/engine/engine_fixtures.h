// Helpers shared by the engine tests: fixture pages, a temporary folder, readable records.
#pragma once

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/page_lines.h"
#include "harvest/csv_format.h"
#include "platform/codepage.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace quelmo::test {

inline std::string FixturePath(const std::string& name) {
  return std::string(QUELMO_TEST_DATA) + "/" + name;
}

inline std::string Fixture(const std::string& name) { return ReadFileBytes(FixturePath(name)); }

inline PageLines FixtureLines(const std::string& name) { return PageLines(Fixture(name)); }

// A page of these lines, each ended by a line break.
inline PageLines PageOf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  return PageLines(std::move(bytes));
}

// The sixteen fields in column order, as UTF-8, so that expectations read as text.
inline std::array<std::string, 16> Utf8Fields(const ShopRecord& r) {
  return {
      Cp932ToUtf8(r.Name),         Cp932ToUtf8(r.NameKana),      Cp932ToUtf8(r.PostalCode),
      Cp932ToUtf8(r.Address),      Cp932ToUtf8(r.Access),        Cp932ToUtf8(r.ReservationPhone),
      Cp932ToUtf8(r.InquiryPhone), Cp932ToUtf8(r.BusinessHours), Cp932ToUtf8(r.Category),
      Cp932ToUtf8(r.Features),     Cp932ToUtf8(r.CreditCard),    Cp932ToUtf8(r.Parking),
      Cp932ToUtf8(r.ReviewCount),  Cp932ToUtf8(r.Latitude),      Cp932ToUtf8(r.Longitude),
      Cp932ToUtf8(r.DetailUrl)};
}

}  // namespace quelmo::test
