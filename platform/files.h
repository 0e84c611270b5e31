// File-system helpers the engine and the window share.
#pragma once

#include <string>

namespace quelmo {

// The folder of the running executable, with a trailing "/".
std::string ExecutableDir();

// The temporary folder: $TMPDIR, or /tmp; with a trailing "/".
std::string TempFolder();

bool FileExists(const std::string& path);

// Deletes path; false with the system's words in reason when it exists and cannot be deleted.
bool DeleteFileAt(const std::string& path, std::string* reason = nullptr);

}  // namespace quelmo
