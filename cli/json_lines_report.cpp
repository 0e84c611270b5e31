#include "cli/json_lines_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace quelmo {
namespace {

// A JSON string: quotes, backslashes and control bytes escaped; other bytes as they are (the
// addresses are ASCII).
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

}  // namespace

std::string JsonLine(const PageFetch& fetch) {
  return "{\"address\":" + Quoted(fetch.url) +
         ",\"outcome\":" + Quoted(OutcomeName(fetch.outcome)) +
         ",\"status\":" + std::to_string(fetch.status) +
         ",\"bytes\":" + std::to_string(fetch.bytes) +
         ",\"milliseconds\":" + std::to_string(fetch.elapsed.count()) +
         ",\"retries\":" + std::to_string(fetch.retries) + "}";
}

std::unique_ptr<JsonLinesReport> JsonLinesReport::Create(const std::string& path,
                                                         std::string* reason) {
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  if (!file) {
    *reason = std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<JsonLinesReport>(new JsonLinesReport(file));
}

JsonLinesReport::~JsonLinesReport() { std::fclose(file_); }

void JsonLinesReport::Record(const PageFetch& fetch) {
  if (error_) return;
  const std::string line = JsonLine(fetch) + "\n";
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
    error_ = std::strerror(errno);
  }
}

}  // namespace quelmo
