// File-system helpers the engine and the window share.
#pragma once

#include <optional>
#include <string>

#include "platform/failure.h"

namespace quelmo {

// The folder of the running executable, with a trailing "/".
std::string ExecutableDir();

bool FileExists(const std::string& path);

// What reading a file that does not exist gives.
enum class MissingFile { kFails, kReadsEmpty };

// The whole file as bytes.
Result<std::string> ReadWholeFile(const std::string& path, MissingFile missing);

// Deletes path; a file that is not there is no failure.
std::optional<Failure> DeleteFileAt(const std::string& path);

}  // namespace quelmo
