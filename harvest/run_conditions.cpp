/*
 * Builds a run snapshot from the catalog: category captions and prefecture names converted from
 * UTF-8 to code page 932, nothing ticked.
 */
#include "harvest/run_conditions.h"

#include "harvest/catalog.h"
#include "platform/codepage.h"

namespace quelmo {

RunConditions CatalogConditions() {
  RunConditions conditions;
  for (size_t c = 0; c < kCategories.size(); ++c) {
    conditions.categories[c].caption = Utf8ToCp932(kCategories[c].caption);
  }
  for (std::string_view name : kPrefectureNames) {
    conditions.prefectures.push_back({Utf8ToCp932(name)});
  }
  return conditions;
}

}  // namespace quelmo
