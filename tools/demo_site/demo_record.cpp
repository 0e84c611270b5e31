#include "tools/demo_site/demo_record.h"

namespace quelmo::demo {
namespace {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

bool RequestRecord::Open(const std::string& path) {
  if (path.empty()) return true;
  file_.reset(std::fopen(path.c_str(), "we"));
  return file_ != nullptr;
}

void RequestRecord::Add(const HttpRequest& request, FaultKind fault, const ServedAnswer& served) {
  std::lock_guard lock(mutex_);
  ++requests_;
  if (!file_) return;
  std::fprintf(file_.get(),
               "{\"request\":%d,\"connection\":%d,\"path\":%s,\"fault\":\"%s\",\"status\":%d,"
               "\"bytes\":%zu,\"whole\":%s}\n",
               requests_, request.connection, JsonString(request.target).c_str(),
               std::string(FaultName(fault)).c_str(), served.status, served.bodyBytes,
               served.whole ? "true" : "false");
  std::fflush(file_.get());
}

}  // namespace quelmo::demo
