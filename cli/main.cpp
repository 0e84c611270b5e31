// quelmo-harvest: the harvest engine run from the command line, for automation and tests.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/console_host.h"
#include "cli/fixed_pause.h"
#include "cli/harvest_options.h"
#include "cli/run_verdict.h"
#include "cli/stop_signal_watcher.h"
#include "common/page_fetcher.h"
#include "harvest/my_thread.h"
#include "platform/files.h"
#include "platform/private_temp_dir.h"

using namespace quelmo;

int main(int argc, char** argv) {
  const ParsedCommandLine parsed = ParseCommandLine({argv + 1, argv + argc});
  if (parsed.kind == ParsedCommandLine::Kind::kHelp) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (parsed.kind == ParsedCommandLine::Kind::kUsageError) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return kExitUsage;
  }

  // Both before any other thread exists: the watcher's signal mask is inherited by every thread,
  // and libcurl's global set-up is not thread-safe.
  StopSignalWatcher stopSignals;
  // Progress piped to a reader that went away (`2>&1 | head`) must not kill the run half-way:
  // such a write just fails. libcurl, told not to touch signals, leaves this to us as well.
  std::signal(SIGPIPE, SIG_IGN);
  InitNetwork();

  std::string reason;
  const auto tempDir = PrivateTempDir::Create(TempFolder(), "quelmo-harvest-", &reason);
  if (!tempDir) {
    std::fprintf(stderr, "一時フォルダを作成できませんでした: %s\n", reason.c_str());
    return kExitOutputFailure;
  }

  ConsoleHost host(stderr, isatty(STDERR_FILENO) == 1);
  SharedRunFlags flags;
  CurlPageFetcher fetcher;
  FixedPause pause(parsed.options.pause);
  TMyThread worker(BuildRunConditions(parsed.options, tempDir->path() + "/page.tmp"), host, flags,
                   fetcher, pause);
  // A stop signal does what the window's cancel button does.
  stopSignals.Watch([&worker] { worker.Terminate(); });
  worker.Start();
  worker.WaitFor();
  stopSignals.Stop();

  const RunVerdict verdict =
      JudgeRun(stopSignals.ReceivedSignal(), worker.outputFailure(), flags.FHarvestResult.load());
  if (!verdict.message.empty()) std::fprintf(stderr, "%s\n", verdict.message.c_str());
  return verdict.exitStatus;
}
