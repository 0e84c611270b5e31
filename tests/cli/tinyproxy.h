// Debian's tinyproxy, started by a test on 127.0.0.1 with a configuration, log and pid file of
// its own in a folder the test gives, as the test's user; stopped when the object goes. The
// package's system service, if any, plays no part.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/cli/child_process.h"

namespace quelmo::test {

class TinyProxy {
 public:
  static bool Installed();
  // nullptr when it cannot be started. connectPort: the one port CONNECT may reach (an https
  // test site's); 0 for none.
  static std::unique_ptr<TinyProxy> Start(const std::string& dir, int connectPort = 0);

  int port() const { return port_; }
  std::string Url() const;  // "http://127.0.0.1:<port>"
  // The request lines it has logged, in order: "GET http://127.0.0.1:8080/a HTTP/1.1",
  // "CONNECT localhost:8443 HTTP/1.1".
  std::vector<std::string> Requests() const;

 private:
  TinyProxy(std::unique_ptr<ChildProcess> process, int port, std::string logPath)
      : process_(std::move(process)), port_(port), logPath_(std::move(logPath)) {}

  std::unique_ptr<ChildProcess> process_;
  int port_;
  std::string logPath_;
};

}  // namespace quelmo::test
