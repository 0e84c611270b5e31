/*
 * Runs a cpp-httplib server on its own thread and answers every GET from a table of routes, which
 * Serve, ServeFile, Redirect, ServeCut and ServeStall fill through Add. All shared state (routes,
 * recorded targets, connections, the hold and the stop flag) sits under one mutex. The handler
 * records each request, may park it on released_ until ReleaseHeld or destruction, then copies its
 * route and answers outside the lock. Whole routes send their body; cut and stall routes announce
 * a length, write what they have and end early.
 */
#include "tests/support/fixture_http_server.h"

#include <chrono>
#include <optional>
#include <stdexcept>

#include <httplib.h>

#include "tests/support/file_bytes.h"
#include "tests/support/wait_until.h"

namespace quelmo::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 5s;   // the listening thread must be running before stop() works
constexpr auto kStallLimit = 60s;  // a stalled or held answer is let go after this at the latest

}  // namespace

FixtureHttpServer::FixtureHttpServer() : server_(std::make_unique<httplib::Server>()) { Start(); }

FixtureHttpServer::FixtureHttpServer(const std::string& certPath, const std::string& keyPath)
    : server_(std::make_unique<httplib::SSLServer>(certPath.c_str(), keyPath.c_str())), tls_(true) {
  // Throwing before Start leaves no thread behind, and a constructor that throws runs no
  // destructor.
  if (!server_->is_valid()) throw std::runtime_error("cannot load " + certPath + " / " + keyPath);
  Start();
}

// stopping_ is set under the lock and waiters are woken before stop(), so held and stalled
// handlers return at once instead of waiting out kStallLimit, and the listening thread can then
// finish and be joined.
FixtureHttpServer::~FixtureHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  server_->stop();
  thread_.join();
}

std::string FixtureHttpServer::BaseUrl() const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

// Replaces the whole route for path, including headers added earlier by AddHeader, so call
// AddHeader after this.
void FixtureHttpServer::Serve(const std::string& path, std::string body, int status,
                              std::string contentType) {
  Route route;
  route.status = status;
  route.contentType = std::move(contentType);
  route.body = std::move(body);
  Add(path, std::move(route));
}

// The file is read once, here; later changes to it are not served.
bool FixtureHttpServer::ServeFile(const std::string& path, const std::string& filePath, int status,
                                  std::string contentType) {
  std::optional<std::string> bytes = ReadFileIfAny(filePath);
  if (!bytes) return false;
  Serve(path, std::move(*bytes), status, std::move(contentType));
  return true;
}

void FixtureHttpServer::Redirect(const std::string& path, std::string location, int status) {
  Route route;
  route.status = status;
  route.contentType = "text/plain";
  route.location = std::move(location);
  Add(path, std::move(route));
}

// The answer announces declaredLength bytes but carries only sent, so a declaredLength larger than
// sent.size() gives the client a short body.
void FixtureHttpServer::ServeCut(const std::string& path, std::string sent,
                                 std::size_t declaredLength) {
  Route route;
  route.kind = Route::Kind::kCut;
  route.contentType = kHtml;
  route.body = std::move(sent);
  route.declaredLength = declaredLength;
  Add(path, std::move(route));
}

void FixtureHttpServer::ServeStall(const std::string& path, std::string sent) {
  Route route;
  route.kind = Route::Kind::kStall;
  route.contentType = kHtml;
  // Announces 1000 bytes more than are sent: 10 sent bytes announce 1010, so the client keeps
  // waiting for the rest.
  route.declaredLength = sent.size() + 1000;
  route.body = std::move(sent);
  Add(path, std::move(route));
}

std::vector<std::string> FixtureHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Compared with the count of requests after each is recorded, so 1 holds the first request; the
// default 0 never matches.
void FixtureHttpServer::HoldRequest(std::size_t number) {
  std::lock_guard lock(mutex_);
  holdNumber_ = number;
}

bool FixtureHttpServer::Holding() const {
  std::lock_guard lock(mutex_);
  return holding_;
}

void FixtureHttpServer::ReleaseHeld() {
  {
    std::lock_guard lock(mutex_);
    // Cleared under the lock before notifying, so the waiting handler's predicate sees it.
    holding_ = false;
  }
  released_.notify_all();
}

void FixtureHttpServer::AddHeader(const std::string& path, std::string name, std::string value) {
  std::lock_guard lock(mutex_);
  // For a path with no route, operator[] makes a default one (status 200, empty body and content
  // type).
  routes_[path].headers.emplace_back(std::move(name), std::move(value));
}

std::size_t FixtureHttpServer::Connections() const {
  std::lock_guard lock(mutex_);
  return clients_.size();
}

void FixtureHttpServer::Add(const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(route);
}

void FixtureHttpServer::Start() {
  server_->set_keep_alive_timeout(1);       // bounds how long stopping waits for idle connections
  server_->set_keep_alive_max_count(1000);  // a whole test run on one connection
  // Headers and body go out as two writes: without this the body waits for the client's
  // delayed acknowledgement, some 40 ms a page on a kept-alive connection.
  server_->set_tcp_nodelay(true);
  // ".*" matches every GET path; unmatched ones get the 404 below.
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    Route route;
    {
      std::unique_lock lock(mutex_);
      // Recorded before the lookup, so requests answered with 404 appear in Requests too.
      requests_.push_back(request.target);
      clients_.emplace(request.remote_addr, request.remote_port);
      if (requests_.size() == holdNumber_) {
        holding_ = true;
        // wait_for releases the mutex while waiting, so routes can be added, requests listed and
        // ReleaseHeld called meanwhile; after a timeout holding_ is cleared just the same.
        released_.wait_for(lock, kStallLimit, [this] { return !holding_ || stopping_; });
        holding_ = false;
      }
      // "/list?page=2" is tried as is first, then as "/list".
      auto found = routes_.find(request.target);
      if (found == routes_.end()) found = routes_.find(request.path);
      if (found == routes_.end()) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
      }
      // Copied so the answer is built without the lock and a route changed later does not affect
      // it.
      route = found->second;
    }
    response.status = route.status;
    if (!route.location.empty()) response.set_header("Location", route.location);
    for (const auto& [name, value] : route.headers) response.set_header(name, value);
    if (route.kind == Route::Kind::kWhole) {
      response.set_content(route.body, route.contentType);
      return;
    }
    // Cut and stall: send what there is, then (for a stall) wait, then drop the connection.
    const bool stall = route.kind == Route::Kind::kStall;
    // The provider writes the body once and returns false, ending the answer before declaredLength
    // bytes have gone out.
    response.set_content_provider(
        route.declaredLength, route.contentType,
        [this, body = route.body, stall](size_t, size_t, httplib::DataSink& sink) {
          if (!body.empty()) sink.write(body.data(), body.size());
          if (stall) {
            std::unique_lock lock(mutex_);
            // Waits only for stopping_: ReleaseHeld wakes this wait too, but its predicate stays
            // false.
            released_.wait_for(lock, kStallLimit, [this] { return stopping_; });
          }
          return false;
        });
  });

  // The system picks a free port on loopback; a negative result means binding failed.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // The constructor returns only once the server runs or kStartLimit has passed.
  WaitUntil([this] { return server_->is_running(); }, kStartLimit);
}

}  // namespace quelmo::test
