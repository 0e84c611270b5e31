// quelmo-demo-site: serves the fake QUELMO on 127.0.0.1 until SIGINT or SIGTERM.
//   quelmo-demo-site [--port N] [--shops N] [--fault-rate PERCENT] ... (see --help)
// Prints its base address on stdout, e.g. for quelmo-harvest --site or the window's setting.
#include <csignal>
#include <cstdio>

#include <pthread.h>

#include "tools/demo_site/demo_options.h"
#include "tools/demo_site/demo_site.h"

int main(int argc, char** argv) {
  using quelmo::demo::ParsedDemoOptions;
  const ParsedDemoOptions parsed = quelmo::demo::ParseDemoOptions({argv + 1, argv + argc});
  if (parsed.kind == ParsedDemoOptions::Kind::kHelp) {
    std::fputs(quelmo::demo::DemoUsageText(), stdout);
    return 0;
  }
  if (parsed.kind == ParsedDemoOptions::Kind::kError) {
    std::fprintf(stderr, "引数が正しくありません: %s\n", parsed.error.c_str());
    return 2;
  }
  const int port = parsed.options.port;

  // Blocked before the server's threads exist, so only sigwait below sees the signals.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  quelmo::demo::DemoSite site(parsed.options.settings);
  if (!site.Start(port)) {
    std::fprintf(stderr, "ポート %d で待ち受けできないか、記録ファイルを作成できませんでした。\n",
                 port);
    return 1;
  }
  std::printf("%s\n", site.baseAddress().c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  site.Stop();
  return 0;
}
