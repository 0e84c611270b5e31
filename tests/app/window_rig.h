// One window under test: a temporary program folder, the scripted user shell, the site in
// memory, a pause that does not wait and a task button that records what it is told.
#pragma once

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/frm_main.h"
#include "desktop/taskbar_button.h"
#include "tests/support/fake_site.h"
#include "tests/support/no_pause.h"
#include "tests/support/scripted_user_shell.h"

namespace quelmo::test {

class RecordingTaskbar : public TaskbarButton {
 public:
  bool Initialize() override {
    ++initializeCalls;
    return available;
  }
  void SetProgressState(TTaskBarProgressState state) override { states.push_back(state); }
  void SetProgressValue(std::uint64_t completed, std::uint64_t total) override {
    values.emplace_back(completed, total);
  }

  bool available = true;
  int initializeCalls = 0;
  std::vector<TTaskBarProgressState> states;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> values;
};

using Messages = std::vector<MessageRequest>;

// The box of an error the user is told of.
inline MessageRequest ErrorBox(const QString& text) {
  return {text, QStringLiteral("Error"), MessageButtons::Ok, MessageIcon::Information,
          MessageAnswer::Ok};
}

// The question whether to go on with an existing file, with no failed rows to fetch again.
inline const MessageRequest kResumeQuestion{QStringLiteral("前回の続きから取得しますか？"),
                                            QStringLiteral("再開確認"), MessageButtons::YesNo,
                                            MessageIcon::Question, MessageAnswer::No};

// The question of a close during a run.
inline const MessageRequest kCloseQuestion{QStringLiteral("取得処理の実行中ですが終了しますか？"),
                                           QStringLiteral("終了確認"), MessageButtons::YesNo,
                                           MessageIcon::Question, MessageAnswer::Yes};

// The lines of a CSV file's text: its CR LF pairs.
inline int LineCount(const std::string& text) {
  int lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

// Addresses of the default site, and pages of a listing that links two shops.
inline constexpr char kSite[] = "https://www.quelmo.jp";
std::string ListingUrl(int category, int prefectureCode);
std::string ShopUrl(int shopId);
// Asked for before every other page of a run.
inline std::string RobotsTxtUrl() { return std::string(kSite) + "/robots.txt"; }
// Listing (category, prefecture) linking shops firstShopId and firstShopId + 1.
void ServeTwoShopListing(FakeSite& site, int category, int prefectureCode, int firstShopId);

class WindowRig {
 public:
  WindowRig();
  ~WindowRig();

  // Builds and shows the window, then lets it load its settings. taskbarProgress: whether the
  // system's version allows taskbar progress.
  void Open(bool taskbarProgress = true);
  void Destroy() { window_.reset(); }
  TFrmMain& window() { return *window_; }

  template <class Control>
  Control* control(const char* name) {
    return window_->findChild<Control*>(QString::fromLatin1(name));
  }
  QCheckBox* box(const char* name) { return control<QCheckBox>(name); }
  QPushButton* button(const char* name) { return control<QPushButton>(name); }
  QListWidget* list() { return control<QListWidget>("lstArea"); }
  bool rowTicked(int row) { return list()->item(row)->checkState() == Qt::Checked; }
  int tickedRows();
  // As the user does it: a click on the box, a toggle of the row's tick.
  void toggleRow(int row);

  std::string appDir() const { return dir_.path().toStdString() + "/"; }
  QString path(const QString& name) const { return dir_.filePath(name); }
  std::string settingsPath() const { return places.settingsPath; }
  void writeSettings(const std::string& text);
  std::string readFile(const QString& path) const;

  // Ticks category 1 and 東京都 (code 13), whose listing links shops 101 and 102.
  void chooseTokyoListing();
  // Queues fileName in the save dialog (a path in the program folder) and presses start.
  void start(const QString& fileName);
  // Holds the fetch of url, starts a run into "out.csv" and waits until that fetch is held.
  bool startHeldAt(const std::string& url, FakeSite::Hold hold = FakeSite::Hold::kUntilRelease);
  bool running() { return button("btnCancel")->isEnabled(); }
  bool waitUntilIdle();
  bool waitUntilHeld();

  ScriptedUserShell shell;
  // Answers an address without a page 404, as the site does.
  FakeSite site{kSite, FakeSite::Unserved::kNotFound};
  NoPause pause;
  RecordingTaskbar taskbar;
  // Where the window keeps its files: portable, in the temporary program folder, unless a test
  // changes it before Open.
  FilePlaces places;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<TFrmMain> window_;
};

}  // namespace quelmo::test
