// A user for the installed window, preloaded into the unmodified program (LD_PRELOAD) by the
// install test: ticks 接骨・鍼灸院 and 青森県, starts a run into $QUELMO_ROBOT_OUT, notes in
// $QUELMO_ROBOT_REPORT where the page file lives while the run goes on, answers the completion
// question No and closes the window. With $QUELMO_ROBOT_SCREENSHOT set, it also saves a
// picture of the window there once the status line counts shops (the README's demo picture).
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <sys/stat.h>

namespace {

enum class Step { kLetItLoad, kTickConditions, kStart, kStarting, kRunning, kClose, kDone };

QWidget* MainWindow() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QLatin1String("FrmMain") && window->isVisible()) return window;
  }
  return nullptr;
}

void Report(const QString& line) {
  QFile report(qEnvironmentVariable("QUELMO_ROBOT_REPORT"));
  if (!report.open(QIODevice::Append | QIODevice::Text)) return;
  QTextStream(&report) << line << '\n';
}

// Each private folder of a run in the runtime folder, with its permission bits and whether the
// page file is in it.
void NotePageFolders() {
  const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
  for (const QString& name : runtime.entryList({QStringLiteral("quelmo-*")}, QDir::Dirs)) {
    struct stat folder {};
    if (::stat(QFile::encodeName(runtime.filePath(name)).constData(), &folder) != 0) continue;
    Report(QStringLiteral("page-folder %1 %2 %3")
               .arg(runtime.filePath(name))
               .arg(folder.st_mode & 0777, 3, 8, QLatin1Char('0'))
               .arg(QFile::exists(runtime.filePath(name) + QStringLiteral("/tmp.dat"))));
  }
}

void TakeScreenshot(QWidget& window) {
  static bool taken = false;
  const QString path = qEnvironmentVariable("QUELMO_ROBOT_SCREENSHOT");
  const auto* status = window.findChild<QLabel*>(QStringLiteral("lblStatus"));
  if (taken || path.isEmpty() || !status->text().contains(QStringLiteral("件 取得中"))) return;
  taken = window.grab().save(path);
}

void Act(Step& step) {
  QWidget* window = MainWindow();
  if (window == nullptr) return;
  auto* action = window->findChild<QPushButton*>(QStringLiteral("btnAction"));
  auto* cancel = window->findChild<QPushButton*>(QStringLiteral("btnCancel"));
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && !modal->isVisible()) return;  // still being shown
  if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
    // Typed into the file name field, as a person does.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(qEnvironmentVariable("QUELMO_ROBOT_OUT"));
    Report(QStringLiteral("save-as ") + dialog->selectedFiles().value(0));
    QMetaObject::invokeMethod(dialog, "accept");  // as the save button does
    return;
  }
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    Report(QStringLiteral("message ") + box->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
    if (QAbstractButton* no = box->button(QMessageBox::No)) {
      no->click();
    } else {
      box->button(QMessageBox::Ok)->click();
    }
    return;
  }
  switch (step) {
    case Step::kLetItLoad:  // the settings are loaded once the shown window's events are served
      step = Step::kTickConditions;
      return;
    case Step::kTickConditions:
      window->findChild<QCheckBox*>(QStringLiteral("chkSelCtgr1"))->click();
      window->findChild<QListWidget*>(QStringLiteral("lstArea"))
          ->item(1)
          ->setCheckState(Qt::Checked);
      step = Step::kStart;
      return;
    case Step::kStart:
      step = Step::kStarting;
      // Queued: the dialog it opens must not run inside this timer's call.
      QMetaObject::invokeMethod(action, &QPushButton::click, Qt::QueuedConnection);
      return;
    case Step::kStarting:
      if (cancel->isEnabled()) {
        step = Step::kRunning;
        NotePageFolders();
      }
      return;
    case Step::kRunning:
      if (cancel->isEnabled()) {
        NotePageFolders();
        TakeScreenshot(*window);
      } else {
        step = Step::kClose;
      }
      return;
    case Step::kClose:
      step = Step::kDone;
      window->close();
      return;
    case Step::kDone:
      return;
  }
}

void StartRobot() {
  static Step step = Step::kLetItLoad;
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, qApp, [] { Act(step); });
  timer->start(100);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartRobot)
