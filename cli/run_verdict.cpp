#include "cli/run_verdict.h"

namespace quelmo {

RunVerdict JudgeRun(int stopSignal, const std::optional<OutputFailure>& outputFailure,
                    int harvestResult) {
  // Like the window after a cancel: nothing to say, the file holds what was written.
  if (stopSignal != 0) return {kExitInterrupted, ""};
  if (outputFailure) {
    return {kExitOutputFailure, "ファイルに書き込めませんでした: " + outputFailure->path + " (" +
                                    outputFailure->reason + ")"};
  }
  switch (harvestResult) {
    case 1:
      return {kExitRowsWritten, ""};
    case 9:
      return {kExitSiteUnreachable, "サイトへのアクセスができませんでした。"};
    default:
      return {kExitNoRows, "該当する情報は見つかりませんでした。"};
  }
}

}  // namespace quelmo
