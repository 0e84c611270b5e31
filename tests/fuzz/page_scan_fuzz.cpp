// libFuzzer target: arbitrary bytes as a fetched page, through everything that reads a page,
// and as a file of ours read back (to go on with, or as the previous list).
// The first byte says after how many stop checks the run is cancelled (0: never), so the
// cancelled paths of the scans are fuzzed too, and (its top bit) whether the values are taken
// for a Shift-JIS or a UTF-8 file; the rest is the page.
//   build-fuzz/bin/page_scan_fuzz CORPUS_DIR tests/data
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/page_lines.h"
#include "common/tag_stripper.h"
#include "harvest/csv_format.h"
#include "harvest/csv_rows.h"
#include "harvest/listing_page.h"
#include "harvest/next_page_link.h"
#include "harvest/shop_page.h"
#include "harvest/text_cleanup.h"

namespace {

using namespace quelmo;

StopCheck StopAfter(int checks) {
  return [checks, asked = 0]() mutable { return checks > 0 && ++asked >= checks; };
}

// Every clean-up step on one line, each on what the page really holds.
void CleanUp(std::string_view line, CsvEncoding encoding) {
  const std::string text = LineText(line, encoding);
  CellText(line, encoding);
  BlockText(line, encoding);
  LineHead(line, 5);
  NarrowSpaces(text, encoding);
  StripTags(text);
  DecodeEntities(text, encoding);
  ReplaceAllText(text, "&quot;", "", encoding);
  if (text.size() > 2) {
    FindText(text, std::string_view(text).substr(text.size() / 2, 2), 1, encoding);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int stopAfter = data[0] % 16;
  const CsvEncoding encoding = (data[0] & 0x80) != 0 ? CsvEncoding::kUtf8 : CsvEncoding::kCp932;
  const std::string_view page(reinterpret_cast<const char*>(data) + 1, size - 1);
  const PageLines lines{std::string(page)};

  ReadShopCount(lines, StopAfter(stopAfter));
  AnnouncesShopCount(lines);
  HasNameHeaderCell(lines);
  for (const std::string_view line : lines) {
    if (IsShopLinkLine(line)) ShopLinkPath(line);
    CleanUp(line, encoding);
  }
  FindNextPageLink(lines, "https://www.quelmo.jp/sekkotsu-seitai/list/reg_13/");

  ShopRecord record = ScanShopDetail(lines, StopAfter(stopAfter), encoding);
  record.DetailUrl = std::string(page.substr(0, 64));
  FormatCsvRecord(record, encoding);
  // The CSV line also over raw bytes in every field: quotes, half characters, references.
  ShopRecord raw;
  for (std::string* field : {&raw.Name, &raw.Address, &raw.BusinessHours, &raw.Latitude}) {
    *field = std::string(page.substr(0, 256));
  }
  FormatCsvRecord(raw, encoding);

  // The same bytes as a file after our header row: every whole line split into its fields.
  ReadWrittenRows(CsvHeaderLine(encoding) + "\r\n" + std::string(page));
  return 0;
}
