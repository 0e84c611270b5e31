// quelmo-harvest: the harvest engine run from the command line, for automation and tests.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/console_host.h"
#include "cli/harvest_job.h"
#include "cli/harvest_options.h"
#include "cli/json_lines_report.h"
#include "cli/program_name.h"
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
  if (parsed.kind == ParsedCommandLine::Kind::kVersion) {
    std::printf("%s %s\n", kProgramName.data(), kProgramVersion.data());
    return 0;
  }
  if (parsed.kind == ParsedCommandLine::Kind::kUsageError) {
    std::fputs(ProgramMessage(parsed.error).c_str(), stderr);
    std::fprintf(stderr, "詳しくは '%s --help' を実行してください。\n", kProgramName.data());
    return kExitUsage;
  }
  HarvestOptions options = parsed.options;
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
  // Only a file this tool wrote, in the chosen encoding, can be gone on with. It is read here
  // once and the run goes on from what was read.
  std::optional<ResumePoint> resume;
  if (options.resume) {
    ResumeRead read = ReadResumePoint(options.outputPath, options.encoding);
    if (!read.point) {
      std::fputs(ProgramMessage(read.problem).c_str(), stderr);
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
    std::fputs(
        ProgramMessage("一時フォルダを作成できませんでした: " + tempDir.failure().reason).c_str(),
        stderr);
    return kExitOutputFailure;
  }
  std::unique_ptr<JsonLinesReport> report;
  if (!options.reportPath.empty()) {
    Result<std::unique_ptr<JsonLinesReport>> created = JsonLinesReport::Create(options.reportPath);
    if (!created) {
      std::fputs(ProgramMessage("ファイルに書き込めませんでした: " + options.reportPath + " (" +
                                created.failure().reason + ")")
                     .c_str(),
                 stderr);
      return kExitOutputFailure;
    }
    report = std::move(*created);
  }

  winsize terminal{};
  const bool onTerminal = isatty(STDERR_FILENO) == 1;
  if (onTerminal) ioctl(STDERR_FILENO, TIOCGWINSZ, &terminal);
  ConsoleHost host(stderr, onTerminal, options.pause, terminal.ws_col);
  CurlPageFetcher fetcher;
  fetcher.UseProxy(parsed.options.proxy);
  InterruptiblePause pause;
  TMyThread worker(BuildRunConditions(options, tempDir->path() + "/page.tmp", std::move(resume),
                                      std::move(since)),
                   host, fetcher, pause, report.get());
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
  if (report && report->failure() && verdict.exitStatus != kExitInterrupted) {
    verdict = {kExitOutputFailure, "ファイルに書き込めませんでした: " + options.reportPath + " (" +
                                       report->failure()->reason + ")"};
  }
  if (!verdict.message.empty()) std::fputs(ProgramMessage(verdict.message).c_str(), stderr);
  std::fprintf(stderr, "%s\n", ClosingLine(verdict.exitStatus, end, taken).c_str());
  return verdict.exitStatus;
}
