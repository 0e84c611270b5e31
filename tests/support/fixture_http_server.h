// A small web site for end-to-end tests, on cpp-httplib: fixed pages, error statuses with
// their bodies, redirects, bodies cut short and bodies that stall, over HTTP or HTTPS.
//
//   FixtureHttpServer site;
//   site.Serve("/sekkotsu-seitai/list/reg_13/", listingHtml);
//   site.Redirect("/old", site.Url("/new"));
//   ... fetch site.Url("/sekkotsu-seitai/list/reg_13/") ...
//   EXPECT_EQ(site.Requests(), (std::vector<std::string>{"/sekkotsu-seitai/list/reg_13/"}));
//
// It listens on 127.0.0.1 at a port the system picks; routes may be added before or after
// the first request, from any thread. A route is looked up by the request target (path and
// query) and then by the path alone; anything else gets 404 with the body "not found".
// The destructor lets stalled and held answers go, stops the server and joins its threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace quelmo::test {

class FixtureHttpServer {
 public:
  FixtureHttpServer();  // plain HTTP
  // HTTPS with the given PEM certificate and key (see MakeTestCertificate).
  FixtureHttpServer(const std::string& certPath, const std::string& keyPath);
  ~FixtureHttpServer();
  FixtureHttpServer(const FixtureHttpServer&) = delete;
  FixtureHttpServer& operator=(const FixtureHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" ("https://localhost:<port>" with TLS), no trailing slash.
  std::string BaseUrl() const;
  std::string Url(std::string_view path) const { return BaseUrl() + std::string(path); }

  static constexpr const char* kHtml = "text/html; charset=UTF-8";

  void Serve(const std::string& path, std::string body, int status = 200,
             std::string contentType = kHtml);
  // Serves the bytes the file holds now; false when it cannot be read.
  bool ServeFile(const std::string& path, const std::string& filePath, int status = 200,
                 std::string contentType = kHtml);
  void Redirect(const std::string& path, std::string location, int status = 302);
  // Announces declaredLength bytes, sends sent and then closes the connection.
  void ServeCut(const std::string& path, std::string sent, std::size_t declaredLength);
  // Announces more than sent, sends sent and then sends nothing more until the server stops
  // (at most a minute), so the client sees a body that stalls.
  void ServeStall(const std::string& path, std::string sent);

  // Request targets (path and query) in the order they arrived.
  std::vector<std::string> Requests() const;
  // The request that arrives as this number (counting from 1 since the server started) gets no
  // answer until ReleaseHeld or the server stops (at most a minute); Holding tells when it came.
  void HoldRequest(std::size_t number);
  bool Holding() const;
  void ReleaseHeld();
  // Adds a header line to the answers of path (a route served already).
  void AddHeader(const std::string& path, std::string name, std::string value);
  // How many connections the requests so far came in on.
  std::size_t Connections() const;

 private:
  struct Route {
    enum class Kind { kWhole, kCut, kStall } kind = Kind::kWhole;
    int status = 200;
    std::string contentType;
    std::string body;      // the whole body, or what is sent before the cut or the stall
    std::string location;  // a Location header when not empty
    std::size_t declaredLength = 0;
    std::vector<std::pair<std::string, std::string>> headers;
  };
  void Add(const std::string& path, Route route);
  void Start();

  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  int port_ = 0;
  std::thread thread_;

  mutable std::mutex mutex_;
  std::condition_variable released_;  // wakes stalled and held answers
  bool stopping_ = false;
  std::size_t holdNumber_ = 0;
  bool holding_ = false;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requests_;
  std::set<std::pair<std::string, int>> clients_;  // address and port of each connection
};

}  // namespace quelmo::test
