// How a page scan learns that the run was cancelled: asked between lines.
#pragma once

#include <functional>

namespace quelmo {

using StopCheck = std::function<bool()>;

}  // namespace quelmo
