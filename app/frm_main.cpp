#include "app/frm_main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QThread>
#include <cstdio>
#include <exception>
#include <system_error>
#include <utility>

#include "app/csv_file_name.h"
#include "app/search_settings.h"
#include "app/taskbar_button.h"
#include "app/title_frame_style.h"
#include "app/ui_setup.h"
#include "common/site_address.h"
#include "desktop/vista_alt_fix.h"
#include "harvest/catalog.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/gui/user_shell.h"
#include "platform/ini_profile.h"
#include "platform/private_temp_dir.h"

namespace quelmo {
namespace {

// Posted to the window when it is shown, so the settings are loaded once it is on screen.
constexpr QEvent::Type kLoadSettingsEvent = static_cast<QEvent::Type>(QEvent::User + 100);

// The status line keeps its right edge here whatever its text.
constexpr int kStatusRight = 326;
constexpr int kStatusTop = 201;
constexpr int kStatusHeight = 12;

const QString kProposedFileName = QStringLiteral("QUELMO接骨・エステ一覧.csv");
const QString kErrorCaption = QStringLiteral("Error");

class FixedRowHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), 16};
  }
};

QFont DesignFont(int pixelSize) {
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  font.setPixelSize(pixelSize);
  return font;
}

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

}  // namespace

TFrmMain::TFrmMain(FrmMainServices services, FrmMainSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      services_(services),
      setup_(std::move(setup)) {
  setObjectName(QStringLiteral("FrmMain"));
  setWindowTitle(QString::fromUtf8(kApplicationTitle));
  setFont(DesignFont(12));
  setFixedSize(334, 230);
  move(0, 0);
  BuildControls();
  FormCreate();
}

TFrmMain::~TFrmMain() {
  tearingDown_ = true;
  if (FWorker) {
    // The program is ending during a run. The worker's steps are queued to this thread, so
    // serve them (they do nothing now) until its end notice has retired it; only then can it
    // be joined without waiting on itself.
    FWorker->Terminate();
    while (FWorker) {
      QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
      if (FWorker) QThread::msleep(5);
    }
  }
  retiredWorker_.reset();
  RestoreCursor();
}

void TFrmMain::BuildControls() {
  chkCtgrAll = new QCheckBox(QStringLiteral(" 美容サロン分類選択  "), this);
  chkCtgrAll->setObjectName(QStringLiteral("chkCtgrAll"));
  chkCtgrAll->setGeometry(20, 10, 126, 17);

  // A caption of ideographic spaces keeps the title's place free: chkCtgrAll, raised in front
  // of the group, is its title.
  grp01 = new QGroupBox(QString(17, QChar(0x3000)), this);
  grp01->setObjectName(QStringLiteral("grp01"));
  grp01->setGeometry(8, 13, 177, 69);
  auto* frameStyle = new TitleFrameStyle;
  frameStyle->setParent(grp01);
  grp01->setStyle(frameStyle);
  chkCtgrAll->setAutoFillBackground(true);  // hides the frame line behind it
  chkCtgrAll->raise();

  chkSelCtgr1 = new QCheckBox(QString::fromUtf8(kCategories[0].caption), grp01);
  chkSelCtgr1->setObjectName(QStringLiteral("chkSelCtgr1"));
  chkSelCtgr1->setGeometry(12, 20, 97, 17);
  chkSelCtgr2 = new QCheckBox(QString::fromUtf8(kCategories[1].caption), grp01);
  chkSelCtgr2->setObjectName(QStringLiteral("chkSelCtgr2"));
  chkSelCtgr2->setGeometry(12, 42, 157, 17);

  chkArea = new QCheckBox(QStringLiteral(" 都道府県選択 "), this);
  chkArea->setObjectName(QStringLiteral("chkArea"));
  chkArea->setGeometry(197, 10, 108, 17);

  lstArea = new QListWidget(this);
  lstArea->setObjectName(QStringLiteral("lstArea"));
  lstArea->setGeometry(194, 33, 132, 164);
  lstArea->setFont(DesignFont(13));
  lstArea->setAttribute(Qt::WA_InputMethodEnabled, false);
  lstArea->setItemDelegate(new FixedRowHeightDelegate(lstArea));
  lstArea->setUniformItemSizes(true);
  lstArea->setSelectionMode(QAbstractItemView::SingleSelection);
  for (std::string_view name : kPrefectureNames) {
    auto* item = new QListWidgetItem(QString::fromUtf8(name.data(), name.size()), lstArea);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }

  btnAction = new QPushButton(QStringLiteral("取得開始 (&R)"), this);
  btnAction->setObjectName(QStringLiteral("btnAction"));
  btnAction->setGeometry(8, 109, 177, 28);
  btnClear = new QPushButton(QStringLiteral("クリア (&N)"), this);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  btnClear->setGeometry(8, 139, 177, 28);
  btnCancel = new QPushButton(QStringLiteral("キャンセル (&C)"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setGeometry(8, 169, 177, 28);
  btnCancel->setEnabled(false);
  for (QPushButton* button : {btnAction, btnClear, btnCancel}) button->setAutoDefault(false);

  lblStatus = new QLabel(QString(2, QChar(0x3000)), this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblStatus->setGeometry(kStatusRight - 16, kStatusTop, 16, kStatusHeight);

  prgBar = new QProgressBar(this);
  prgBar->setObjectName(QStringLiteral("prgBar"));
  prgBar->setGeometry(0, 214, 334, 16);
  prgBar->setRange(0, 100);
  prgBar->setValue(0);
  prgBar->setTextVisible(false);

  setTabOrder(chkCtgrAll, chkSelCtgr1);
  setTabOrder(chkSelCtgr1, chkSelCtgr2);
  setTabOrder(chkSelCtgr2, chkArea);
  setTabOrder(chkArea, lstArea);
  setTabOrder(lstArea, btnAction);
  setTabOrder(btnAction, btnClear);
  setTabOrder(btnClear, btnCancel);

  // A tick changed by code runs the box's reaction as a click would (toggled); a reaction is
  // detached for one change by blocking the box's signals.
  connect(chkCtgrAll, &QCheckBox::toggled, this, [this] { React([this] { chkCtgrAllClick(); }); });
  connect(chkSelCtgr1, &QCheckBox::toggled, this, [this] { React([this] { chkSelCtgrClick(); }); });
  connect(chkSelCtgr2, &QCheckBox::toggled, this, [this] { React([this] { chkSelCtgrClick(); }); });
  connect(chkArea, &QCheckBox::toggled, this, [this] { React([this] { chkAreaClick(); }); });
  // Rows ticked by code block the list's signals, so this sees only the user's toggles.
  connect(lstArea, &QListWidget::itemChanged, this,
          [this] { React([this] { lstAreaClickCheck(); }); });
  connect(btnAction, &QPushButton::clicked, this, [this] { React([this] { btnActionClick(); }); });
  connect(btnClear, &QPushButton::clicked, this, [this] { React([this] { btnClearClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { React([this] { btnCancelClick(); }); });
}

void TFrmMain::FormCreate() {
  new TVistaAltFix(this, setup_.osVersion);  // owned by the window
  FTaskbarReady = SupportsTaskbarProgress(setup_.osVersion) && services_.taskbar.Initialize();
}

void TFrmMain::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) QCoreApplication::postEvent(this, new QEvent(kLoadSettingsEvent));
  QWidget::showEvent(event);
}

void TFrmMain::customEvent(QEvent* event) {
  if (event->type() == kLoadSettingsEvent) {
    React([this] { LoadSettings(); });
    settingsLoaded_ = true;
    return;
  }
  QWidget::customEvent(event);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
  bool mayClose = false;
  React([this, &mayClose] { mayClose = FormCloseQuery(); });
  if (mayClose) {
    event->accept();
  } else {
    event->ignore();
  }
}

// Qt cannot carry an exception through its event loop: each reaction catches its own, shows it
// as the program's errors are shown, and the window goes on.
void TFrmMain::React(const std::function<void()>& reaction) {
  try {
    reaction();
  } catch (const std::exception& e) {
    ShowFault(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowFault({});
  }
}

void TFrmMain::ShowFault(const QString& text) {
  Ask({text, QString::fromUtf8(kApplicationTitle), MessageButtons::Ok, MessageIcon::Critical,
       MessageAnswer::Ok});
}

MessageAnswer TFrmMain::Ask(const MessageRequest& request) {
  if (!endingOnSignal_) return services_.shell.ShowMessage(this, request);
  // The session is ending: nobody is there to answer, and a box would hold up the end.
  std::fprintf(stderr, "%s\n", request.text.toLocal8Bit().constData());
  return request.defaultButton;
}

void TFrmMain::CloseOnSignal() {
  if (ending_) return;
  endingOnSignal_ = true;
  if (RunActive()) {
    // As a confirmed close during a run: the program ends at the worker's end notice.
    if (RunResult != 6) {
      RunResult = 6;
      FWorker->Terminate();
    }
  } else {
    EndProgram();
  }
  // A box or dialog open now answers as if the user had pressed Escape, once control returns to
  // it; the reaction that opened it then runs to its end.
  services_.shell.CloseOpenDialogs();
}

void TFrmMain::EndProgram() {
  if (ending_) return;
  ending_ = true;
  btnCancel->setEnabled(false);
  // Before the settings were loaded they cannot have changed: the file stays as it is.
  if (settingsLoaded_) SaveSettings();
  emit applicationEndRequested();
}

// ---- Settings ----

void TFrmMain::LoadSettings() {
  const int rows = lstArea->count();
  const std::optional<SearchSettings> saved =
      LoadSearchSettings(SettingsReadPath(setup_.places), rows);
  if (!saved) {
    lstArea->setCurrentRow(0);
    return;
  }
  // Changes by code: each runs the box's reaction, which keeps chkCtgrAll in step.
  chkSelCtgr1->setChecked(saved->category1);
  chkSelCtgr2->setChecked(saved->category2);
  if (chkSelCtgr1->isChecked() && chkSelCtgr2->isChecked()) chkCtgrAll->setChecked(true);

  int ticked = 0;
  int firstTicked = -1;
  for (int row = 0; row < rows; ++row) {
    if (!saved->rows[static_cast<size_t>(row)]) continue;
    SetRowTick(row, true);
    ++ticked;
    if (firstTicked < 0) firstTicked = row;
  }
  int current = firstTicked < 0 ? 0 : firstTicked;
  if (ticked == rows) {
    chkArea->setChecked(true);
    current = 0;
  }
  lstArea->setCurrentRow(current);
}

void TFrmMain::SaveSettings() {
  SearchSettings settings{chkSelCtgr1->isChecked(), chkSelCtgr2->isChecked(), {}};
  for (int row = 0; row < lstArea->count(); ++row) settings.rows.push_back(RowTicked(row));
  if (const std::optional<SettingsWriteFailure> failure =
          SaveSearchSettings(settings, setup_.places)) {
    ShowFault(QStringLiteral("%1 に書き込めません").arg(QFile::decodeName(failure->path.c_str())));
  }
}

bool TFrmMain::FormCloseQuery() {
  // The program is ending and has saved the settings: the application closing its windows on
  // the way out must not save them again.
  if (ending_) return true;
  if (!btnCancel->isEnabled()) {
    ending_ = true;
    // The window closes even when the settings could not be written: the user was told.
    SaveSettings();
    return true;
  }
  const MessageAnswer answer =
      Ask({QStringLiteral("取得処理の実行中ですが終了しますか？"), QStringLiteral("終了確認"),
           MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::Yes});
  if (answer == MessageAnswer::Yes && RunResult != 6) {
    RunResult = 5;
    btnCancelClick();
  }
  // The program ends at the run's end notice (or has just been told to end).
  return false;
}

// ---- Conditions panel ----

QCheckBox* TFrmMain::CategoryBox(int number) const {
  return qobject_cast<QCheckBox*>(findChild<QObject*>(QStringLiteral("chkSelCtgr%1").arg(number)));
}

void TFrmMain::SetRowTick(int row, bool ticked) {
  const QSignalBlocker noReaction(lstArea);
  lstArea->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool TFrmMain::RowTicked(int row) const { return lstArea->item(row)->checkState() == Qt::Checked; }

int TFrmMain::FirstUntickedRow() const {
  for (int row = 0; row < lstArea->count(); ++row) {
    if (!RowTicked(row)) return row;
  }
  return -1;
}

void TFrmMain::chkCtgrAllClick() {
  for (int number = 1; number <= 2; ++number) {
    QCheckBox* box = CategoryBox(number);
    if (box == nullptr) continue;
    const QSignalBlocker detached(box);
    box->setChecked(chkCtgrAll->isChecked());
  }
}

void TFrmMain::chkSelCtgrClick() {
  bool allTicked = true;
  for (int number = 1; number <= 2; ++number) {
    const QCheckBox* box = CategoryBox(number);
    if (box != nullptr && !box->isChecked()) {
      allTicked = false;
      break;
    }
  }
  if (allTicked != chkCtgrAll->isChecked()) {
    // Detached: its own reaction would untick the other category as well.
    const QSignalBlocker detached(chkCtgrAll);
    chkCtgrAll->setChecked(allTicked);
  }
}

void TFrmMain::chkAreaClick() {
  for (int row = 0; row < lstArea->count(); ++row) SetRowTick(row, chkArea->isChecked());
  if (lstArea->count() > 0) lstArea->setFocus();
}

void TFrmMain::lstAreaClickCheck() {
  const bool allTicked = FirstUntickedRow() < 0;
  if (allTicked != chkArea->isChecked()) {
    // Detached: its own reaction would set every row.
    const QSignalBlocker detached(chkArea);
    chkArea->setChecked(allTicked);
  }
}

void TFrmMain::btnClearClick() {
  const MessageAnswer answer = Ask(
      {QStringLiteral("設定した条件を初期化します。\nよろしいですか？"), QStringLiteral("変更確認"),
       MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::Yes});
  if (answer != MessageAnswer::Yes) return;
  chkCtgrAll->setChecked(false);
  chkSelCtgr1->setChecked(false);
  chkSelCtgr2->setChecked(false);
  chkArea->setChecked(false);
  for (int row = 0; row < lstArea->count(); ++row) SetRowTick(row, false);
  lstArea->setCurrentRow(0);
}

void TFrmMain::SetPanelEnabled(bool enabled) {
  for (QWidget* control :
       std::initializer_list<QWidget*>{chkCtgrAll, chkSelCtgr1, chkSelCtgr2, chkArea, lstArea}) {
    control->setEnabled(enabled);
  }
}

// ---- Running a harvest ----

void TFrmMain::ShowError(const QString& text) {
  Ask({text, kErrorCaption, MessageButtons::Ok, MessageIcon::Information, MessageAnswer::Ok});
}

void TFrmMain::ShowWriteFailure(const std::string& path, const std::string& reason) {
  ShowError(WriteFailureText(path, reason));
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
  std::string reason;
  std::optional<PrivateTempDir> folder =
      PrivateTempDir::Create(places.pageFolder, "quelmo-", &reason);
  if (!folder) {
    ShowWriteFailure(places.pageFolder, reason);
    return std::nullopt;
  }
  runFolder_.emplace(std::move(*folder));
  return runFolder_->path() + "/" + kPageFileName;
}

RunConditions TFrmMain::TakeConditions(const std::string& siteBase,
                                       const std::string& pageFile) const {
  RunConditions conditions;
  conditions.categories[0] = {ToCp932(chkSelCtgr1->text()), chkSelCtgr1->isChecked()};
  conditions.categories[1] = {ToCp932(chkSelCtgr2->text()), chkSelCtgr2->isChecked()};
  for (int row = 0; row < lstArea->count(); ++row) {
    conditions.prefectures.push_back({ToCp932(lstArea->item(row)->text()), RowTicked(row)});
  }
  conditions.outputPath = NativePath(FSaveFileName);
  conditions.siteBase = siteBase;
  conditions.tempFilePath = pageFile;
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
  const std::optional<QString> chosen =
      services_.shell.AskSaveFileName(this, {QStringLiteral("取得情報の保存先を指定してください"),
                                             QStringLiteral("CSVファイル (*.csv)"), FSaveFileName});
  if (!chosen) return;
  FSaveFileName = WithCsvExtension(*chosen);
  const std::string outputPath = NativePath(FSaveFileName);
  if (FileExists(outputPath)) {
    // The dialog asked about the name as chosen, not about the one with ".csv" appended.
    if (FSaveFileName != *chosen) {
      const MessageAnswer answer =
          Ask({QStringLiteral("%1 は既に存在します。\n上書きしますか？").arg(FSaveFileName),
               QStringLiteral("上書き確認"), MessageButtons::YesNo, MessageIcon::Question,
               MessageAnswer::No});
      if (answer != MessageAnswer::Yes) return;
    }
    if (!DeleteFileAt(outputPath)) {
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
  FWorker = std::make_unique<TMyThread>(TakeConditions(*siteBase, *pageFile),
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
