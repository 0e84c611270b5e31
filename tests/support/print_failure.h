// Shows a failure by its reason in a test's message, instead of as raw bytes.
#pragma once

#include <ostream>

#include "platform/failure.h"

namespace quelmo {

inline void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.reason; }

}  // namespace quelmo
