// The window against the demo site through the real fetcher, offscreen with scripted dialogs:
// a run to its end with the file opened, a cancel and a close in the middle of a page that
// would stall for ten minutes. The file is held against the site's own shop generator.
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>

#include "common/page_fetcher.h"
#include "harvest/csv_format.h"
#include "platform/file_places.h"
#include "tests/app/window_rig.h"
#include "tests/support/demo_site_rows.h"
#include "tests/support/test_text.h"
#include "tools/demo_site/demo_site.h"

namespace quelmo::test {
namespace {

using namespace std::chrono_literals;
using Kind = ShellCall::Kind;

constexpr int kShops = 20;       // a listing; categories 1 and 2 x prefectures 1 and 2
constexpr int kStalledShop = 6;  // of category 1, prefecture 1
constexpr int kWaitMs = 60'000;  // a safety bound; the stalled page alone takes 10 minutes
const std::string kStalledPath = "/sekkotsu-seitai/shop/101006/";

demo::DemoSiteSettings SiteSettings(bool stallOneShop) {
  demo::DemoSiteSettings settings;
  settings.shopsPerListing = kShops;
  if (stallOneShop) {
    settings.faults.byPath[kStalledPath] = demo::FaultKind::kStall;
    settings.faults.stallTime = 10min;
  }
  return settings;
}

// The window with the real fetcher, pointed at site by its settings file, conditions ticked.
class DemoWindow {
 public:
  explicit DemoWindow(const std::string& site) {
    const std::string appDir = dir_.path().toStdString() + "/";
    std::ofstream(appDir + kSettingsFileName, std::ios::binary)
        << "[Config]\r\nCategory1=1\r\nCategory2=1\r\nArea=11" << std::string(45, '0')
        << "\r\n[Site]\r\nBaseUrl=" << site << "\r\n";
    window_ = std::make_unique<TFrmMain>(
        FrmMainServices{shell, fetcher_, pause_, taskbar_},
        FrmMainSetup{DecideFilePlaces({.exeDir = appDir, .exeDirWritable = true}), true});
    window_->show();
    exposed_ = QTest::qWaitForWindowExposed(window_.get());
    QCoreApplication::sendPostedEvents();
  }

  bool exposed() const { return exposed_; }
  TFrmMain& window() { return *window_; }
  QString csvPath() const { return dir_.filePath(QStringLiteral("out.csv")); }
  std::string csv() const { return ReadFileBytes(csvPath().toStdString()); }
  QPushButton* button(const char* name) {
    return window_->findChild<QPushButton*>(QString::fromLatin1(name));
  }
  void start() {
    shell.QueueSaveFileName(csvPath());
    button("btnAction")->click();
  }
  bool waitUntilIdle() {
    return QTest::qWaitFor([this] { return !button("btnCancel")->isEnabled(); }, kWaitMs);
  }

  ScriptedUserShell shell;

 private:
  QTemporaryDir dir_;
  CurlPageFetcher fetcher_;
  NoPause pause_;
  RecordingTaskbar taskbar_;
  std::unique_ptr<TFrmMain> window_;
  bool exposed_ = false;
};

// The header and the rows of the shops before the stalled one: what a stop there keeps.
std::string FileUpToTheStalledShop(const std::string& base) {
  std::string file = CsvHeaderLine(CsvEncoding::kCp932) + "\r\n";
  for (int number = 1; number < kStalledShop; ++number) {
    file += DemoShopRow(demo::MakeShop(1, 1, number), base) + "\r\n";
  }
  return file;
}

}  // namespace

class WindowEndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitNetwork(); }

  void runToItsEnd_writesEveryShopAndOpensTheFile() {
    demo::DemoSite site(SiteSettings(false));
    QVERIFY(site.Start());
    DemoWindow rig(site.baseAddress());
    QVERIFY(rig.exposed());
    rig.shell.QueueAnswer(MessageAnswer::Yes);  // open the file
    rig.start();
    QVERIFY(rig.waitUntilIdle());

    QVERIFY(rig.csv() == DemoRunFile({1, 2}, {1, 2}, kShops, site.baseAddress()));
    std::vector<Kind> kinds;
    for (const ShellCall& call : rig.shell.calls()) kinds.push_back(call.kind);
    QCOMPARE(kinds, std::vector<Kind>(
                        {Kind::SaveDialog, Kind::Beep, Kind::Flash, Kind::Message, Kind::Open}));
    QCOMPARE(rig.shell.calls().back().path, rig.csvPath());
    QVERIFY(!rig.shell.messages().front().text.contains(QStringLiteral("取得できなかった")));
    QCOMPARE(site.requestCount(), 1 + 4 + 4 * kShops);  // robots.txt, the listings, the shops
  }

  void cancelDuringAStalledPage_endsAtOnceKeepingTheRowsBefore() {
    demo::DemoSite site(SiteSettings(true));
    QVERIFY(site.Start());
    DemoWindow rig(site.baseAddress());
    QVERIFY(rig.exposed());
    rig.start();
    // robots.txt, the listing and the shops up to the stalled one have been asked for.
    QVERIFY(QTest::qWaitFor([&] { return site.requestCount() == 2 + kStalledShop; }, kWaitMs));
    rig.shell.QueueAnswer(MessageAnswer::Yes);
    rig.button("btnCancel")->click();
    QVERIFY(rig.waitUntilIdle());

    QVERIFY(rig.csv() == FileUpToTheStalledShop(site.baseAddress()));
    QCOMPARE(rig.shell.messages().size(), size_t{1});  // the question; nothing after a cancel
    QCOMPARE(rig.shell.count(Kind::Open), 0);
    QCOMPARE(site.requestCount(), 2 + kStalledShop);
  }

  void closeDuringAStalledPage_endsTheProgramKeepingTheRowsBefore() {
    demo::DemoSite site(SiteSettings(true));
    QVERIFY(site.Start());
    DemoWindow rig(site.baseAddress());
    QVERIFY(rig.exposed());
    QSignalSpy ended(&rig.window(), &TFrmMain::applicationEndRequested);
    rig.start();
    QVERIFY(QTest::qWaitFor([&] { return site.requestCount() == 2 + kStalledShop; }, kWaitMs));
    rig.shell.QueueAnswer(MessageAnswer::Yes);
    QVERIFY(!rig.window().close());  // the program ends once the run has stopped
    QVERIFY(QTest::qWaitFor([&] { return ended.count() == 1; }, kWaitMs));

    QVERIFY(rig.csv() == FileUpToTheStalledShop(site.baseAddress()));
    QCOMPARE(rig.shell.messages().size(), size_t{1});
    QCOMPARE(site.requestCount(), 2 + kStalledShop);
  }
};

}  // namespace quelmo::test

QTEST_MAIN(quelmo::test::WindowEndToEndTest)
#include "window_end_to_end_test.moc"
