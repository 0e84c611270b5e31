// The one line that tells what a run given a previous list found, as both front ends show it.
#pragma once

#include <string>

#include "harvest/run_end.h"

namespace quelmo {

// "新しい店舗: N 件、掲載がなくなった店舗: M 件" (UTF-8, no line end).
std::string ListChangesSummary(const ListChanges& changes);

}  // namespace quelmo
