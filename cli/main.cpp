// quelmo-harvest: the harvest engine run from the command line, for automation and tests.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/console_host.h"
#include "cli/harvest_job.h"
#include "cli/harvest_options.h"
#include "cli/program_name.h"
#include "cli/run_files.h"
#include "cli/run_verdict.h"
#include "cli/stop_signal_watcher.h"
#include "common/page_fetcher.h"
#include "harvest/my_thread.h"
#include "harvest/pause.h"
#include "harvest/previous_list.h"
#include "platform/environment_folder.h"
#include "platform/private_temp_dir.h"

using namespace quelmo;

namespace {

// The run the options ask for, to its exit status. A job's file fills options in first, so from
// here on they are the run's only conditions.
int Harvest(HarvestOptions options) {
  std::optional<PreviousList> since;
  if (!options.jobName.empty()) {
    Result<JobRun> job = PrepareJobRun(std::time(nullptr), options);
    if (!job) {
      std::fputs(ProgramMessage(job.failure().reason).c_str(), stderr);
      return kExitUsage;
    }
    std::error_code error;
    std::filesystem::create_directories(job->outDir, error);
    if (error) {
      std::fputs(ProgramMessage("出力先のフォルダを作成できませんでした: " + job->outDir + " (" +
                                error.message() + ")")
                     .c_str(),
                 stderr);
      return kExitOutputFailure;
    }
    since = std::move(job->since);
  } else if (!options.sincePath.empty()) {
    Result<PreviousList> read = ReadPreviousList(options.sincePath);
    if (!read) {
      std::fputs(ProgramMessage(read.failure().reason).c_str(), stderr);
      return kExitUsage;
    }
    since = std::move(*read);
  }
  RunFilesTaken takenFiles = TakeRunFiles(options);
  if (!takenFiles.files) {
    std::fputs(ProgramMessage(takenFiles.refusal.message).c_str(), stderr);
    return takenFiles.refusal.exitStatus;
  }
  RunFiles& files = *takenFiles.files;

  // Both before any other thread exists: the watcher's signal mask is inherited by every thread,
  // and libcurl's global set-up is not thread-safe.
  StopSignalWatcher stopSignals;
  // Progress piped to a reader that went away (`2>&1 | head`) must not kill the run half-way:
  // such a write just fails. libcurl, told not to touch signals, leaves this to us as well.
  std::signal(SIGPIPE, SIG_IGN);
  InitNetwork();

  const Result<PrivateTempDir> tempDir = PrivateTempDir::Create(TempFolder(), "quelmo-harvest-");
  if (!tempDir) {
    std::fputs(
        ProgramMessage("一時フォルダを作成できませんでした: " + tempDir.failure().reason).c_str(),
        stderr);
    return kExitOutputFailure;
  }

  winsize terminal{};
  const bool onTerminal = isatty(STDERR_FILENO) == 1;
  if (onTerminal) ioctl(STDERR_FILENO, TIOCGWINSZ, &terminal);
  ConsoleHost host(stderr, onTerminal, terminal.ws_col);
  CurlPageFetcher fetcher;
  fetcher.UseProxy(options.proxy);
  InterruptiblePause pause;
  RunConditions conditions = BuildRunConditions(options, tempDir->path() + "/page.tmp",
                                                std::move(files.resume), std::move(since));
  conditions.output = std::move(files.output);
  TMyThread worker(std::move(conditions), host, fetcher, pause, files.report.get());
  // A stop signal does what the window's cancel button does.
  stopSignals.Watch([&worker] { worker.Terminate(); });
  const auto started = std::chrono::steady_clock::now();
  worker.Start();
  worker.WaitFor();
  stopSignals.Stop();
  const auto taken =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);

  const RunEnd& end = host.runEnd();
  std::fputs(FailedPagesText(end).c_str(), stderr);
  std::fputs(ListChangesText(end).c_str(), stderr);
  if (!options.jobName.empty()) std::fputs(JobFilesText(options, end).c_str(), stderr);
  RunVerdict verdict = JudgeRun(stopSignals.ReceivedSignal(), end);
  if (files.report && files.report->failure() && verdict.exitStatus != kExitInterrupted) {
    verdict = WriteFailure(options.reportPath, files.report->failure()->reason);
  }
  if (!verdict.message.empty()) std::fputs(ProgramMessage(verdict.message).c_str(), stderr);
  std::fprintf(stderr, "%s\n", ClosingLine(verdict.exitStatus, end, taken).c_str());
  return verdict.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
  ParsedCommandLine parsed = ParseCommandLine({argv + 1, argv + argc});
  if (parsed.kind == ParsedCommandLine::Kind::kHelp) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (parsed.kind == ParsedCommandLine::Kind::kVersion) {
    std::printf("%s %s\n", kProgramName.data(), kProgramVersion.data());
    return 0;
  }
  if (parsed.kind == ParsedCommandLine::Kind::kUsageError) {
    std::fputs(ProgramMessage(parsed.error).c_str(), stderr);
    std::fprintf(stderr, "詳しくは '%s --help' を実行してください。\n", kProgramName.data());
    return kExitUsage;
  }
  return Harvest(std::move(parsed.options));
}
