// A list this tool wrote before, for a run that visits only the shops it lacks and tells which
// of its shops have left the site.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "harvest/csv_encoding.h"
#include "platform/failure.h"

namespace quelmo {

struct PreviousShop {
  std::string row;      // as the file holds it, without its line end
  std::string key;      // ShopKey of its DetailUrl; empty when that is not an address
  std::string address;  // the 住所 column, in the list's encoding
};

struct PreviousList {
  CsvEncoding encoding = CsvEncoding::kCp932;  // told by the file's header row
  std::vector<PreviousShop> shops;             // in file order
};

// A shop's detail address without its scheme and host (and port): "/sekkotsu-seitai/shop/1/".
// The same shop keeps its key when the site is reached by another scheme or port. Empty for
// text that is not an absolute address.
std::string ShopKey(std::string_view detailUrl);

// Reads a file of this tool in either encoding. A last line torn by a kill is left out. The
// failure's reason is a whole message (UTF-8, one line) naming path.
Result<PreviousList> ReadPreviousList(const std::string& path);

}  // namespace quelmo
