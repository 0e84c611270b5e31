#include "tools/demo_site/demo_site.h"

#include <atomic>

#include "tools/demo_site/demo_pages.h"
#include "tools/demo_site/demo_paging.h"
#include "tools/demo_site/demo_record.h"
#include "tools/demo_site/loopback_http_server.h"

namespace quelmo::demo {

struct DemoSite::Impl {
  explicit Impl(DemoSiteSettings s) : settings(std::move(s)), faults(settings.faults) {}

  void Answer(const HttpRequest& request, HttpConnection& connection) {
    const int number = requests.fetch_add(1) + 1;
    const DemoPage page =
        RenderDemoPage(request.path, settings.shopsPerListing, PageParameter(request.target));
    const FaultKind fault = faults.Choose(request.target);
    const bool keepAlive = settings.keepAlive && request.keepAlive;
    record.Add(number, request, fault, faults.Serve(fault, page, keepAlive, connection));
    if (!keepAlive) connection.Close();
  }

  const DemoSiteSettings settings;
  FaultPlan faults;
  RequestRecord record;
  LoopbackHttpServer server;
  std::atomic<int> requests{0};
};

DemoSite::DemoSite(DemoSiteSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {}

DemoSite::~DemoSite() { Stop(); }

bool DemoSite::Start(int port) {
  Impl& impl = *impl_;
  if (!impl.record.Open(impl.settings.recordPath)) return false;
  return impl.server.Start(port, [&impl](const HttpRequest& request, HttpConnection& connection) {
    impl.Answer(request, connection);
  });
}

void DemoSite::Stop() { impl_->server.Stop(); }

int DemoSite::port() const { return impl_->server.port(); }

std::string DemoSite::baseAddress() const { return "http://127.0.0.1:" + std::to_string(port()); }

int DemoSite::requestCount() const { return impl_->requests.load(); }

int DemoSite::connectionCount() const { return impl_->server.connectionCount(); }

}  // namespace quelmo::demo
