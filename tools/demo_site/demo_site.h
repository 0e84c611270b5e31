// A fake QUELMO on 127.0.0.1: listings and shop pages that carry what the harvester reads, and
// a robots.txt. A person can point the window at it; the end-to-end tests start one
// in-process. It can misbehave on purpose (see demo_faults.h), change its shops between runs
// (demo_roster.h) and keep a record of every request it answered.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tools/demo_site/demo_faults.h"
#include "tools/demo_site/demo_shops.h"
#include "tools/demo_site/demo_turnover.h"

namespace quelmo::demo {

inline constexpr std::string_view kAllowEverythingRobotsTxt = "User-agent: *\nAllow: /\n";

struct DemoSiteSettings {
  // Shops of every listing, 1 to kMaxShopsPerListing; kBuiltInShopCounts keeps each
  // prefecture's own count (0 to 4, more in Tokyo).
  int shopsPerListing = kBuiltInShopCounts;
  FaultSettings faults;
  TurnoverSettings turnover;                         // which shops leave follows faults.seed too
  std::string robotsTxt{kAllowEverythingRobotsTxt};  // served as text/plain
  std::string recordPath;  // the request record (demo_record.h); empty for none
  bool keepAlive = true;   // false: one request per connection
};

class DemoSite {
 public:
  explicit DemoSite(DemoSiteSettings settings = {});
  ~DemoSite();  // stops serving
  DemoSite(const DemoSite&) = delete;
  DemoSite& operator=(const DemoSite&) = delete;

  // Listens on 127.0.0.1:port (0: a free port) and serves on threads of its own. False when
  // the port cannot be bound or the record file cannot be created.
  bool Start(int port = 0);
  // Stops listening, ends every connection and waits for the serving threads; also done by
  // the destructor.
  void Stop();

  int port() const;
  std::string baseAddress() const;  // "http://127.0.0.1:<port>"
  // Requests received so far, counted before each is answered.
  int requestCount() const;
  // Connections accepted so far.
  int connectionCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quelmo::demo
