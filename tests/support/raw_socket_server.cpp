#include "tests/support/raw_socket_server.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quelmo::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kPollMs = 50;         // how often waiting loops look at the stop flag
constexpr auto kRequestLimit = 5s;  // a client that never finishes its request head
constexpr auto kHoldLimit = 60s;    // a held connection is let go after this at the latest
constexpr auto kDrainLimit = 2s;    // waiting for the client to close after our reply

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, kPollMs) > 0;
}

int OpenLoopbackListener(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t length = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    const std::string why = std::strerror(errno);
    ::close(fd);
    throw std::runtime_error("loopback listener: " + why);
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

// False when the client went away: nothing left to tell it.
bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

}  // namespace

RawSocketServer::RawSocketServer(std::string reply, AfterReply after)
    : RawSocketServer(std::vector<std::string>{std::move(reply)}, 0ms, after) {}

RawSocketServer::RawSocketServer(std::vector<std::string> pieces, std::chrono::milliseconds gap,
                                 AfterReply after)
    : pieces_(std::move(pieces)),
      gap_(gap),
      after_(after),
      listener_(OpenLoopbackListener(&port_)) {
  thread_ = std::thread([this] { AcceptLoop(); });
}

RawSocketServer::~RawSocketServer() {
  stopping_ = true;
  thread_.join();
  ::close(listener_);
}

std::string RawSocketServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> RawSocketServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RawSocketServer::AcceptLoop() {
  while (!stopping_) {
    if (!Readable(listener_)) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Serve(client);
    ::close(client);
  }
}

void RawSocketServer::Serve(int client) {
  std::string head;
  const auto readUntil = Clock::now() + kRequestLimit;
  while (!stopping_ && Clock::now() < readUntil && head.find("\r\n\r\n") == std::string::npos) {
    if (!Readable(client)) continue;
    char buffer[4096];
    const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    head.append(buffer, static_cast<size_t>(got));
  }
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(head);
  }
  for (size_t i = 0; i < pieces_.size() && !stopping_; ++i) {
    if (i > 0) std::this_thread::sleep_for(gap_);
    if (!SendAll(client, pieces_[i])) break;
  }

  // Holding waits for the client to give up; closing waits (briefly) for the client to read
  // the reply and close first, so that the reply is never lost to a reset.
  if (after_ == AfterReply::kClose) ::shutdown(client, SHUT_WR);
  const auto waitUntil = Clock::now() + (after_ == AfterReply::kHold ? kHoldLimit : kDrainLimit);
  while (!stopping_ && Clock::now() < waitUntil) {
    if (!Readable(client)) continue;
    char buffer[4096];
    if (::recv(client, buffer, sizeof buffer, 0) <= 0) break;
  }
}

std::string RawHttpResponse(int status, std::string_view body, std::string_view extraHeaders) {
  return "HTTP/1.1 " + std::to_string(status) +
         " Status\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
         std::string(extraHeaders) + "\r\n" + std::string(body);
}

int RefusingPort() {
  int port = 0;
  ::close(OpenLoopbackListener(&port));
  return port;
}

}  // namespace quelmo::test
