#include "cli/json_lines_report.h"

#include <cerrno>
#include <cstdio>

#include "common/json_string.h"

namespace quelmo {
namespace {

std::string JsonLine(const PageFetch& fetch) {
  return "{\"address\":" + JsonString(fetch.url) +
         ",\"outcome\":" + JsonString(OutcomeName(fetch.outcome)) +
         ",\"status\":" + std::to_string(fetch.status) +
         ",\"bytes\":" + std::to_string(fetch.bytes) +
         ",\"milliseconds\":" + std::to_string(fetch.elapsed.count()) +
         ",\"retries\":" + std::to_string(fetch.retries) + "}";
}

}  // namespace

Result<std::unique_ptr<JsonLinesReport>> JsonLinesReport::Create(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  if (!file) return SystemFailure(errno);
  return std::unique_ptr<JsonLinesReport>(new JsonLinesReport(file));
}

JsonLinesReport::~JsonLinesReport() { std::fclose(file_); }

void JsonLinesReport::Record(const PageFetch& fetch) {
  if (failure_) return;
  const std::string line = JsonLine(fetch) + "\n";
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
    failure_ = SystemFailure(errno);
  }
}

}  // namespace quelmo
