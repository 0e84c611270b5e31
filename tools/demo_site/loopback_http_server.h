// A small HTTP/1.1 server on 127.0.0.1 that leaves every byte of the answer to its handler, so
// the demo site can also misbehave: stop half-way, reset the connection, or say nothing.
// One thread per connection; a connection stays open for further requests (keep-alive) until
// the client closes it, asks for "Connection: close", or the handler ends it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace quelmo::demo {

struct HttpRequest {
  std::string target;  // path and query, as sent
  std::string path;    // target without its query
  int connection = 0;  // 1 for the first connection the server accepted, and so on
  bool keepAlive = true;
};

// The handler's hold on the connection a request came in on.
class HttpConnection {
 public:
  HttpConnection(int fd, const std::atomic<bool>& stopping, std::mutex& mutex,
                 std::condition_variable& stopped)
      : fd_(fd), stopping_(stopping), mutex_(mutex), stopped_(stopped) {}

  // False once the client is gone or the server stops.
  bool Send(std::string_view bytes);
  // Waits for the time given; false when the server stopped meanwhile.
  bool Wait(std::chrono::milliseconds time);
  // Ends the connection after this answer, with a normal close.
  void Close() { open_ = false; }
  // Ends the connection at once with a reset (RST), whatever the client still expects.
  void Reset();
  bool open() const { return open_; }

 private:
  int fd_;
  const std::atomic<bool>& stopping_;
  std::mutex& mutex_;
  std::condition_variable& stopped_;
  bool open_ = true;
};

class LoopbackHttpServer {
 public:
  using Handler = std::function<void(const HttpRequest&, HttpConnection&)>;

  LoopbackHttpServer() = default;
  ~LoopbackHttpServer() { Stop(); }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Listens on 127.0.0.1:port (0: a free port). False when the port cannot be bound.
  bool Start(int port, Handler handler);
  // Ends every connection, waits for the handlers and stops listening.
  void Stop();

  int port() const { return port_; }
  int connectionCount() const { return connections_.load(); }

 private:
  struct Worker {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void AcceptLoop();
  void Serve(int fd, int connection);
  void ReapFinished();

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  std::set<int> openSockets_;
  std::list<Worker> workers_;
};

inline constexpr std::string_view kHtmlType = "text/html; charset=UTF-8";

// A whole answer: status line, the headers a browser needs, then extraHeaders (whole lines,
// each ending in CR LF) and the body.
std::string HttpAnswer(int status, std::string_view body, bool keepAlive,
                       std::string_view extraHeaders = {},
                       std::string_view contentType = kHtmlType);

}  // namespace quelmo::demo
