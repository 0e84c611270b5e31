// File-system helpers the engine and the window share.
#pragma once

#include <optional>
#include <string>

#include "platform/failure.h"

namespace quelmo {

// The folder of the running executable, with a trailing "/".
std::string ExecutableDir();

bool FileExists(const std::string& path);

// Whether two paths name one file: the same device and inode, so hard links and symbolic links
// count. A path that does not exist yet names the same file only when both resolve to the same
// place.
bool SameFile(const std::string& first, const std::string& second);

// What reading a file that does not exist gives.
enum class MissingFile { kFails, kReadsEmpty };

// The whole file as bytes.
Result<std::string> ReadWholeFile(const std::string& path, MissingFile missing);

// Deletes path; a file that is not there is no failure.
std::optional<Failure> DeleteFileAt(const std::string& path);

}  // namespace quelmo
