// The working state of one run, shared by the run plan, the listing walker, the shop
// extraction and the synchronized steps that show it. Owned by its worker: one per run.
#pragma once

#include <optional>
#include <string>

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
  // Reading only first pages: the shops taken from the current listing's first page.
  std::optional<int> FirstPageShops;
};

}  // namespace quelmo
