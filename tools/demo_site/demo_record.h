// The demo site's own record: one JSON line per request, saying what it served and which
// fault it injected, for end-to-end tests to hold a run's report against.
//   {"request":7,"connection":2,"path":"/sekkotsu-seitai/shop/101001/","fault":"reset",
//    "status":200,"bytes":3120,"whole":false}
// request: the request's number in the order the site received them. A line is written once
// its answer has gone out, so answers that end at about the same time on two connections may
// be written in either order; the number keeps the order of arrival.
// status 0: no answer was sent. whole: the answer went out complete as announced.
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "tools/demo_site/demo_faults.h"
#include "tools/demo_site/loopback_http_server.h"

namespace quelmo::demo {

class RequestRecord {
 public:
  // An empty path records nothing. False when the file cannot be created.
  bool Open(const std::string& path);
  // Written and flushed at once, so a reader sees each request as soon as it was answered.
  void Add(int number, const HttpRequest& request, FaultKind fault, const ServedAnswer& served);

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::mutex mutex_;
  std::unique_ptr<std::FILE, FileCloser> file_;
};

}  // namespace quelmo::demo
