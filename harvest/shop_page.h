// Reading a shop's detail page: sixteen values found at fixed places around marker lines.
#pragma once

#include <string>

#include "common/page_lines.h"
#include "harvest/csv_format.h"
#include "harvest/scan_stop.h"

namespace quelmo {

// Whether the page has the "施設名" header cell that every shop page of the site has, wherever
// it stands. A page without it is not a shop's page: a maintenance or error page.
bool HasNameHeaderCell(const PageLines& lines);

// Scans the page's raw UTF-8 lines once from the top and returns what they give, every value
// in code page 932, or UTF-8 for a UTF-8 file (character references still encoded). The scan
// ends at the last line, at the "特徴" row, or after the line during which stopRequested turns
// true. DetailUrl is left for the caller.
ShopRecord ScanShopDetail(const PageLines& lines, const StopCheck& stopRequested,
                          CsvEncoding encoding);

}  // namespace quelmo
