// The worker's side of a run that goes by a previous list or visits each shop once.
#include <string>
#include <vector>

#include "harvest/csv_format.h"
#include "harvest/listing_page.h"
#include "harvest/my_thread.h"
#include "platform/replace_file.h"

namespace quelmo {

// Every shop a listing page links, taken or not: a shop linked past the count the listing
// announces is still on the site.
void TMyThread::NoteLinkedShops(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (!IsShopLinkLine(line)) continue;
    if (const std::optional<std::string> path = ShopDetailPath(line)) {
      walked_.Linked(ShopKey(conditions_.siteBase + *path));
    }
  }
}

// A shop of the previous list, or one this run visited already, costs no request.
void TMyThread::VisitShop(const std::string& path) {
  if (conditions_.since || conditions_.unique) {
    const std::string key = ShopKey(conditions_.siteBase + path);
    if (known_.contains(key)) {
      end_.result = HarvestResult::kRowsWritten;
      return;
    }
    if (!visited_.insert(key).second) return;
  }
  ExtractShopDetail(path);
}

// Tells the host what changed since the previous list and writes the rows of the shops that
// left, byte for byte under the list's own header.
void TMyThread::EndListChanges() {
  const PreviousList& list = *conditions_.since;
  const std::vector<size_t> gone = walked_.GoneShops(list);
  end_.changes = ListChanges{shopRows_, static_cast<int>(gone.size())};
  if (conditions_.gonePath.empty() || (gone.empty() && conditions_.goneFileOnlyWhenAny)) return;
  std::string bytes = CsvHeaderLine(list.encoding) + "\r\n";
  for (const size_t i : gone) bytes += list.shops[i].row + "\r\n";
  if (const std::optional<Failure> failure = ReplaceFileContents(conditions_.gonePath, bytes)) {
    FailFile(conditions_.gonePath, failure->reason);
  }
}

}  // namespace quelmo
