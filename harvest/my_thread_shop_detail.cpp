#include <string>

#include "harvest/csv_format.h"
#include "harvest/my_thread.h"
#include "harvest/shop_page.h"

namespace quelmo {

// Writes one row for the shop at path, whatever its page gives: a page that could not be
// fetched or read still yields a row with its address (also the one after which the site is
// given up on). A visit that a stop cut short writes none: its row would hold what a part of
// the page gave.
void TMyThread::ExtractShopDetail(const std::string& path) {
  const std::string address = conditions_.siteBase + path;
  const VisitReplay::Visit visit = replay_.Next(CsvFieldValue(address, conditions_.encoding));
  if (visit == VisitReplay::Visit::kForeign) {
    // The file is left as it was: the run ends here.
    end_.foreignFile = true;
    return;
  }
  if (!CutTornRow()) return;
  if (visit != VisitReplay::Visit::kNew) {
    ++shopRows_;
    end_.result = HarvestResult::kRowsWritten;
    // A resumed run finds this visit's row in its file: no fetch, no second row.
    if (visit == VisitReplay::Visit::kWritten) return;
  }
  ShopRecord record = ScanShopDetail(
      FetchPage(address, HasNameHeaderCell), [this] { return StopRequested(); },
      conditions_.encoding);
  if (Interrupted()) return;
  record.DetailUrl = address;
  const std::string line = FormatCsvRecord(record, conditions_.encoding);
  // A page fetched again that is whole now takes its row's place; one still failing gives the
  // same row again, which leaves the file as it is.
  if (visit == VisitReplay::Visit::kFetchAgain) {
    ReplaceCsvLine(replay_.row() + 1, line);
  } else if (WriteCsvLine(line)) {
    ++shopRows_;
    end_.result = HarvestResult::kRowsWritten;
    ++end_.rowsWritten;
  }
}

}  // namespace quelmo
