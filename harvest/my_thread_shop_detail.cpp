#include <string>

#include "harvest/csv_format.h"
#include "harvest/my_thread.h"
#include "harvest/shop_page.h"

namespace quelmo {

// Writes one row for the shop at path, whatever its page gives: a page that could not be
// fetched or read still yields a row with its address (also the one after which the site is
// given up on). A visit that a stop cut short writes none: its
// row would hold what a part of the page gave.
void TMyThread::ExtractShopDetail(const std::string& path) {
  const std::string address = conditions_.siteBase + path;
  // A resumed run finds this visit's row already in its file: no fetch, no second row.
  if (replay_.AlreadyWritten(CsvFieldValue(address, conditions_.encoding))) {
    ++shopRows_;
    end_.result = HarvestResult::kRowsWritten;
    return;
  }
  ShopRecord record = ScanShopDetail(
      FetchPage(address, HasNameHeaderCell), [this] { return StopRequested(); },
      conditions_.encoding);
  if (Interrupted()) return;
  record.DetailUrl = address;
  if (WriteCsvLine(FormatCsvRecord(record, conditions_.encoding))) {
    ++shopRows_;
    end_.result = HarvestResult::kRowsWritten;
    ++end_.rowsWritten;
  }
}

}  // namespace quelmo
