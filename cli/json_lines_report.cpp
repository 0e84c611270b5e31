/*
 * Writes the --report file as one JSON object per line, one line per page fetch. Create opens the
 * path and wraps the descriptor in a stdio stream, Record formats each fetch with JsonLine, writes
 * it and flushes it, and the destructor closes the stream. After the first failed write, Record
 * writes nothing more and keeps that failure for failure().
 */
#include "cli/json_lines_report.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "common/json_string.h"

namespace quelmo {
namespace {

// Fields go in a fixed order: strings pass through JsonString, numbers are written bare, and
// elapsed is written as its count under the key milliseconds.
std::string JsonLine(const PageFetch& fetch) {
  return "{\"address\":" + JsonString(fetch.url) +
         ",\"outcome\":" + JsonString(OutcomeName(fetch.outcome)) +
         ",\"status\":" + std::to_string(fetch.status) +
         ",\"bytes\":" + std::to_string(fetch.bytes) +
         ",\"milliseconds\":" + std::to_string(fetch.elapsed.count()) +
         ",\"retries\":" + std::to_string(fetch.retries) + "}";
}

}  // namespace

Result<std::unique_ptr<JsonLinesReport>> JsonLinesReport::Create(const std::string& path,
                                                                 Existing existing) {
  // O_NONBLOCK: a FIFO without a reader fails the open (ENXIO) and a full one a write, so the
  // report never holds a run that is asked to stop.
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                            (existing == Existing::kAppendTo ? O_APPEND : O_TRUNC),
                        0666);
  if (fd < 0) return SystemFailure(errno);
  // errno is saved before close because close could change it, and the descriptor is closed so it
  // is not left open.
  std::FILE* file = ::fdopen(fd, existing == Existing::kAppendTo ? "ab" : "wb");
  if (!file) {
    const int error = errno;
    ::close(fd);
    return SystemFailure(error);
  }
  return std::unique_ptr<JsonLinesReport>(new JsonLinesReport(file));
}

JsonLinesReport::~JsonLinesReport() { std::fclose(file_); }

void JsonLinesReport::Record(const PageFetch& fetch) {
  // Once a write has failed, no later line is tried, so failure_ keeps the first error.
  if (failure_) return;
  const std::string line = JsonLine(fetch) + "\n";
  // A flush after each line puts it in the file as the fetch ends; a short write and a failed
  // flush both count as failure.
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
    failure_ = SystemFailure(errno);
  }
}

}  // namespace quelmo
