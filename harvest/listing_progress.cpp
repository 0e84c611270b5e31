/*
 * Builds the window's code page 932 status line from a listing's progress.
 */
#include "harvest/listing_progress.h"

#include "platform/codepage.h"

namespace quelmo {

std::string StatusLine(const ListingProgress& progress) {
  // Converted once, on first use.
  static const std::string kFetching = Utf8ToCp932("件 取得中...");
  std::string line = progress.listing;
  line += " : " + std::to_string(progress.shopsDone) + "/" + std::to_string(progress.shopCount);
  line += kFetching;
  return line;
}

}  // namespace quelmo
