// Running a harvest as the window sees it: the start and cancel buttons, the worker's steps
// into the window, and the end of a run.
#include <QFile>
#include <QGuiApplication>
#include <QRect>
#include <QStringList>
#include <QThread>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/csv_file_name.h"
#include "app/frm_main.h"
#include "common/site_base.h"
#include "desktop/taskbar_button.h"
#include "harvest/fetch_report.h"
#include "harvest/list_changes_text.h"
#include "harvest/previous_list.h"
#include "harvest/resume_file.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/private_temp_dir.h"
#include "ui_frm_main.h"

namespace quelmo {
namespace {

const QString kProposedFileName = QStringLiteral("QUELMO接骨・エステ一覧.csv");
// The save dialog's filters, in the order of CsvEncoding: the first is the designed one. Both
// list the *.csv files.
const QStringList kCsvFilters{QStringLiteral("CSVファイル (*.csv)"),
                              QStringLiteral("CSVファイル UTF-8（*.csv）")};
const QString kErrorCaption = QStringLiteral("Error");

QString FromCp932(const std::string& text) { return QString::fromStdString(Cp932ToUtf8(text)); }

// A message the engine words for both hosts.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToCp932(const QString& text) { return Utf8ToCp932(text.toStdString()); }

std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString WriteFailureText(const std::string& path, const std::string& reason) {
  return QStringLiteral("ファイルに書き込めませんでした。\n%1\n%2")
      .arg(QFile::decodeName(path.c_str()), QString::fromStdString(reason));
}

// What stopped a run early, or nothing when it ran its course (or was cancelled).
std::optional<QString> EndFailureText(const RunEnd& end) {
  if (end.foreignFile) return FromUtf8(kForeignFileText);
  if (end.fileFailure) {
    // The output file or the page file: the path tells which.
    return WriteFailureText(end.fileFailure->path, end.fileFailure->reason);
  }
  if (end.unexpectedError) {
    return QStringLiteral("予期しないエラーで取得を中止しました。\n%1")
        .arg(QString::fromStdString(*end.unexpectedError));
  }
  return std::nullopt;
}

// One line for each page that failed, as the command line lists them.
QString FailedPagesDetails(const RunEnd& end) {
  QStringList lines;
  for (const PageFetch& page : end.failedPages) {
    lines << QString::fromStdString(FetchSummary(page));
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

void TFrmMain::ShowError(const QString& text) {
  Ask({text, kErrorCaption, MessageButtons::Ok, MessageIcon::Information, MessageAnswer::Ok});
}

std::optional<std::string> TFrmMain::SiteBase() {
  const std::string& value = site_.baseUrl;
  if (value.empty()) return std::string(kDefaultSiteBase);
  if (std::optional<std::string> base = NormalizeSiteBase(value)) return base;
  if (CarriesCredentials(value)) {
    // The value is not shown: it holds a password.
    ShowError(QStringLiteral("設定ファイル %1 の [Site] BaseUrl にユーザー名やパスワードは"
                             "指定できません。サイトには必要ありません。")
                  .arg(settingsReadPath_));
    return std::nullopt;
  }
  ShowError(
      QStringLiteral("設定ファイル %1 の [Site] BaseUrl「%2」はサイトのアドレスとして使えません。\n"
                     "http:// または https:// で始まるアドレスを指定してください。")
          .arg(settingsReadPath_, FromCp932(value)));
  return std::nullopt;
}

// The way to the site that the settings file names: direct when it names none.
std::optional<ProxyChoice> TFrmMain::Proxy() {
  if (site_.proxy.empty()) return ProxyChoice{};
  const Result<ProxyChoice> choice = ParseProxyChoice(site_.proxy);
  if (choice) return *choice;
  // The value itself is not shown: it may hold a password.
  ShowError(QStringLiteral("設定ファイル %1 の [Site] Proxy はプロキシとして使えません。\n%2")
                .arg(settingsReadPath_, QString::fromStdString(choice.failure().reason)));
  return std::nullopt;
}

// Portable: beside the program. Otherwise in a folder of its own for this run, removed at the
// run's end notice. nullopt (the user told) when that folder cannot be made.
std::optional<std::string> TFrmMain::PreparePageFile() {
  const FilePlaces& places = setup_.places;
  if (places.mode == FileMode::kPortable) return places.pageFolder + kPageFileName;
  Result<PrivateTempDir> folder = PrivateTempDir::Create(places.pageFolder, "quelmo-");
  if (!folder) {
    ShowError(WriteFailureText(places.pageFolder, folder.failure().reason));
    return std::nullopt;
  }
  runFolder_.emplace(std::move(*folder));
  return runFolder_->path() + "/" + kPageFileName;
}

RunConditions TFrmMain::TakeConditions(const std::string& siteBase, const std::string& pageFile,
                                       OutputChoice output,
                                       std::optional<PreviousList> since) const {
  RunConditions conditions;
  conditions.categories[0] = {ToCp932(ui_->chkSelCtgr1->text()), ui_->chkSelCtgr1->isChecked()};
  conditions.categories[1] = {ToCp932(ui_->chkSelCtgr2->text()), ui_->chkSelCtgr2->isChecked()};
  for (int row = 0; row < ui_->lstArea->count(); ++row) {
    conditions.prefectures.push_back({ToCp932(ui_->lstArea->item(row)->text()), RowTicked(row)});
  }
  conditions.outputPath = NativePath(FSaveFileName);
  conditions.siteBase = siteBase;
  conditions.tempFilePath = pageFile;
  conditions.allPages = ui_->chkAllPages->isChecked();
  conditions.obeyRobotsTxt = !site_.ignoreRobots;
  conditions.resume = std::move(output.resume);
  conditions.output = std::move(output.file);
  conditions.encoding = output.encoding;
  if (since) conditions.gonePath = NativePath(GoneFileName(FSaveFileName));
  conditions.since = std::move(since);
  return conditions;
}

void TFrmMain::btnActionClick() {
  if (!ConditionsChosen()) return;
  const std::optional<std::string> siteBase = SiteBase();
  if (!siteBase) return;
  const std::optional<ProxyChoice> proxy = Proxy();
  if (!proxy) return;
  std::optional<OutputChoice> output = ChooseOutputFile();
  if (!output) return;
  std::optional<PreviousList> since;
  if (ui_->chkNewOnly->isChecked()) {
    since = ChoosePreviousList();
    if (!since) {
      GiveUpOutput(*output);
      return;
    }
  }
  // Nothing in the file changes before the run starts: a run given up keeps the old file.
  const std::optional<std::string> pageFile = PreparePageFile();
  if (!pageFile) {
    GiveUpOutput(*output);
    return;
  }
  EnterRunningState();
  services_.fetcher.UseProxy(*proxy);  // no run is under way, so no fetch either
  StartWorker(TakeConditions(*siteBase, *pageFile, std::move(*output), std::move(since)));
}

// At least one category and one prefecture; otherwise the user is told what is missing.
bool TFrmMain::ConditionsChosen() {
  if (!ui_->chkSelCtgr1->isChecked() && !ui_->chkSelCtgr2->isChecked()) {
    ShowError(QStringLiteral("分類は1つ以上を選択してください。"));
    return false;
  }
  bool anyRow = false;
  for (int row = 0; row < ui_->lstArea->count() && !anyRow; ++row) anyRow = RowTicked(row);
  if (!anyRow) ShowError(QStringLiteral("都道府県は1つ以上を選択してください。"));
  return anyRow;
}

// The CSV file (FSaveFileName) and its encoding, as chosen in the save dialog, taken for the run.
// nullopt when the user gives up, or the file is another run's or cannot be opened, or it
// cannot be gone on with as the user asked.
std::optional<TFrmMain::OutputChoice> TFrmMain::ChooseOutputFile() {
  FSaveFileName = kProposedFileName;
  const std::optional<SaveFileChoice> chosen =
      services_.shell.AskSaveFileName(this, {QStringLiteral("取得情報の保存先を指定してください"),
                                             kCsvFilters, QStringLiteral("*.csv"), FSaveFileName});
  if (!chosen) return std::nullopt;
  OutputChoice output{chosen->filter == 1 ? CsvEncoding::kUtf8 : CsvEncoding::kCp932, std::nullopt,
                      CsvWriter(), false};
  FSaveFileName = WithCsvExtension(chosen->path);
  const bool existed = FileExists(NativePath(FSaveFileName));
  // The dialog asked about the name as chosen, not about the one with ".csv" appended.
  if (existed && FSaveFileName != chosen->path &&
      Ask({QStringLiteral("%1 は既に存在します。\n上書きしますか？").arg(FSaveFileName),
           QStringLiteral("上書き確認"), MessageButtons::YesNo, MessageIcon::Question,
           MessageAnswer::No}) != MessageAnswer::Yes) {
    return std::nullopt;
  }
  output.created = !existed;
  if (!TakeOutputFile(output)) return std::nullopt;
  if (existed && !SettleExistingFile(output)) return std::nullopt;
  return output;
}

// Opens and locks the file before anything reads or changes it, so that the file of a run under
// way (in a command-line tool) is left alone. false (the user told) when it cannot be taken.
bool TFrmMain::TakeOutputFile(OutputChoice& output) {
  const std::string path = NativePath(FSaveFileName);
  const std::optional<OutputRefusal> refusal = output.file.Take(path, CsvWriter::Missing::kCreate);
  if (!refusal) return true;
  if (refusal->why == OutputRefusal::Why::kInUse) {
    ShowError(FromUtf8(kOutputInUseText));
  } else if (!output.created) {
    ShowError(QStringLiteral(
        "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。"));
  } else {
    ShowError(WriteFailureText(path, refusal->failure.reason));
  }
  return false;
}

// The list of an earlier run, for a run that fetches only the shops it lacks. nullopt when the
// user gives up or the file cannot be that list (the user told).
std::optional<PreviousList> TFrmMain::ChoosePreviousList() {
  const std::optional<QString> chosen = services_.shell.AskOpenFileName(
      this, {QStringLiteral("前回のファイルを選択"), kCsvFilters, QStringLiteral("*.csv")});
  if (!chosen) return std::nullopt;
  // The run writes over the output and the gone file: the list it compares with is neither,
  // under any name or link.
  const std::string path = NativePath(*chosen);
  if (SameFile(path, NativePath(FSaveFileName)) ||
      SameFile(path, NativePath(GoneFileName(FSaveFileName)))) {
    ShowError(
        QStringLiteral("保存先と同じファイルは前回のファイルに指定できません。\n%1").arg(*chosen));
    return std::nullopt;
  }
  Result<PreviousList> read = ReadPreviousList(path);
  if (!read) {
    ShowError(QString::fromStdString(read.failure().reason));
    return std::nullopt;
  }
  return std::move(*read);
}

// A run given up before it starts leaves no file it made: an empty file taken for it goes
// (under its lock, so no other run can be using it).
void TFrmMain::GiveUpOutput(const OutputChoice& output) {
  if (output.created) DeleteFileAt(NativePath(FSaveFileName));
}

// An existing file of this tool in this encoding is gone on with when the user says so, else
// the run writes it anew. false (the user told) when it was to be gone on with and cannot be:
// then nothing in it changes.
bool TFrmMain::SettleExistingFile(OutputChoice& output) {
  ResumeRead read = ReadResumePoint(NativePath(FSaveFileName), output.encoding);
  // A header alone (or with a torn row) has nothing to go on with.
  if (!read.ours || (read.point && read.point->detailUrls.empty())) return true;
  QString question = QStringLiteral("前回の続きから取得しますか？");
  if (read.point && !read.point->addressOnlyRows.empty()) {
    question += QStringLiteral("\n取得できなかった %1 件を再取得します。")
                    .arg(read.point->addressOnlyRows.size());
  }
  if (Ask({question, QStringLiteral("再開確認"), MessageButtons::YesNo, MessageIcon::Question,
           MessageAnswer::No}) != MessageAnswer::Yes) {
    return true;
  }
  if (!read.point) {
    ShowError(QString::fromStdString(read.problem));
    return false;
  }
  output.resume = std::move(read.point);
  return true;
}

void TFrmMain::EnterRunningState() {
  JoinRetiredWorker();
  runResult_ = RunResult::kUninterrupted;
  QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  ui_->btnAction->setEnabled(false);
  ui_->btnClear->setEnabled(false);
  ui_->btnCancel->setEnabled(true);
  SetPanelEnabled(false);
  ui_->prgBar->setValue(0);
  SetStatusText(QStringLiteral("ページ情報取得中です。しばらくお待ちください。"));
  ui_->lblStatus->repaint();
}

void TFrmMain::StartWorker(RunConditions conditions) {
  // From here until its end notice the run counts as running (RunActive).
  FWorker = std::make_unique<TMyThread>(std::move(conditions), static_cast<HarvestHost&>(*this),
                                        services_.fetcher, services_.pause);
  try {
    FWorker->Start();
  } catch (const std::system_error& e) {
    // No thread (the system's limit reached): nothing ran, so the window simply goes back.
    FWorker.reset();
    runFolder_.reset();
    RestoreCursor();
    ReturnToIdle();
    ShowError(QStringLiteral("取得処理を開始できませんでした。\n%1")
                  .arg(QString::fromLocal8Bit(e.what())));
  }
}

void TFrmMain::btnCancelClick() {
  if (runResult_ != RunResult::kUninterrupted || !RunActive()) return;
  const MessageAnswer answer =
      Ask({QStringLiteral("取得処理を中断します。\nよろしいですか？"), QStringLiteral("中断確認"),
           MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::Yes});
  // The run may have ended, or a close been confirmed, while the question was open (no new run
  // can have started: the question blocks the window).
  if (answer == MessageAnswer::Yes && RunActive() && runResult_ == RunResult::kUninterrupted) {
    runResult_ = RunResult::kCancelled;
    FWorker->Terminate();
  }
}

// NotifyFinished has retired the worker, so the run counts as over.
void TFrmMain::OnRunEnded(const RunEnd& end) {
  runFolder_.reset();  // the worker removed the page file before its notice
  FinishRun(end);
}

void TFrmMain::FinishRun(const RunEnd& end) {
  RestoreCursor();
  // What stopped the run early is told in place of the outcome.
  if (const std::optional<QString> failure = EndFailureText(end)) {
    ShowError(*failure);
  } else {
    TellOutcome(end);
  }
  if (runResult_ == RunResult::kClosing) {
    // The user closed the window during the run: no return to idle.
    EndProgram();
    return;
  }
  ReturnToIdle();
}

void TFrmMain::ReturnToIdle() {
  if (FTaskbarReady) services_.taskbar.SetProgressState(tbpsNone);
  SetStatusText({});
  ui_->prgBar->setValue(0);
  ui_->btnAction->setEnabled(true);
  ui_->btnClear->setEnabled(true);
  ui_->btnCancel->setEnabled(false);
  SetPanelEnabled(true);
}

void TFrmMain::TellOutcome(const RunEnd& end) {
  // Cancelled by the user or the window closed: nothing to say.
  if (runResult_ != RunResult::kUninterrupted) return;
  if (end.gaveUp) {
    ShowError(QStringLiteral(
        "サイトが応答しないため取得を中断しました。同じファイルを選ぶと続きから取得できます。"));
    return;
  }
  switch (end.result) {
    case HarvestResult::kRowsWritten: {
      services_.shell.Beep();
      services_.shell.Flash(this);
      QString text = QStringLiteral("情報の取得が完了しました。\n");
      if (end.changes) text += QString::fromStdString(ListChangesSummary(*end.changes)) + u'\n';
      text += QStringLiteral("保存したファイルを開きますか？");
      if (!end.failedPages.empty()) {
        text += QStringLiteral("\n取得できなかったページが %1 件あります。")
                    .arg(end.failedPages.size());
      }
      if (Ask({text, QStringLiteral("処理確認"), MessageButtons::YesNo, MessageIcon::Question,
               MessageAnswer::No, FailedPagesDetails(end)}) == MessageAnswer::Yes) {
        if (FileExists(NativePath(FSaveFileName))) {
          services_.shell.OpenFile(FSaveFileName);
        } else {
          ShowError(QStringLiteral("該当するファイルが見つかりませんでした。"));
        }
      }
      return;
    }
    case HarvestResult::kNothingFound:
      Ask({QStringLiteral("該当する情報は見つかりませんでした。"), QStringLiteral("検索終了"),
           MessageButtons::Ok, MessageIcon::Information, MessageAnswer::Ok});
      return;
    case HarvestResult::kSiteUnreachable:
      ShowError(
          QStringLiteral("サイトへのアクセスができませんでした。\r\n"
                         "しばらく時間を置いてから再度実行してください。"));
      return;
    case HarvestResult::kSiteUnreadable:
      ShowError(QStringLiteral(
          "サイトのページを読み取れませんでした。サイトの構成が変わった可能性があります。"));
      return;
  }
}

void TFrmMain::SetStatusText(const QString& text) {
  // The line keeps the right edge, top and height the form gives it, whatever its text.
  const QRect place = ui_->lblStatus->geometry();
  ui_->lblStatus->setText(text);
  const int width = ui_->lblStatus->fontMetrics().horizontalAdvance(text);
  ui_->lblStatus->setGeometry(place.x() + place.width() - width, place.y(), width, place.height());
}

// The busy cursor is set where a run enables the cancel button, and restored before FinishRun
// disables it: an enabled button means the cursor is still ours to restore.
void TFrmMain::RestoreCursor() {
  if (ui_->btnCancel->isEnabled()) QGuiApplication::restoreOverrideCursor();
}

void TFrmMain::JoinRetiredWorker() { retiredWorker_.reset(); }

// ---- The worker's synchronized steps ----

void TFrmMain::Synchronize(const std::function<void()>& step) {
  if (QThread::currentThread() == thread()) {
    React(step);
    return;
  }
  QMetaObject::invokeMethod(
      this, [this, &step] { React(step); }, Qt::BlockingQueuedConnection);
}

void TFrmMain::InitProgress(int totalSteps) {
  if (tearingDown_) return;
  ui_->prgBar->setRange(0, totalSteps);
  ui_->prgBar->setValue(0);
}

void TFrmMain::StepProgress() {
  if (tearingDown_) return;
  ui_->prgBar->setValue(ui_->prgBar->value() + 1);
  if (FTaskbarReady) {
    services_.taskbar.SetProgressValue(static_cast<std::uint64_t>(ui_->prgBar->value()),
                                       static_cast<std::uint64_t>(ui_->prgBar->maximum()));
  }
}

void TFrmMain::UpdateStatus(const ListingProgress& progress) {
  if (tearingDown_) return;
  SetStatusText(FromCp932(StatusLine(progress)));
}

void TFrmMain::NotifyFinished(const RunEnd& end) {
  // The sender is FWorker: a run starts only once the previous one has passed this point.
  // Past its end notice the run is over. The worker waits until this returns, so it is joined
  // only afterwards: on the next turn of the event loop, or by the destructor.
  retiredWorker_ = std::move(FWorker);
  if (tearingDown_) return;
  OnRunEnded(end);
  QMetaObject::invokeMethod(this, &TFrmMain::JoinRetiredWorker, Qt::QueuedConnection);
}

}  // namespace quelmo
