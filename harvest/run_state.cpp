/*
 * Builds the progress line that shows a listing's status text and its shop count.
 */
#include "harvest/run_state.h"

#include "platform/codepage.h"

namespace quelmo {

std::string StatusLine(std::string_view statusText, int shopsDone, int shopCount) {
  static const std::string kFetching = Utf8ToCp932("件 取得中...");
  std::string line(statusText);
  // For example "X - Y : 3/40", followed by the fixed code page 932 suffix.
  line += " : " + std::to_string(shopsDone) + "/" + std::to_string(shopCount);
  line += kFetching;
  return line;
}

}  // namespace quelmo
