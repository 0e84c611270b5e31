// The working state of one run, shared by the run plan, the listing walker, the shop
// extraction and the synchronized steps that show it. Owned by its worker: one per run.
#pragma once

#include <string>
#include <string_view>

#include "harvest/csv_file.h"

namespace quelmo {

struct RunState {
  std::string TempFileName;  // full path of the page file that every fetch of the run writes
  CsvWriter CsvFile;         // the output, open from the header row to the end of the run plan
  int TotalSteps = 0;        // listings in the run: ticked prefectures x ticked categories
  std::string CategoryName;  // code page 932: the current category's caption, trimmed
  std::string StatusText;    // CategoryName + " - " + the current prefecture's name, trimmed
  int ShopCount = 0;         // shops that the current listing announces
  int ShopsDone = 0;         // shop links handled so far in the current listing
};

// The status line of the window: StatusText + " : " + done + "/" + count + "件 取得中..."
// (code page 932).
std::string StatusLine(std::string_view statusText, int shopsDone, int shopCount);

}  // namespace quelmo
