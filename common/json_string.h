// Text as a JSON string, for the one-line JSON records the tools write.
#pragma once

#include <string>
#include <string_view>

namespace quelmo {

// Quotes text: quotes, backslashes and control bytes escaped; other bytes as they are.
std::string JsonString(std::string_view text);

}  // namespace quelmo
