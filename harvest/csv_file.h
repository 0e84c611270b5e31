// The output CSV file on disk. Lines end in CR LF whatever the platform, and each line is
// pushed to the disk as it is written: a crash, a kill or a power cut loses no row.
//
// The file stays locked (flock) from the moment it is taken until it is closed, so a second run
// on the same file, from the window or the command line, is refused before it changes a byte.
// The kernel drops the lock with the descriptor, also when the process is killed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/stop_signal.h"
#include "platform/failure.h"

namespace quelmo {

// What both hosts say when another run holds the output file.
inline constexpr std::string_view kOutputInUseText = "このファイルは別の取得処理が使用中です。";

// Why a file could not be taken for a run.
struct OutputRefusal {
  enum class Why { kInUse, kCannotOpen };
  Why why = Why::kCannotOpen;
  Failure failure;  // the system's words for kCannotOpen
};

class CsvWriter {
 public:
  CsvWriter() = default;
  ~CsvWriter();
  CsvWriter(CsvWriter&& other) noexcept;
  CsvWriter& operator=(CsvWriter&& other) noexcept;

  enum class Missing { kCreate, kRefuse };
  // Opens path without changing a byte (a missing file is created empty, or refused) and locks
  // it. kInUse when another run holds it. A FIFO opens at once whether or not anyone reads it.
  std::optional<OutputRefusal> Take(const std::string& path, Missing missing);

  // Empties the file taken, to write it anew.
  std::optional<Failure> StartOver();
  // Keeps the first keepSize bytes and goes on after them: whatever follows them (a line torn
  // by a kill) is cut off. A file shorter than keepSize (it shrank since it was read) fails and
  // stays as it is.
  std::optional<Failure> CutAfter(std::uintmax_t keepSize);
  // Writes text and CR LF, then flushes them to the disk. A full pipe or a FIFO nobody reads
  // does not hold the run: the wait ends when stop is raised (ECANCELED). A line that a full
  // disk cut short is taken back, so the file never ends in half a row.
  std::optional<Failure> WriteLine(std::string_view text, StopSignal& stop);
  // Puts text in place of the line at index (0 is the first line) and keeps every other byte:
  // the file is written anew beside itself and renamed over the old one, so that it is never
  // half-written, and the new file is locked before it takes the old one's place.
  std::optional<Failure> ReplaceLine(std::size_t index, std::string_view text);
  // Fails when the file could not be closed cleanly. Closing a closed writer does nothing.
  std::optional<Failure> Close();

  bool IsOpen() const { return fd_ >= 0; }

 private:
  std::optional<Failure> WaitUntilWritable(StopSignal& stop) const;

  int fd_ = -1;
  bool regular_ = false;  // a regular file: one that can be cut, synced and replaced
  std::string path_;      // with every link resolved: where a replacement goes
};

}  // namespace quelmo
