// How the end of a run becomes quelmo-harvest's exit status and closing message.
#include "cli/run_verdict.h"

#include <csignal>

#include <gtest/gtest.h>

namespace quelmo {
namespace {

RunEnd End(HarvestResult result, bool pageFailed = false) {
  RunEnd end;
  end.result = result;
  if (pageFailed) end.failedPages.push_back({"https://x.test/a/", PageOutcome::kNotFound, 404});
  return end;
}

// A run that gave up: the one failed page from End plus the gaveUp flag.
RunEnd GaveUp(HarvestResult result) {
  RunEnd end = End(result, true);
  end.gaveUp = true;
  return end;
}

// Expected for both gave-up cases, whether rows were written (status 5) or not (status 3).
const std::string kGaveUpMessage =
    "取得できないページが続いたため、サイトが応答しないとみなして取得を中断しました。"
    "--resume で続きから取得できます。";

// Order shown by the table: the file-failure case also has a failed page yet gets 4 rather than 5,
// and SIGTERM with that same end gets 130 and no message.
TEST(JudgeRun, EachEndHasItsExitStatus_AStopAndAFileFailureComeFirst) {
  RunEnd fileFailed = End(HarvestResult::kRowsWritten, true);
  fileFailed.fileFailure = FileFailure{"/out.csv", "No space"};
  RunEnd foreign = End(HarvestResult::kNothingFound);
  foreign.foreignFile = true;
  RunEnd broke = End(HarvestResult::kRowsWritten);
  broke.unexpectedError = "fetcher broke";
  const struct {
    const char* name;
    int signal;
    RunEnd end;
    int status;
    std::string message;
  } cases[] = {
      {"every page ok", 0, End(HarvestResult::kRowsWritten), 0, ""},
      {"some page failed", 0, End(HarvestResult::kRowsWritten, true), 5, ""},
      {"nothing found", 0, End(HarvestResult::kNothingFound, true), 1,
       "該当する情報は見つかりませんでした。"},
      {"site unreachable", 0, End(HarvestResult::kSiteUnreachable, true), 3,
       "サイトへのアクセスができませんでした。"},
      {"site unreadable", 0, End(HarvestResult::kSiteUnreadable, true), 3,
       "サイトのページを読み取れませんでした。サイトの構成が変わった可能性があります。"},
      {"gave up with rows", 0, GaveUp(HarvestResult::kRowsWritten), 5, kGaveUpMessage},
      {"gave up before a row", 0, GaveUp(HarvestResult::kNothingFound), 3, kGaveUpMessage},
      {"file failure", 0, fileFailed, 4, "ファイルに書き込めませんでした: /out.csv (No space)"},
      {"unexpected error", 0, broke, 6, "予期しないエラーで取得を中止しました: fetcher broke"},
      {"file of other conditions", 0, foreign, 2, "このファイルは別の条件で取得したものです。"},
      {"stopped, whatever else", SIGTERM, fileFailed, 130, ""},
  };
  // Each case goes through JudgeRun with its own signal, with 0 meaning no signal; status and
  // message are both checked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunVerdict verdict = JudgeRun(c.signal, c.end);
    EXPECT_EQ(verdict.exitStatus, c.status);
    EXPECT_EQ(verdict.message, c.message);
  }
}

// With no failed page the text is empty; otherwise a count line, then one indented line per page,
// and a no-response page recorded with status 0 shows no number.
TEST(FailedPagesText, CountsThePagesAndNamesEachWithItsOutcome) {
  EXPECT_EQ(FailedPagesText(End(HarvestResult::kRowsWritten)), "");
  RunEnd end = End(HarvestResult::kRowsWritten, true);
  end.failedPages.push_back({"https://x.test/b/", PageOutcome::kNoResponse, 0});
  EXPECT_EQ(FailedPagesText(end),
            "quelmo-harvest: 取得できなかったページが 2 件あります:\n"
            "  https://x.test/a/ (not found, 404)\n"
            "  https://x.test/b/ (no response)\n");
}

// ClosingLine takes the exit status as given. Statuses 0, 1 and 5 read 完了, except a gave-up run;
// 130 reads 中断; 3 and 4 read 中止. The failed-page count appears only when nonzero, and 3600 seconds
// is written as 1 時間 with no zero parts.
TEST(ClosingLine, SaysHowTheRunEndedWithItsRowsFailuresAndTime) {
  RunEnd many = End(HarvestResult::kRowsWritten, true);
  many.failedPages.push_back({"https://x.test/b/", PageOutcome::kNoResponse, 0});
  many.rowsWritten = 1234;
  RunEnd some = End(HarvestResult::kRowsWritten);
  some.rowsWritten = 20;
  RunEnd gaveUp = GaveUp(HarvestResult::kRowsWritten);
  gaveUp.rowsWritten = 20;
  const struct {
    int exitStatus;
    RunEnd end;
    long long seconds;
    std::string line;
  } cases[] = {
      {5, many, 21 * 60 + 3,
       "完了: 1,234 件を書き出しました（取得できなかったページ 2 件、21 分 3 秒）"},
      {0, some, 12, "完了: 20 件を書き出しました（12 秒）"},
      {1, End(HarvestResult::kNothingFound), 0, "完了: 0 件を書き出しました（0 秒）"},
      {130, some, 3600, "中断: 20 件を書き出しました（1 時間）"},
      {3, End(HarvestResult::kSiteUnreachable, true), 5,
       "中止: 0 件を書き出しました（取得できなかったページ 1 件、5 秒）"},
      {4, some, 61, "中止: 20 件を書き出しました（1 分 1 秒）"},
      // Rows were written (exit 5), yet the run did not end by itself.
      {5, gaveUp, 7, "中止: 20 件を書き出しました（取得できなかったページ 1 件、7 秒）"},
  };
  // The failed pages are counted from end.failedPages: 2 for many, 1 for the End(..., true) and
  // gave-up cases.
  for (const auto& c : cases) {
    EXPECT_EQ(ClosingLine(c.exitStatus, c.end, std::chrono::seconds(c.seconds)), c.line);
  }
}

// The gone file is named only when the run wrote it: some shop left and its write did not fail.
TEST(JobFilesText, NamesTheListAndTheGoneFileOnlyWhenWritten) {
  HarvestOptions job;
  job.outputPath = "/lists/tokyo_20260101-000000.csv";
  job.gonePath = "/lists/tokyo_20260101-000000_掲載終了.csv";
  const std::string list = "一覧: " + job.outputPath + "\n";
  const std::string both = list + "掲載終了: " + job.gonePath + "\n";
  // A run end whose ListChanges records gone shops, the only field the gone file's naming is shown
  // to depend on here.
  const auto withGone = [](int gone) {
    RunEnd end = End(HarvestResult::kRowsWritten);
    end.changes = ListChanges{};
    end.changes->goneShops = gone;
    return end;
  };
  // Two shops left, but writing the gone file failed, so only the list is named.
  RunEnd goneFailed = withGone(2);
  goneFailed.fileFailure = FileFailure{job.gonePath, "No space"};
  // Same job with no gone path, so even two shops leaving names only the list.
  HarvestOptions firstRun = job;
  firstRun.gonePath.clear();
  const struct {
    const char* what;
    HarvestOptions options;
    RunEnd end;
    std::string text;
  } cases[] = {
      {"shops left", job, withGone(2), both},
      {"nobody left", job, withGone(0), list},
      {"a run without changes", job, End(HarvestResult::kRowsWritten), list},
      {"the gone file failed", job, goneFailed, list},
      {"no gone file", firstRun, withGone(2), list},
  };
  // Each case's expected text ends every named line with a newline.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JobFilesText(c.options, c.end), c.text);
  }
}

}  // namespace
}  // namespace quelmo
