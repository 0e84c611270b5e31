// Running a harvest as the window sees it: the start and cancel buttons, the worker's steps
// into the window, and the end of a run.
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <system_error>
#include <utility>

#include "app/csv_file_name.h"
#include "app/frm_main.h"
#include "app/search_settings.h"
#include "common/site_address.h"
#include "desktop/taskbar_button.h"
#include "harvest/resume_file.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini_profile.h"
#include "platform/private_temp_dir.h"

namespace quelmo {
namespace {

// The status line keeps its right edge here whatever its text.
constexpr int kStatusRight = 326;
constexpr int kStatusTop = 201;
constexpr int kStatusHeight = 12;

const QString kProposedFileName = QStringLiteral("QUELMO接骨・エステ一覧.csv");
// The save dialog's filters, in the order of CsvEncoding: the first is the designed one. Both
// list the *.csv files.
const QStringList kCsvFilters{QStringLiteral("CSVファイル (*.csv)"),
                              QStringLiteral("CSVファイル UTF-8（*.csv）")};
const QString kErrorCaption = QStringLiteral("Error");

QString FromCp932(const std::string& text) { return QString::fromStdString(Cp932ToUtf8(text)); }

std::string ToCp932(const QString& text) { return Utf8ToCp932(text.toStdString()); }

std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString WriteFailureText(const std::string& path, const std::string& reason) {
  return QStringLiteral("ファイルに書き込めませんでした。\n%1\n%2")
      .arg(QFile::decodeName(path.c_str()), QString::fromStdString(reason));
}

// What stopped a run early, or nothing when it ran its course (or was cancelled).
std::optional<QString> EndFailureText(const RunEnd& end) {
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

// A file that a run wrote in this encoding and that holds at least one row can be gone on with.
bool HoldsRows(const std::string& path, CsvEncoding encoding) {
  const ResumeRead read = ReadResumePoint(path, encoding);
  return read.point && !read.point->detailUrls.empty();
}

}  // namespace

void TFrmMain::ShowError(const QString& text) {
  Ask({text, kErrorCaption, MessageButtons::Ok, MessageIcon::Information, MessageAnswer::Ok});
}

std::optional<std::string> TFrmMain::SiteBase() {
  const std::string path = SettingsReadPath(setup_.places);
  const std::string value = GetPrivateProfileString("Site", "BaseUrl", "", path);
  if (value.empty()) return std::string(kDefaultSiteBase);
  if (std::optional<std::string> base = NormalizeSiteBase(value)) return base;
  ShowError(
      QStringLiteral("設定ファイル %1 の [Site] BaseUrl「%2」はサイトのアドレスとして使えません。\n"
                     "http:// または https:// で始まるアドレスを指定してください。")
          .arg(QFile::decodeName(path.c_str()), FromCp932(value)));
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
                                       CsvEncoding encoding, bool resume) const {
  RunConditions conditions;
  conditions.categories[0] = {ToCp932(chkSelCtgr1->text()), chkSelCtgr1->isChecked()};
  conditions.categories[1] = {ToCp932(chkSelCtgr2->text()), chkSelCtgr2->isChecked()};
  for (int row = 0; row < lstArea->count(); ++row) {
    conditions.prefectures.push_back({ToCp932(lstArea->item(row)->text()), RowTicked(row)});
  }
  conditions.outputPath = NativePath(FSaveFileName);
  conditions.siteBase = siteBase;
  conditions.tempFilePath = pageFile;
  conditions.allPages = chkAllPages->isChecked();
  conditions.resume = resume;
  conditions.encoding = encoding;
  return conditions;
}

void TFrmMain::btnActionClick() {
  if (!chkSelCtgr1->isChecked() && !chkSelCtgr2->isChecked()) {
    ShowError(QStringLiteral("分類は1つ以上を選択してください。"));
    return;
  }
  bool anyRow = false;
  for (int row = 0; row < lstArea->count() && !anyRow; ++row) anyRow = RowTicked(row);
  if (!anyRow) {
    ShowError(QStringLiteral("都道府県は1つ以上を選択してください。"));
    return;
  }
  const std::optional<std::string> siteBase = SiteBase();
  if (!siteBase) return;

  FSaveFileName = kProposedFileName;
  const std::optional<SaveFileChoice> chosen =
      services_.shell.AskSaveFileName(this, {QStringLiteral("取得情報の保存先を指定してください"),
                                             kCsvFilters, QStringLiteral("*.csv"), FSaveFileName});
  if (!chosen) return;
  const CsvEncoding encoding = chosen->filter == 1 ? CsvEncoding::kUtf8 : CsvEncoding::kCp932;
  FSaveFileName = WithCsvExtension(chosen->path);
  const std::string outputPath = NativePath(FSaveFileName);
  bool resume = false;
  if (FileExists(outputPath)) {
    // The dialog asked about the name as chosen, not about the one with ".csv" appended.
    if (FSaveFileName != chosen->path) {
      const MessageAnswer answer =
          Ask({QStringLiteral("%1 は既に存在します。\n上書きしますか？").arg(FSaveFileName),
               QStringLiteral("上書き確認"), MessageButtons::YesNo, MessageIcon::Question,
               MessageAnswer::No});
      if (answer != MessageAnswer::Yes) return;
    }
    resume = HoldsRows(outputPath, encoding) &&
             Ask({QStringLiteral("前回の続きから取得しますか？"), QStringLiteral("再開確認"),
                  MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::No}) ==
                 MessageAnswer::Yes;
    if (!resume && DeleteFileAt(outputPath).has_value()) {
      ShowError(QStringLiteral(
          "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。"));
      return;
    }
  }

  const std::optional<std::string> pageFile = PreparePageFile();
  if (!pageFile) return;

  JoinRetiredWorker();
  RunResult = 0;
  QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  btnAction->setEnabled(false);
  btnClear->setEnabled(false);
  btnCancel->setEnabled(true);
  SetPanelEnabled(false);
  prgBar->setValue(0);
  SetStatusText(QStringLiteral("ページ情報取得中です。しばらくお待ちください。"));
  lblStatus->repaint();

  // From here until its end notice the run counts as running (RunActive).
  FWorker = std::make_unique<TMyThread>(TakeConditions(*siteBase, *pageFile, encoding, resume),
                                        static_cast<HarvestHost&>(*this), services_.fetcher,
                                        services_.pause);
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

void TFrmMain::btnCancelClick(const RunEnd* end) {
  if (end != nullptr) {
    // The end notice: NotifyFinished has retired the worker, so the run counts as over.
    endFailure_ = EndFailureText(*end);
    failedPages_ = end->failedPages.size();
    runFolder_.reset();  // the worker removed the page file before its notice
    if (RunResult == 0) {
      switch (end->result) {
        case HarvestResult::kSiteUnreachable:
          RunResult = 9;
          break;
        case HarvestResult::kNothingFound:
          RunResult = 1;
          break;
        case HarvestResult::kRowsWritten:
          break;
      }
    }
    FinishRun(static_cast<unsigned>(RunResult));
    return;
  }

  switch (RunResult) {
    case 5:  // a confirmed close, relayed as a click
      if (RunActive()) {
        FWorker->Terminate();
        RunResult = 6;
      } else {
        FinishRun(5);  // the run ended while the close question was open
      }
      return;
    case 0: {
      if (!RunActive()) return;
      const MessageAnswer answer = Ask({QStringLiteral("取得処理を中断します。\nよろしいですか？"),
                                        QStringLiteral("中断確認"), MessageButtons::YesNo,
                                        MessageIcon::Question, MessageAnswer::Yes});
      // The run may have ended, or a close been confirmed, while the question was open (no new
      // run can have started: the question blocks the window).
      if (answer == MessageAnswer::Yes && RunActive() && RunResult == 0) {
        RunResult = 2;
        FWorker->Terminate();
      }
      return;
    }
    default:  // 2 or 6: a confirmed stop is waiting for the worker's end notice
      return;
  }
}

void TFrmMain::FinishRun(unsigned code) {
  RestoreCursor();
  // Told once, in place of the outcome: a close confirmed after the run ended comes here again.
  if (const std::optional<QString> failure = std::exchange(endFailure_, std::nullopt)) {
    ShowError(*failure);
  } else {
    TellOutcome(code);
  }
  if (code == 5 || code == 6) {
    // The user closed the window during the run: no return to idle.
    EndProgram();
    return;
  }
  ReturnToIdle();
}

void TFrmMain::ReturnToIdle() {
  if (FTaskbarReady) services_.taskbar.SetProgressState(tbpsNone);
  SetStatusText({});
  prgBar->setValue(0);
  btnAction->setEnabled(true);
  btnClear->setEnabled(true);
  btnCancel->setEnabled(false);
  SetPanelEnabled(true);
}

void TFrmMain::TellOutcome(unsigned code) {
  switch (code) {
    case 0: {
      services_.shell.Beep();
      services_.shell.Flash(this);
      QString text = QStringLiteral("情報の取得が完了しました。\n保存したファイルを開きますか？");
      if (failedPages_ > 0) {
        text += QStringLiteral("\n取得できなかったページが %1 件あります。").arg(failedPages_);
      }
      if (Ask({text, QStringLiteral("処理確認"), MessageButtons::YesNo, MessageIcon::Question,
               MessageAnswer::No}) == MessageAnswer::Yes) {
        if (FileExists(NativePath(FSaveFileName))) {
          services_.shell.OpenFile(FSaveFileName);
        } else {
          ShowError(QStringLiteral("該当するファイルが見つかりませんでした。"));
        }
      }
      return;
    }
    case 1:
      Ask({QStringLiteral("該当する情報は見つかりませんでした。"), QStringLiteral("検索終了"),
           MessageButtons::Ok, MessageIcon::Information, MessageAnswer::Ok});
      return;
    case 9:
      ShowError(
          QStringLiteral("サイトへのアクセスができませんでした。\r\n"
                         "しばらく時間を置いてから再度実行してください。"));
      return;
    default:  // 2: cancelled by the user; 5, 6: the window was closed. Nothing to say.
      return;
  }
}

void TFrmMain::SetStatusText(const QString& text) {
  lblStatus->setText(text);
  const int width = lblStatus->fontMetrics().horizontalAdvance(text);
  lblStatus->setGeometry(kStatusRight - width, kStatusTop, width, kStatusHeight);
}

// The busy cursor is set where a run enables the cancel button, and restored before FinishRun
// disables it: an enabled button means the cursor is still ours to restore.
void TFrmMain::RestoreCursor() {
  if (btnCancel->isEnabled()) QGuiApplication::restoreOverrideCursor();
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
  prgBar->setRange(0, totalSteps);
  prgBar->setValue(0);
}

void TFrmMain::StepProgress() {
  if (tearingDown_) return;
  prgBar->setValue(prgBar->value() + 1);
  if (FTaskbarReady) {
    services_.taskbar.SetProgressValue(static_cast<std::uint64_t>(prgBar->value()),
                                       static_cast<std::uint64_t>(prgBar->maximum()));
  }
}

void TFrmMain::UpdateStatus(const std::string& statusLine) {
  if (tearingDown_) return;
  SetStatusText(FromCp932(statusLine));
}

void TFrmMain::NotifyFinished(const RunEnd& end) {
  // The sender is FWorker: a run starts only once the previous one has passed this point.
  // Past its end notice the run is over. The worker waits until this returns, so it is joined
  // only afterwards: on the next turn of the event loop, or by the destructor.
  retiredWorker_ = std::move(FWorker);
  if (tearingDown_) return;
  btnCancelClick(&end);
  QMetaObject::invokeMethod(this, &TFrmMain::JoinRetiredWorker, Qt::QueuedConnection);
}

}  // namespace quelmo
