/*
 * Appends one JSON line per served request to an optional file. Open leaves recording off for an
 * empty path. Add writes and flushes each line under a mutex, so lines from concurrent connections
 * stay whole.
 */
#include "tools/demo_site/demo_record.h"

#include "common/json_string.h"

namespace quelmo::demo {

bool RequestRecord::Open(const std::string& path) {
  if (path.empty()) return true;
  file_.reset(std::fopen(path.c_str(), "we"));
  // A failed open returns false and leaves file_ empty, so Add then writes nothing.
  return file_ != nullptr;
}

void RequestRecord::Add(int number, const HttpRequest& request, FaultKind fault,
                        const ServedAnswer& served) {
  std::lock_guard lock(mutex_);
  if (!file_) return;
  std::fprintf(file_.get(),
               "{\"request\":%d,\"connection\":%d,\"path\":%s,\"fault\":\"%s\",\"status\":%d,"
               "\"bytes\":%zu,\"whole\":%s}\n",
               number, request.connection, JsonString(request.target).c_str(),
               std::string(FaultName(fault)).c_str(), served.status, served.bodyBytes,
               served.whole ? "true" : "false");
  std::fflush(file_.get());
}

}  // namespace quelmo::demo
