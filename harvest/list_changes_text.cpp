/*
 * Builds the UTF-8 line counting new shops and shops gone from the list.
 */
#include "harvest/list_changes_text.h"

namespace quelmo {

std::string ListChangesSummary(const ListChanges& changes) {
  return "新しい店舗: " + std::to_string(changes.newShops) +
         " 件、掲載がなくなった店舗: " + std::to_string(changes.goneShops) + " 件";
}

}  // namespace quelmo
