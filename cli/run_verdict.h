// How a finished run maps to the tool's exit status and closing message.
#pragma once

#include <chrono>
#include <string>

#include "cli/harvest_options.h"
#include "harvest/run_end.h"

namespace quelmo {

enum ExitStatus : int {
  kExitRowsWritten = 0,  // and every page ended ok
  kExitNoRows = 1,
  kExitUsage = 2,
  kExitSiteUnreachable = 3,  // no row: the site unreachable, unreadable, or given up on
  kExitOutputFailure = 4,
  kExitSomePagesFailed = 5,  // rows were written, but some page did not end ok
  kExitUnexpectedError = 6,
  kExitInterrupted = 130,  // the shell's value for a run ended by SIGINT
};

struct RunVerdict {
  int exitStatus = kExitRowsWritten;
  std::string message;  // UTF-8 for stderr; empty when there is nothing to say
};

// stopSignal: the signal that asked the run to stop, 0 for none.
RunVerdict JudgeRun(int stopSignal, const RunEnd& end);

// The pages that did not end ok, with their count, one per line for stderr; empty when none.
std::string FailedPagesText(const RunEnd& end);

// For a run given a previous list, the count of new shops and of shops that left, one line for
// stderr; empty for another run.
std::string ListChangesText(const RunEnd& end);

// The files a job's run wrote, one line each for stderr.
std::string JobFilesText(const HarvestOptions& options, const RunEnd& end);

// The last line of every run (UTF-8, no line end): how it ended (完了, 中断 when stopped by a
// signal, 中止 when the site or a file failed it, it gave up or an error ended it), the rows
// written, the pages that failed and the time taken:
// 「完了: 1,234 件を書き出しました（取得できなかったページ 2 件、21 分 3 秒）」.
std::string ClosingLine(int exitStatus, const RunEnd& end, std::chrono::seconds taken);

}  // namespace quelmo
