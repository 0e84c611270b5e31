// quelmo-harvest: the harvest engine run from the command line, for automation and tests.
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "cli/console_host.h"
#include "cli/harvest_job.h"
#include "cli/harvest_options.h"
#include "cli/json_lines_report.h"
#include "cli/run_verdict.h"
#include "cli/stop_signal_watcher.h"
#include "common/page_fetcher.h"
#include "harvest/my_thread.h"
#include "harvest/pause.h"
#include "harvest/previous_list.h"
#include "harvest/resume_file.h"
#include "platform/environment_folder.h"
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
  HarvestOptions options = parsed.options;
  std::optional<PreviousList> since;
  if (!options.jobName.empty()) {
    Result<JobRun> job = PrepareJobRun(std::time(nullptr), options);
    if (!job) {
      std::fprintf(stderr, "%s\n", job.failure().reason.c_str());
      return kExitUsage;
    }
    std::error_code error;
    std::filesystem::create_directories(job->outDir, error);
    if (error) {
      std::fprintf(stderr, "出力先のフォルダを作成できませんでした: %s (%s)\n", job->outDir.c_str(),
                   error.message().c_str());
      return kExitOutputFailure;
    }
    since = std::move(job->since);
  } else if (!options.sincePath.empty()) {
    Result<PreviousList> read = ReadPreviousList(options.sincePath);
    if (!read) {
      std::fprintf(stderr, "%s\n", read.failure().reason.c_str());
      return kExitUsage;
    }
    since = std::move(*read);
  }
  // Only a file this tool wrote, in the chosen encoding, can be gone on with. It is read here
  // once and the run goes on from what was read.
  std::optional<ResumePoint> resume;
  if (options.resume) {
    ResumeRead read = ReadResumePoint(options.outputPath, options.encoding);
    if (!read.point) {
      std::fprintf(stderr, "%s\n", read.problem.c_str());
      return kExitUsage;
    }
    resume = std::move(read.point);
  }

  // Both before any other thread exists: the watcher's signal mask is inherited by every thread,
  // and libcurl's global set-up is not thread-safe.
  StopSignalWatcher stopSignals;
  // Progress piped to a reader that went away (`2>&1 | head`) must not kill the run half-way:
  // such a write just fails. libcurl, told not to touch signals, leaves this to us as well.
  std::signal(SIGPIPE, SIG_IGN);
  InitNetwork();

  const Result<PrivateTempDir> tempDir = PrivateTempDir::Create(TempFolder(), "quelmo-harvest-");
  if (!tempDir) {
    std::fprintf(stderr, "一時フォルダを作成できませんでした: %s\n",
                 tempDir.failure().reason.c_str());
    return kExitOutputFailure;
  }
  std::unique_ptr<JsonLinesReport> report;
  if (!options.reportPath.empty()) {
    Result<std::unique_ptr<JsonLinesReport>> created = JsonLinesReport::Create(options.reportPath);
    if (!created) {
      std::fprintf(stderr, "ファイルに書き込めませんでした: %s (%s)\n", options.reportPath.c_str(),
                   created.failure().reason.c_str());
      return kExitOutputFailure;
    }
    report = std::move(*created);
  }

  ConsoleHost host(stderr, isatty(STDERR_FILENO) == 1);
  CurlPageFetcher fetcher;
  fetcher.UseProxy(parsed.options.proxy);
  InterruptiblePause pause;
  TMyThread worker(BuildRunConditions(options, tempDir->path() + "/page.tmp", std::move(resume),
                                      std::move(since)),
                   host, fetcher, pause, report.get());
  // A stop signal does what the window's cancel button does.
  stopSignals.Watch([&worker] { worker.Terminate(); });
  worker.Start();
  worker.WaitFor();
  stopSignals.Stop();

  const RunEnd& end = host.runEnd();
  std::fputs(FailedPagesText(end).c_str(), stderr);
  std::fputs(ListChangesText(end).c_str(), stderr);
  if (!options.jobName.empty()) std::fputs(JobFilesText(options, end).c_str(), stderr);
  RunVerdict verdict = JudgeRun(stopSignals.ReceivedSignal(), end);
  if (report && report->failure() && verdict.exitStatus != kExitInterrupted) {
    verdict = {kExitOutputFailure, "ファイルに書き込めませんでした: " + options.reportPath + " (" +
                                       report->failure()->reason + ")"};
  }
  if (!verdict.message.empty()) std::fprintf(stderr, "%s\n", verdict.message.c_str());
  return verdict.exitStatus;
}
