// The window as a whole: the designed form, its creation and show steps, closing, and how a
// reaction's error is shown. The conditions panel, the settings and the run control are in
// frm_main_conditions.cpp, frm_main_settings.cpp and frm_main_run.cpp.
#include "app/frm_main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QShowEvent>
#include <QThread>
#include <cstdio>
#include <exception>

#include "app/application_setup.h"
#include "app/title_frame_style.h"
#include "desktop/program_icon.h"
#include "desktop/taskbar_button.h"
#include "desktop/vista_alt_fix.h"
#include "ui_frm_main.h"

namespace quelmo {
namespace {

// Posted to the window when it is shown, so the settings are loaded once it is on screen.
constexpr QEvent::Type kLoadSettingsEvent = static_cast<QEvent::Type>(QEvent::User + 100);

}  // namespace

TFrmMain::TFrmMain(FrmMainServices services, FrmMainSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::FrmMain>()),
      services_(services),
      setup_(std::move(setup)) {
  ui_->setupUi(this);
  ApplyDesignPixelSizes(*this);
  move(0, 0);
  // The group's caption of ideographic spaces keeps the title's place free in its frame line:
  // chkCtgrAll, in front of the group, is its title.
  auto* frameStyle = new TitleFrameStyle;
  frameStyle->setParent(ui_->grp01);
  ui_->grp01->setStyle(frameStyle);
  SetUpConditionsPanel();
  connect(ui_->btnAction, &QPushButton::clicked, this,
          [this] { React([this] { btnActionClick(); }); });
  connect(ui_->btnCancel, &QPushButton::clicked, this,
          [this] { React([this] { btnCancelClick(); }); });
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
void TFrmMain::FormCreate() {
  new TVistaAltFix(this);  // owned by the window
  // Title bars and task switchers show it; the message boxes and the dialog take it from here.
  setWindowIcon(ProgramIcon());
  FTaskbarReady = setup_.taskbarProgress && services_.taskbar.Initialize();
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
    ConfirmClose();  // the program ends at the worker's end notice
  } else {
    EndProgram();
  }
  // A box or dialog open now answers as if the user had pressed Escape, once control returns to
  // it; the reaction that opened it then runs to its end.
  services_.shell.CloseOpenDialogs();
}

void TFrmMain::BringToFront() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
  // Many window managers refuse focus to a program that did not get input; the flash stops when
  // the window is activated.
  if (!isActiveWindow()) services_.shell.Flash(this);
}

void TFrmMain::EndProgram() {
  if (ending_) return;
  ui_->btnCancel->setEnabled(false);
  SaveSettingsOnEnd();
  emit applicationEndRequested();
}

void TFrmMain::SaveSettingsOnEnd() {
  ending_ = true;
  // Before the settings were loaded they cannot have changed: the file stays as it is.
  if (settingsLoaded_) SaveSettings();
}

// A close during a run, once: the worker stops and the program ends at its end notice.
void TFrmMain::ConfirmClose() {
  if (runResult_ == RunResult::kClosing) return;
  runResult_ = RunResult::kClosing;
  if (RunActive()) {
    FWorker->Terminate();
  } else {
    EndProgram();  // the run ended while the close question was open, and was told
  }
}
bool TFrmMain::FormCloseQuery() {
  // The program is ending and has saved the settings: the application closing its windows on
  // the way out must not save them again.
  if (ending_) return true;
  if (!ui_->btnCancel->isEnabled()) {
    // The window closes even when the settings could not be written: the user was told.
    SaveSettingsOnEnd();
    return true;
  }
  const MessageAnswer answer =
      Ask({QStringLiteral("取得処理の実行中ですが終了しますか？"), QStringLiteral("終了確認"),
           MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::Yes});
  if (answer == MessageAnswer::Yes) ConfirmClose();
  // The program ends at the run's end notice (or has just been told to end).
  return false;
}

}  // namespace quelmo
