/*
 * Reads a CSV this tool wrote into a PreviousList, one PreviousShop per row in file order. Each
 * row is keyed by ShopKey of its last field.
 */
#include "harvest/previous_list.h"

#include <utility>

#include "harvest/csv_format.h"
#include "harvest/csv_rows.h"
#include "platform/files.h"

namespace quelmo {
namespace {

constexpr size_t kAddressColumn = 3;

}  // namespace

std::string ShopKey(std::string_view detailUrl) {
  const size_t scheme = detailUrl.find("://");
  if (scheme == std::string_view::npos) return {};
  const size_t path = detailUrl.find('/', scheme + 3);
  if (path == std::string_view::npos) return {};
  return std::string(detailUrl.substr(path));
}

Result<PreviousList> ReadPreviousList(const std::string& path) {
  const Result<std::string> bytes = ReadWholeFile(path, MissingFile::kFails);
  if (!bytes) return Failure{"前回のファイルを読めません: " + path + ": " + bytes.failure().reason};
  const std::optional<WrittenRows> read = ReadWrittenRows(*bytes);
  if (!read)
    return Failure{"前回のファイルがこのツールの CSV の見出し行で始まっていません: " + path};
  if (read->strayLine) {
    return Failure{"前回のファイルの " + std::to_string(*read->strayLine + 2) +
                   " 行目がこのツールの行の形ではありません: " + path};
  }
  PreviousList list;
  list.encoding = read->encoding;
  list.shops.reserve(read->rows.size());
  for (const WrittenRow& row : read->rows) {
    // The key comes from the last field, the detail address; the address comes from column 3.
    list.shops.push_back(
        {std::string(row.line), ShopKey(row.fields.back()), row.fields[kAddressColumn]});
  }
  return list;
}

}  // namespace quelmo
