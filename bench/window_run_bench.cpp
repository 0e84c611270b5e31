// The window's figures (offscreen, scripted dialogs, the real fetcher, no pause):
//   quelmo_window_bench --site URL --stall-site URL --stall-path PATH --samples N --work DIR
// 1. Peak resident memory of the process during a run over categories 1 and 2 and
//    prefectures 1 and 2 of --site, to completion.
// 2. Stop latency: runs over category 1, prefecture 1 of --stall-site, whose page at
//    --stall-path stalls; once that fetch has begun, cancel is pressed and answered yes, and
//    the time from the answer to the idle window is taken. A stop that takes longer than
//    kStopBound is counted at the bound and ends the measuring (the stalled run is left to the
//    end of the process).
// Prints one JSON line: {"peak_kib":[...],"stop_ms":[...]}.
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/application_setup.h"
#include "app/frm_main.h"
#include "common/page_fetcher.h"
#include "desktop/taskbar_button.h"
#include "harvest/pause.h"
#include "platform/file_places.h"
#include "tests/support/scripted_user_shell.h"

namespace {

using namespace quelmo;
using Clock = std::chrono::steady_clock;

constexpr int kRunBoundMs = 600'000;
constexpr int kStopBoundMs = 3'000;

class NoTaskbar : public TaskbarButton {
 public:
  bool Initialize() override { return false; }
  void SetProgressState(TTaskBarProgressState) override {}
  void SetProgressValue(std::uint64_t, std::uint64_t) override {}
};

class NoPause : public Pause {
 public:
  void Wait(std::chrono::milliseconds, StopSignal&) override {}
};

// The real fetcher, telling when the page at a chosen path is asked for.
class WatchedFetcher : public PageFetcher {
 public:
  FetchOutcome Fetch(const std::string& url, const std::string& destPath,
                     StopSignal& stop) override {
    if (!watchedPath.empty() && url.ends_with(watchedPath)) watchedAsked = true;
    return real_.Fetch(url, destPath, stop);
  }
  void UseProxy(const ProxyChoice& proxy) override { real_.UseProxy(proxy); }
  std::string watchedPath;
  std::atomic<bool> watchedAsked{false};

 private:
  CurlPageFetcher real_;
};

// The moment the cancel button turns grey: the run has ended and the window is idle again. A
// real event loop waits for it: QTest::qWaitFor sleeps between its looks and would add that.
class IdleClock : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange && !static_cast<QWidget*>(watched)->isEnabled()) {
      idleAt = Clock::now();
      loop.quit();
    }
    return false;
  }
  // True when the window turned idle within boundMs of the last Reset.
  bool WaitForIdle(int boundMs) {
    if (idleAt == Clock::time_point{}) {
      QTimer bound;
      bound.setSingleShot(true);
      QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
      bound.start(boundMs);
      loop.exec();
    }
    return idleAt != Clock::time_point{};
  }
  void Reset() { idleAt = {}; }
  Clock::time_point idleAt;
  QEventLoop loop;
};

// The high-water mark of this program's own memory; getrusage would also count what the
// process held before its exec.
long PeakKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  }
  return -1;
}

std::string Argument(int argc, char** argv, const std::string& name) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (argv[i] == name) return argv[i + 1];
  }
  return "";
}

// The settings file the window reads when it is shown: the conditions and the site.
void WriteSettings(const std::string& appDir, const std::string& site, bool bothCategories,
                   int prefectures) {
  std::ofstream ini(appDir + "qlm.ini", std::ios::binary);
  ini << "[Config]\r\nCategory1=1\r\nCategory2=" << (bothCategories ? 1 : 0)
      << "\r\nArea=" << std::string(prefectures, '1') << std::string(47 - prefectures, '0')
      << "\r\n[Site]\r\nBaseUrl=" << site << "\r\n";
}

struct Window {
  Window(const std::string& appDir, WatchedFetcher& fetcher)
      : frm({shell, fetcher, pause, taskbar},
            {DecideFilePlaces({.exeDir = appDir, .exeDirWritable = true}), true}) {
    frm.show();
    QCoreApplication::processEvents();
  }
  bool Running() { return frm.findChild<QPushButton*>("btnCancel")->isEnabled(); }
  void Start(const QString& csvPath) {
    shell.QueueSaveFileName(csvPath);
    frm.findChild<QPushButton*>("btnAction")->click();
  }

  ScriptedUserShell shell;
  NoPause pause;
  NoTaskbar taskbar;
  TFrmMain frm;
};

}  // namespace

int main(int argc, char** argv) {
  InitNetwork();
  QApplication app(argc, argv);
  InstallUiFontSubstitutes();
  const std::string work = Argument(argc, argv, "--work") + "/";
  const int samples = std::atoi(Argument(argc, argv, "--samples").c_str());
  const QString csvPath = QString::fromStdString(work + "window.csv");

  WatchedFetcher fetcher;
  std::string peaks;
  {
    WriteSettings(work, Argument(argc, argv, "--site"), true, 2);
    Window window(work, fetcher);
    window.Start(csvPath);
    if (!QTest::qWaitFor([&] { return !window.Running(); }, kRunBoundMs)) return 1;
    peaks = std::to_string(PeakKib());
  }

  std::string stops;
  fetcher.watchedPath = Argument(argc, argv, "--stall-path");
  WriteSettings(work, Argument(argc, argv, "--stall-site"), false, 1);
  Window window(work, fetcher);
  IdleClock idle;
  window.frm.findChild<QPushButton*>("btnCancel")->installEventFilter(&idle);
  for (int sample = 0; sample < samples; ++sample) {
    fetcher.watchedAsked = false;
    window.Start(csvPath);
    if (!QTest::qWaitFor([&] { return fetcher.watchedAsked.load(); }, kRunBoundMs)) return 1;
    QTest::qWait(300);  // well inside the stall
    Clock::time_point answered;
    window.shell.QueueAnswer(MessageAnswer::Yes, [&] { answered = Clock::now(); });
    idle.Reset();
    window.frm.findChild<QPushButton*>("btnCancel")->click();
    const bool stopped = idle.WaitForIdle(kStopBoundMs);
    const auto ms = std::chrono::duration<double, std::milli>(idle.idleAt - answered).count();
    stops += (stops.empty() ? "" : ",") + std::to_string(stopped ? ms : kStopBoundMs);
    if (!stopped) {
      for (int rest = sample + 1; rest < samples; ++rest)
        stops += "," + std::to_string(kStopBoundMs);
      std::printf("{\"peak_kib\":[%s],\"stop_ms\":[%s]}\n", peaks.c_str(), stops.c_str());
      std::fflush(stdout);
      std::_Exit(0);
    }
  }
  std::printf("{\"peak_kib\":[%s],\"stop_ms\":[%s]}\n", peaks.c_str(), stops.c_str());
  return 0;
}
