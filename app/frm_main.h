// The one window of the program: the search conditions, the start, clear and cancel buttons,
// the status line and the progress bar, and the host of the harvest worker during a run. Its
// controls, with their places, captions, fonts and tab order, are designed in frm_main.ui.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "app/search_settings.h"
#include "common/proxy_choice.h"
#include "desktop/user_shell.h"
#include "harvest/harvest_host.h"
#include "harvest/my_thread.h"
#include "platform/file_places.h"
#include "platform/private_temp_dir.h"

class QCheckBox;

namespace Ui {
class FrmMain;
}

namespace quelmo {

class PageFetcher;
class Pause;
class TaskbarButton;

// Where the window keeps its files and what it learns of the system.
struct FrmMainSetup {
  FilePlaces places;             // of the settings file and the page file
  bool taskbarProgress = false;  // the system's version allows taskbar progress
};

// What the desktop and the network give the window.
struct FrmMainServices {
  UserShell& shell;
  PageFetcher& fetcher;
  Pause& pause;
  TaskbarButton& taskbar;
};

// What the user made of the current or last run; how it went is the worker's RunEnd.
enum class RunResult {
  kUninterrupted = 0,  // as started: the end notice tells the outcome
  kCancelled = 2,      // the cancel was confirmed; the worker is stopping and nothing is told
  kClosing = 6,        // closing the window was confirmed; the program ends at the end notice
};

// The designed controls (lblStatus, btnAction, ... prgBar) are children of the window, reached
// through ui_.
class TFrmMain : public QWidget, private HarvestHost {
  Q_OBJECT

 public:
  TFrmMain(FrmMainServices services, FrmMainSetup setup, QWidget* parent = nullptr);
  ~TFrmMain() override;

  bool taskbarReady() const { return FTaskbarReady; }

  // The session is ending (a stop signal): close as a confirmed close does, without asking. A
  // run stops and keeps its rows, the settings are saved once, and applicationEndRequested
  // follows (at the run's end notice when one is under way).
  void CloseOnSignal();

  // Another start of the program asked for the window: back from the task bar and to the front,
  // or its task button flashed where the window manager keeps the focus elsewhere.
  void BringToFront();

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
  void UpdateStatus(const ListingProgress& progress) override;
  void NotifyFinished(const RunEnd& end) override;

  void FormCreate();
  void LoadSettings();
  void SaveSettings();  // tells the user when the file cannot be written
  bool FormCloseQuery();
  void EndProgram();         // saves the settings and asks the program to end; once
  void SaveSettingsOnEnd();  // once, as the program ends
  void ConfirmClose();       // the close question answered yes, or a stop signal during a run

  void React(const std::function<void()>& reaction);
  MessageAnswer Ask(const MessageRequest& request);
  void ShowFault(const QString& text);  // an error of the program itself, captioned with its title

  // The conditions panel.
  void SetUpConditionsPanel();  // what the form cannot hold: the rows and the reactions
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
  struct OutputChoice {
    CsvEncoding encoding = CsvEncoding::kCp932;
    std::optional<ResumePoint> resume;  // the rows of an existing file to go on after
    CsvWriter file;                     // taken and locked, not a byte changed yet
    bool created = false;               // the file did not exist before it was taken
  };
  void btnActionClick();
  bool ConditionsChosen();
  std::optional<OutputChoice> ChooseOutputFile();
  bool TakeOutputFile(OutputChoice& output);
  bool SettleExistingFile(OutputChoice& output);
  std::optional<PreviousList> ChoosePreviousList();
  void GiveUpOutput(const OutputChoice& output);
  void EnterRunningState();
  void StartWorker(RunConditions conditions);
  void btnCancelClick();
  void OnRunEnded(const RunEnd& end);  // the worker's end notice, once per run
  void FinishRun(const RunEnd& end);
  void ReturnToIdle();
  void TellOutcome(const RunEnd& end);  // the closing message of a run whose files were written
  bool RunActive() const { return FWorker != nullptr; }
  std::optional<std::string> SiteBase();
  std::optional<ProxyChoice> Proxy();
  std::optional<std::string> PreparePageFile();
  RunConditions TakeConditions(const std::string& siteBase, const std::string& pageFile,
                               OutputChoice output, std::optional<PreviousList> since) const;
  void SetStatusText(const QString& text);
  void RestoreCursor();
  void JoinRetiredWorker();
  void ShowError(const QString& text);

  std::unique_ptr<Ui::FrmMain> ui_;
  std::unique_ptr<TMyThread> FWorker;  // the worker of the current run, until its end notice
  bool FTaskbarReady = false;
  QString FSaveFileName;

  FrmMainServices services_;
  FrmMainSetup setup_;
  // [Site] as read with the settings when the window opened, and the file it came from.
  SiteSettings site_;
  QString settingsReadPath_;
  RunResult runResult_ = RunResult::kUninterrupted;
  std::unique_ptr<TMyThread> retiredWorker_;  // past its end notice, to be joined
  std::optional<PrivateTempDir> runFolder_;   // the page file's folder of a per-user run
  bool tearingDown_ = false;                  // the destructor waits for a running worker
  bool settingsLoaded_ = false;
  bool ending_ = false;          // the settings are saved and the program is ending
  bool endingOnSignal_ = false;  // nobody is there to answer a box
};

}  // namespace quelmo
