// Replacing a file's whole contents without ever leaving it half-written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace quelmo {

// Writes bytes to a new file beside path and renames it over path, so that a failure at any
// point leaves the old file as it was. An existing file keeps its permission bits; a new one
// gets the usual ones (0666 less the umask).
std::optional<Failure> ReplaceFileContents(const std::string& path, std::string_view bytes);

// The same for a file its writer keeps locked (flock): the new file is locked before it takes
// path's place, so no other writer can take the lock in between. Gives the new file's
// descriptor, open for reading and writing, locked, at its end; the caller closes it.
Result<int> ReplaceLockedFileContents(const std::string& path, std::string_view bytes);

}  // namespace quelmo
