/*
 * Serves the demo site on loopback: settings feed a fault plan, a shop roster, a request record
 * and the HTTP server. Each request runs Answer on a server thread. Answer numbers the request,
 * chooses a fault and brackets a listing's first page with the roster calls. It then renders,
 * serves through the fault plan, records and closes the connection when it is not kept alive. The
 * roster and record guard themselves, and the counter is atomic, so Impl is shared by all serving
 * threads.
 */
#include "tools/demo_site/demo_site.h"

#include <atomic>
#include <optional>

#include "tools/demo_site/demo_pages.h"
#include "tools/demo_site/demo_paging.h"
#include "tools/demo_site/demo_record.h"
#include "tools/demo_site/demo_roster.h"
#include "tools/demo_site/loopback_http_server.h"

namespace quelmo::demo {

struct DemoSite::Impl {
  // Members are initialised in declaration order, so settings must stay declared before faults and
  // roster, which read from it.
  explicit Impl(DemoSiteSettings s)
      : settings(std::move(s)),
        faults(settings.faults),
        roster(settings.shopsPerListing, settings.turnover, settings.faults.seed) {}

  DemoPage Render(const HttpRequest& request, std::string_view pageParameter) const {
    // robots.txt is answered from the settings before any page lookup, so it never reaches the
    // page renderer.
    if (request.path == "/robots.txt") return {200, settings.robotsTxt, "text/plain"};
    return RenderDemoPage(request.path, roster, pageParameter);
  }

  void Answer(const HttpRequest& request, HttpConnection& connection) {
    // The first request gets 1, and it is counted before answering, so requestCount includes
    // answers still going out.
    const int number = requests.fetch_add(1) + 1;
    const std::string_view pageParameter = PageParameter(request.target);
    const std::optional<Listing> listing = ListingAt(request.path);
    // A first page means a path that ListingAt accepts whose page parameter resolves to 1; later
    // pages never touch the roster.
    const bool firstPage = listing && RequestedListingPage(pageParameter) == 1;
    const FaultKind fault = faults.Choose(request.target);
    // A retry after a fault asks the same generation again.
    const bool asItIs = fault == FaultKind::kNone || fault == FaultKind::kSlow;
    // This must come before Render, so a generation change is in place before the page reads the
    // linked shops.
    if (firstPage) roster.FirstPageAsked(*listing, asItIs);
    const DemoPage page = Render(request, pageParameter);
    const bool keepAlive = settings.keepAlive && request.keepAlive;
    const ServedAnswer served = faults.Serve(fault, page, keepAlive, connection);
    // This matches FirstPageAsked: only a request that set answering clears it, or later first
    // pages would wait forever.
    if (firstPage && asItIs) roster.FirstPageAnswered(*listing, served.whole);
    record.Add(number, request, fault, served);
    // Closing comes after the record line, so the line is written even for one-request
    // connections.
    if (!keepAlive) connection.Close();
  }

  const DemoSiteSettings settings;
  FaultPlan faults;
  ShopRoster roster;
  RequestRecord record;
  LoopbackHttpServer server;
  std::atomic<int> requests{0};
};

DemoSite::DemoSite(DemoSiteSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {}

DemoSite::~DemoSite() { Stop(); }

bool DemoSite::Start(int port) {
  Impl& impl = *impl_;
  // The record is opened before listening, so no request can arrive without a file. An empty path
  // records nothing.
  if (!impl.record.Open(impl.settings.recordPath)) return false;
  // The handler holds impl by reference; the destructor's Stop waits for the serving threads
  // before impl_ goes away.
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
