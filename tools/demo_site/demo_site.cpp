#include "tools/demo_site/demo_site.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <httplib.h>

#include "tools/demo_site/demo_pages.h"

namespace quelmo::demo {

struct DemoSite::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::atomic<int> requests{0};
};

DemoSite::DemoSite() : impl_(std::make_unique<Impl>()) {
  // One request per connection, as the harvester makes them: a stop never waits for an idle
  // kept-alive connection.
  impl_->server.set_keep_alive_max_count(1);
  impl_->server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    impl_->requests.fetch_add(1);
    DemoPage page = RenderDemoPage(request.path, request.get_param_value("page"));
    response.status = page.status;
    response.set_content(std::move(page.html), "text/html; charset=UTF-8");
  });
}

DemoSite::~DemoSite() { Stop(); }

bool DemoSite::Start(int port) {
  Impl& impl = *impl_;
  if (impl.thread.joinable()) return false;
  if (port == 0) {
    impl.port = impl.server.bind_to_any_port("127.0.0.1");
  } else {
    impl.port = impl.server.bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (impl.port <= 0) return false;
  impl.thread = std::thread([&impl] { impl.server.listen_after_bind(); });
  // The bound socket already queues connections; wait until the accept loop runs, since a
  // stop before that would be missed and leave the thread listening.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!impl.server.is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void DemoSite::Stop() {
  if (!impl_->thread.joinable()) return;
  impl_->server.stop();
  impl_->thread.join();
}

int DemoSite::port() const { return impl_->port; }

std::string DemoSite::baseAddress() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

int DemoSite::requestCount() const { return impl_->requests.load(); }

}  // namespace quelmo::demo
