#include <string>

#include "harvest/csv_format.h"
#include "harvest/my_thread.h"
#include "harvest/shop_page.h"

namespace quelmo {

// Writes one row for the shop at path, whatever its page gives: a page that could not be
// fetched, or whose scan a cancel cut short, still yields a row with its address.
void TMyThread::ExtractShopDetail(const std::string& path) {
  const std::string address = conditions_.siteBase + path;
  ShopRecord record = ScanShopDetail(FetchPage(address), [this] { return StopRequested(); });
  record.DetailUrl = address;
  if (WriteCsvLine(FormatCsvRecord(record))) flags_.FHarvestResult = 1;
}

}  // namespace quelmo
