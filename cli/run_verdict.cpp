/*
 * Turns the way a run ended into an exit status and a message, and formats the lines printed to
 * stderr after the run. JudgeRun checks in a fixed order: a stop signal, a file failure, an
 * unexpected error, giving up, and then the harvest result. main prints the other summaries first
 * and then passes the status JudgeRun chose to ClosingLine.
 */
#include "cli/run_verdict.h"

#include <string_view>

#include "cli/program_name.h"
#include "cli/progress_text.h"
#include "harvest/list_changes_text.h"

namespace quelmo {

RunVerdict JudgeRun(int stopSignal, const RunEnd& end) {
  // Like the window after a cancel: nothing to say, the file holds what was written.
  if (stopSignal != 0) return {kExitInterrupted, ""};
  if (end.fileFailure) {
    return {kExitOutputFailure, "ファイルに書き込めませんでした: " + end.fileFailure->path + " (" +
                                    end.fileFailure->reason + ")"};
  }
  if (end.unexpectedError) {
    return {kExitUnexpectedError, "予期しないエラーで取得を中止しました: " + *end.unexpectedError};
  }
  const bool rowsWritten = end.result == HarvestResult::kRowsWritten;
  // Giving up gives status 5 when rows were written and 3 when none were, with the same message in
  // both cases.
  if (end.gaveUp) {
    return {rowsWritten ? kExitSomePagesFailed : kExitSiteUnreachable,
            "取得できないページが続いたため、サイトが応答しないとみなして取得を"
            "中断しました。--resume で続きから取得できます。"};
  }
  switch (end.result) {
    case HarvestResult::kRowsWritten:
      // With rows written, any failed page turns status 0 into 5.
      return {end.failedPages.empty() ? kExitRowsWritten : kExitSomePagesFailed, ""};
    case HarvestResult::kSiteUnreachable:
      return {kExitSiteUnreachable, "サイトへのアクセスができませんでした。"};
    case HarvestResult::kSiteUnreadable:
      return {kExitSiteUnreachable,
              "サイトのページを読み取れませんでした。サイトの構成が変わった可能性があります。"};
    case HarvestResult::kNothingFound:
      // kNothingFound, and any value the switch does not name, ends in status 1.
      break;
  }
  return {kExitNoRows, "該当する情報は見つかりませんでした。"};
}

std::string FailedPagesText(const RunEnd& end) {
  if (end.failedPages.empty()) return {};
  std::string text = ProgramMessage("取得できなかったページが " +
                                    std::to_string(end.failedPages.size()) + " 件あります:");
  for (const PageFetch& page : end.failedPages) text += "  " + FetchSummary(page) + "\n";
  return text;
}

std::string ListChangesText(const RunEnd& end) {
  if (!end.changes) return {};
  return ListChangesSummary(*end.changes) + "\n";
}

std::string JobFilesText(const HarvestOptions& options, const RunEnd& end) {
  std::string text = "一覧: " + options.outputPath + "\n";
  // The gone file is listed only when it was asked for and at least one shop left, and not when
  // the recorded file failure was on that file.
  const bool goneWritten = !options.gonePath.empty() && end.changes && end.changes->goneShops > 0 &&
                           !(end.fileFailure && end.fileFailure->path == options.gonePath);
  if (goneWritten) text += "掲載終了: " + options.gonePath + "\n";
  return text;
}

std::string ClosingLine(int exitStatus, const RunEnd& end, std::chrono::seconds taken) {
  std::string_view how = "完了";
  if (exitStatus == kExitInterrupted) {
    how = "中断";
  } else if (end.gaveUp || (exitStatus != kExitRowsWritten && exitStatus != kExitNoRows &&
                            exitStatus != kExitSomePagesFailed)) {
    how = "中止";
  }
  std::string text =
      std::string(how) + ": " + GroupedNumber(end.rowsWritten) + " 件を書き出しました（";
  // The count of failed pages appears only when there is at least one.
  if (!end.failedPages.empty()) {
    text += "取得できなかったページ " +
            GroupedNumber(static_cast<long long>(end.failedPages.size())) + " 件、";
  }
  return text + DurationText(taken) + "）";
}

}  // namespace quelmo
