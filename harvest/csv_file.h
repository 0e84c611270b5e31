// The output CSV file on disk. Lines end in CR LF whatever the platform, and each line is
// pushed to the disk as it is written: a crash, a kill or a power cut loses no row.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace quelmo {

class CsvWriter {
 public:
  CsvWriter() = default;
  ~CsvWriter();
  CsvWriter(const CsvWriter&) = delete;
  CsvWriter& operator=(const CsvWriter&) = delete;

  // Creates the file, or empties an existing one.
  std::optional<Failure> Open(const std::string& path);
  // Opens an existing file to add lines after its first keepSize bytes; whatever follows them
  // (a line torn by a kill) is cut off first.
  std::optional<Failure> OpenToAppend(const std::string& path, std::uintmax_t keepSize);
  // Writes text and CR LF, then flushes them to the disk.
  std::optional<Failure> WriteLine(std::string_view text);
  // Fails when the file could not be closed cleanly. Closing a closed writer does nothing.
  std::optional<Failure> Close();

  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace quelmo
