// The output CSV file on disk. Lines end in CR LF whatever the platform, and each line is
// pushed to the disk as it is written: a crash, a kill or a power cut loses no row.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace quelmo {

class CsvWriter {
 public:
  CsvWriter() = default;
  ~CsvWriter();
  CsvWriter(const CsvWriter&) = delete;
  CsvWriter& operator=(const CsvWriter&) = delete;

  // Creates the file, or empties an existing one. False with the system's words in error().
  bool Open(const std::string& path);
  // Opens an existing file to add lines after its first keepSize bytes; whatever follows them
  // (a line torn by a kill) is cut off first. False with the system's words in error().
  bool OpenToAppend(const std::string& path, std::uintmax_t keepSize);
  // Writes text and CR LF, then flushes them to the disk. False with the reason in error().
  bool WriteLine(std::string_view text);
  // False when the file could not be closed cleanly. Closing a closed writer does nothing.
  bool Close();

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& error() const { return error_; }

 private:
  bool Fail();

  std::FILE* file_ = nullptr;
  std::string error_;
};

}  // namespace quelmo
