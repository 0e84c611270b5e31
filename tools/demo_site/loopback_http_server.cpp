/*
 * Runs a loopback HTTP server in which each connection gets its own thread, and every reply byte
 * comes from the handler. Start binds the listener and launches AcceptLoop, which gives each
 * accepted socket a Worker thread running Serve. Serve reads request heads, parses them and passes
 * each one to the handler together with an HttpConnection. Stop sets stopping_, wakes the accept,
 * shuts down every open socket, wakes any HttpConnection::Wait and joins all threads. mutex_
 * guards openSockets_ and workers_, and it is the same mutex that Wait sleeps on.
 */
#include "tools/demo_site/loopback_http_server.h"

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quelmo::demo {
namespace {

// If this many bytes arrive with no blank line, Serve stops reading and answers 400.
constexpr size_t kMaxHeadBytes = 64 * 1024;

std::string_view ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      // Other codes still get a well-formed status line, with a generic reason phrase.
      return "Status";
  }
}

// A request head asks to close the connection after its answer.
bool AsksToClose(std::string_view head) {
  // Only text that follows a CR LF is checked, so the request line is skipped, and the first
  // Connection header decides. The 7 bytes cover one optional space before "close".
  size_t at = 0;
  while ((at = head.find("\r\n", at)) != std::string_view::npos) {
    at += 2;
    constexpr std::string_view kName = "connection:";
    if (head.size() - at >= kName.size() &&
        strncasecmp(head.data() + at, kName.data(), kName.size()) == 0) {
      const std::string_view value = head.substr(at + kName.size(), 7);
      return strncasecmp(value.data(), " close", 6) == 0 ||
             strncasecmp(value.data(), "close", 5) == 0;
    }
  }
  return false;
}

// "GET /a?b HTTP/1.1\r\n..." -> the request; false for anything else.
bool ParseHead(std::string_view head, HttpRequest& request) {
  const size_t lineEnd = head.find("\r\n");
  const std::string_view line = head.substr(0, lineEnd);
  const size_t first = line.find(' ');
  const size_t second = line.find(' ', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return false;
  const std::string_view version = line.substr(second + 1);
  if (!version.starts_with("HTTP/1.")) return false;
  request.target = std::string(line.substr(first + 1, second - first - 1));
  if (request.target.empty() || request.target[0] != '/') return false;
  request.path = request.target.substr(0, request.target.find('?'));
  // An HTTP/1.0 request always closes after its answer.
  request.keepAlive = version == "HTTP/1.1" && !AsksToClose(head);
  return true;
}

}  // namespace

bool HttpConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    if (stopping_) return false;
    // MSG_NOSIGNAL makes a vanished peer return an error instead of raising SIGPIPE. The loop
    // resends whatever a partial send left over.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) {
      open_ = false;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

bool HttpConnection::Wait(std::chrono::milliseconds time) {
  std::unique_lock lock(mutex_);
  // The predicate also catches a stop that happened before the wait began. True means the full
  // time passed.
  return !stopped_.wait_for(lock, time, [this] { return stopping_.load(); });
}

void HttpConnection::Reset() {
  // A zero linger time makes the close send RST and drop whatever is still unsent.
  const linger abort{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  // The socket itself is closed by Serve, after the handler returns and the loop sees open_ is
  // false.
  open_ = false;
}

bool LoopbackHttpServer::Start(int port, Handler handler) {
  if (listener_ >= 0) return false;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t length = sizeof address;
  // getsockname reads back the bound port, which is the only way to learn it when port is 0.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return false;
  }
  listener_ = fd;
  port_ = ntohs(address.sin_port);
  handler_ = std::move(handler);
  // handler_ and listener_ are set first because the thread reads them straight away.
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void LoopbackHttpServer::Stop() {
  if (listener_ < 0) return;
  stopping_ = true;
  // Wakes the blocked accept; no connection is taken after this.
  ::shutdown(listener_, SHUT_RDWR);
  // The acceptor is joined before the listener is closed, so accept4 never runs on a closed
  // descriptor.
  acceptor_.join();
  ::close(listener_);
  listener_ = -1;
  {
    std::lock_guard lock(mutex_);
    // Shutting down wakes workers blocked in recv. Holding the mutex ensures none of these
    // descriptors has already been closed and reused.
    for (const int fd : openSockets_) ::shutdown(fd, SHUT_RDWR);
    stopped_.notify_all();
  }
  for (Worker& worker : workers_) worker.thread.join();
  workers_.clear();
}

void LoopbackHttpServer::AcceptLoop() {
  while (!stopping_) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // the listener was shut down
    }
    // join also waits out the short gap between done being set and the thread actually ending.
    ReapFinished();
    const int connection = ++connections_;
    std::lock_guard lock(mutex_);
    openSockets_.insert(fd);
    Worker& worker = workers_.emplace_back();
    // The reference to worker stays valid because std::list never moves its elements.
    worker.thread = std::thread([this, fd, connection, &worker] {
      Serve(fd, connection);
      worker.done = true;
    });
  }
}

void LoopbackHttpServer::ReapFinished() {
  std::lock_guard lock(mutex_);
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->done) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

void LoopbackHttpServer::Serve(int fd, int connection) {
  HttpConnection link(fd, stopping_, mutex_, stopped_);
  std::string received;
  while (link.open() && !stopping_) {
    size_t headEnd;
    // Bytes after the blank line stay in received and become the start of the next request.
    while ((headEnd = received.find("\r\n\r\n")) == std::string::npos &&
           received.size() <= kMaxHeadBytes) {
      char chunk[4096];
      const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      received.append(chunk, static_cast<size_t>(got));
    }
    if (headEnd == std::string::npos) {
      // A client that closed without sending anything gets no answer.
      if (!received.empty()) link.Send(HttpAnswer(400, "", false));
      break;
    }
    HttpRequest request;
    request.connection = connection;
    const bool parsed = ParseHead(std::string_view(received).substr(0, headEnd + 2), request);
    // Removes the head together with its blank line. A request body is never read.
    received.erase(0, headEnd + 4);
    if (!parsed) {
      link.Send(HttpAnswer(400, "", false));
      break;
    }
    handler_(request, link);
    if (!request.keepAlive) link.Close();
  }
  // The fd is erased before it is closed, so Stop cannot shut down the same number after it has
  // been reused.
  std::lock_guard lock(mutex_);
  openSockets_.erase(fd);
  ::close(fd);
}

std::string HttpAnswer(int status, std::string_view body, bool keepAlive,
                       std::string_view extraHeaders, std::string_view contentType) {
  // Content-Length counts body bytes, e.g. a body of "abc" gives 3.
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " " +
                       std::string(ReasonPhrase(status)) +
                       "\r\nContent-Type: " + std::string(contentType) +
                       "\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\nConnection: " + (keepAlive ? "keep-alive" : "close") + "\r\n";
  answer.append(extraHeaders).append("\r\n").append(body);
  return answer;
}

}  // namespace quelmo::demo
