// A fake QUELMO on 127.0.0.1: listings and shop pages that carry what the harvester reads.
// A person can point the window at it; the end-to-end tests start one in-process.
#pragma once

#include <memory>
#include <string>

namespace quelmo::demo {

class DemoSite {
 public:
  DemoSite();
  ~DemoSite();  // stops serving
  DemoSite(const DemoSite&) = delete;
  DemoSite& operator=(const DemoSite&) = delete;

  // Listens on 127.0.0.1:port (0: a free port) and serves on threads of its own. False when
  // the port cannot be bound.
  bool Start(int port = 0);
  // Stops listening and waits for the serving threads; also done by the destructor.
  void Stop();

  int port() const;
  std::string baseAddress() const;  // "http://127.0.0.1:<port>"
  // Requests received so far, counted before each is answered.
  int requestCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quelmo::demo
