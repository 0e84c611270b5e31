// quelmo-demo-site: serves the fake QUELMO on 127.0.0.1 until SIGINT or SIGTERM.
//   quelmo-demo-site [--port N]
// Prints its base address on stdout, e.g. for quelmo-harvest --site or the window's setting.
#include <charconv>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include <pthread.h>

#include "tools/demo_site/demo_site.h"

int main(int argc, char** argv) {
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::puts(
          "使い方: quelmo-demo-site [--port N]\n"
          "127.0.0.1 でデモ用の QUELMO を公開し、そのアドレスを表示します（既定: 空きポート）。\n"
          "Ctrl+C で終了します。");
      return 0;
    }
    const std::string_view value = (arg == "--port" && i + 1 < argc) ? argv[++i] : "";
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
    if (arg != "--port" || value.empty() || ec != std::errc() ||
        end != value.data() + value.size() || port < 0 || port > 65535) {
      std::fprintf(stderr, "引数が正しくありません: %s\n", argv[i]);
      return 2;
    }
  }

  // Blocked before the server's threads exist, so only sigwait below sees the signals.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  quelmo::demo::DemoSite site;
  if (!site.Start(port)) {
    std::fprintf(stderr, "ポート %d で待ち受けできませんでした。\n", port);
    return 1;
  }
  std::printf("%s\n", site.baseAddress().c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  site.Stop();
  return 0;
}
