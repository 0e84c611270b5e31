// The one window of the program: the search conditions, the start, clear and cancel buttons,
// the status line and the progress bar, and the host of the harvest worker during a run.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "harvest/harvest_host.h"
#include "harvest/my_thread.h"
#include "platform/os_version.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace quelmo {

class PageFetcher;
class Pause;
class TaskbarButton;
class UserShell;

// Where the window keeps its files and what it learns of the system.
struct FrmMainSetup {
  std::string appDir;  // the folder of the settings file and the page file, ending in "/"
  OsVersion osVersion;
};

// What the desktop and the network give the window.
struct FrmMainServices {
  UserShell& shell;
  PageFetcher& fetcher;
  Pause& pause;
  TaskbarButton& taskbar;
};

class TFrmMain : public QWidget, private HarvestHost {
  Q_OBJECT

 public:
  TFrmMain(FrmMainServices services, FrmMainSetup setup, QWidget* parent = nullptr);
  ~TFrmMain() override;

  bool taskbarReady() const { return FTaskbarReady; }

 signals:
  // The user closed the window during a run and the run has now ended: the program should end.
  void applicationEndRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void customEvent(QEvent* event) override;

 private:
  // The worker's side of the window, run on the window thread while the worker waits.
  void Synchronize(const std::function<void()>& step) override;
  void InitProgress(int totalSteps) override;
  void StepProgress() override;
  void UpdateStatus(const std::string& statusLine) override;
  void NotifyFinished(const RunEnd& end) override;

  std::string settingsPath() const;
  void BuildControls();
  void FormCreate();
  void LoadSettings();
  void SaveSettings();  // tells the user when the file cannot be written
  bool FormCloseQuery();

  // The conditions panel.
  void chkCtgrAllClick();
  void chkSelCtgrClick();
  void chkAreaClick();
  void lstAreaClickCheck();
  void btnClearClick();
  QCheckBox* CategoryBox(int number) const;
  void SetRowTick(int row, bool ticked);  // by code: runs no reaction
  bool RowTicked(int row) const;
  int FirstUntickedRow() const;  // -1 when every row is ticked
  void SetPanelEnabled(bool enabled);

  // Running a harvest.
  void btnActionClick();
  void btnCancelClick(const RunEnd* end = nullptr);  // end: the worker's end notice
  void FinishRun(unsigned code);
  void TellOutcome(unsigned code);  // the closing message of a run whose files were written
  bool RunActive() const { return FWorker != nullptr; }
  std::optional<std::string> SiteBase();
  RunConditions TakeConditions(const std::string& siteBase) const;
  void SetStatusText(const QString& text);
  void RestoreCursor();
  void JoinRetiredWorker();
  void ShowError(const QString& text);

  QLabel* lblStatus = nullptr;
  QPushButton* btnAction = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnClear = nullptr;
  QCheckBox* chkArea = nullptr;
  QCheckBox* chkSelCtgr1 = nullptr;
  QCheckBox* chkSelCtgr2 = nullptr;
  QCheckBox* chkCtgrAll = nullptr;
  QListWidget* lstArea = nullptr;
  QGroupBox* grp01 = nullptr;
  QProgressBar* prgBar = nullptr;

  std::unique_ptr<TMyThread> FWorker;  // the worker of the current run, until its end notice
  bool FTaskbarReady = false;
  QString FSaveFileName;

  FrmMainServices services_;
  FrmMainSetup setup_;
  int RunResult = 0;
  // Of the run that just ended: why it stopped early, told in place of the outcome, and how
  // many pages could not be fetched.
  std::optional<QString> endFailure_;
  std::size_t failedPages_ = 0;
  std::unique_ptr<TMyThread> retiredWorker_;  // past its end notice, to be joined
  bool tearingDown_ = false;                  // the destructor waits for a running worker
};

}  // namespace quelmo
