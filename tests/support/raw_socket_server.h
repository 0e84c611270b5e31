// A loopback server on a plain socket, for what a real HTTP server would hide or refuse to
// do: it records each request exactly as the bytes arrived, then sends fixed bytes (a whole
// answer, one cut at any byte, or nothing; at once or trickled piece by piece) and closes, or
// holds the connection open silently.
//
//   RawSocketServer server(RawHttpResponse(200, "<html>"));
//   ... fetch server.Url("/page") ...
//   EXPECT_EQ(server.Requests().at(0), "GET /page HTTP/1.1\r\nHost: ...\r\n\r\n");
//
// It listens on 127.0.0.1 at a port the system picks, serves connections one after another
// on its own thread, and stops in its destructor (a held connection is let go then).
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quelmo::test {

class RawSocketServer {
 public:
  enum class AfterReply {
    kClose,  // close the connection once the reply is sent
    kHold,   // keep it open and send nothing more until the client goes away
  };

  explicit RawSocketServer(std::string reply, AfterReply after = AfterReply::kClose);
  // Sends the pieces one after another with gap between them, until they are all sent or the
  // client has gone away.
  RawSocketServer(std::vector<std::string> pieces, std::chrono::milliseconds gap,
                  AfterReply after = AfterReply::kClose);
  ~RawSocketServer();
  RawSocketServer(const RawSocketServer&) = delete;
  RawSocketServer& operator=(const RawSocketServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(std::string_view path = "/") const;
  // Every request head received so far, up to and including its blank line, byte for byte.
  std::vector<std::string> Requests() const;

 private:
  void AcceptLoop();
  void Serve(int client);

  const std::vector<std::string> pieces_;
  const std::chrono::milliseconds gap_;
  const AfterReply after_;
  int port_ = 0;  // before listener_: opening the listener sets it
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A complete HTTP/1.1 answer with Content-Length and "Connection: close"; extraHeaders are
// whole lines, each ending in CR LF.
std::string RawHttpResponse(int status, std::string_view body, std::string_view extraHeaders = {});

// A loopback port with nothing listening on it: a connection there is refused.
int RefusingPort();

}  // namespace quelmo::test
