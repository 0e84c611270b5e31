// The conditions come back from "qlm.ini" beside the program once the window is shown, and go
// back into it when the window is closed while idle.
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <fstream>

#include "app/application_setup.h"
#include "platform/ini_profile.h"
#include "platform/os_version.h"
#include "platform/profile_values.h"
#include "tests/app/window_rig.h"

namespace quelmo::test {
namespace {

// Yields "<missing>" when the key is absent, so a test can tell a key that was never written from
// one written as "0" or left empty.
std::string Setting(const WindowRig& rig, const char* section, const char* key) {
  return GetPrivateProfileString(section, key, "<missing>", rig.settingsPath());
}

}  // namespace

// The cases write the settings file before the window is opened and read it back after closing,
// because settings are loaded when the window is shown and saved when it closes.
class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before any case builds a window, so every window in this class uses the same font
  // substitutes.
  void initTestCase() { InstallUiFontSubstitutes(); }

  // With no settings file, every box starts clear and the list's current row is 0, so closing
  // writes all three keys with zero values.
  void withoutFile_nothingTickedAndClosingWritesDefaults() {
    WindowRig rig;
    rig.Open();
    QCOMPARE(rig.tickedRows(), 0);
    QVERIFY(!rig.box("chkSelCtgr1")->isChecked());
    QVERIFY(!rig.box("chkSelCtgr2")->isChecked());
    QCOMPARE(rig.list()->currentRow(), 0);

    QVERIFY(rig.window().close());
    // The saved file uses CR LF line ends, and Area holds one character per list row: 47 rows give
    // 47 zeros when nothing is ticked.
    QCOMPARE(rig.readFile(rig.path("qlm.ini")),
             "[Config]\r\nCategory1=0\r\nCategory2=0\r\nArea=" + std::string(47, '0') + "\r\n");
    // No shell call at all means closing while idle shows no question, message or dialog.
    QCOMPARE(rig.shell.calls().size(), size_t{0});
  }

  void loadedOnlyOnceTheWindowIsShown() {
    WindowRig rig;
    rig.writeSettings("[Config]\nCategory1=1\n");
    // The window is built directly rather than through rig.Open, so the test decides when posted
    // events are handled and can see the exact moment the file is read.
    TFrmMain window({rig.shell, rig.site, rig.pause, rig.taskbar}, {rig.places, true});
    auto* box = window.findChild<QCheckBox*>(QStringLiteral("chkSelCtgr1"));
    // Handling posted events before show() proves that building the window alone does not read the
    // file.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!box->isChecked());
    window.show();
    QVERIFY(!box->isChecked());  // posted by the show, not yet handled
    QCoreApplication::sendPostedEvents();
    QVERIFY(box->isChecked());
  }

  // Each Area character stands for one row, and only '1' ticks a row. The current row is the first
  // ticked row, or 0 when none is ticked. For example, "2x 1" has '1' only at index 3, so row 3 is
  // ticked and current. With 46 zeros then a '1', row 46 is ticked.
  void areaValue_data() {
    QTest::addColumn<QByteArray>("area");
    QTest::addColumn<QList<int>>("tickedRows");
    QTest::addColumn<int>("currentRow");
    QTest::newRow("101") << QByteArray("101") << QList<int>{0, 2} << 0;
    QTest::newRow("001") << QByteArray("001") << QList<int>{2} << 2;
    QTest::newRow("other characters") << QByteArray("2x 1") << QList<int>{3} << 3;
    QTest::newRow("empty") << QByteArray("") << QList<int>{} << 0;
    QTest::newRow("last row") << QByteArray(46, '0') + "1" << QList<int>{46} << 46;
  }

  void areaValue() {
    QFETCH(QByteArray, area);
    QFETCH(QList<int>, tickedRows);
    QFETCH(int, currentRow);
    WindowRig rig;
    rig.writeSettings("[Config]\nArea=" + area.toStdString() + "\n");
    rig.Open();
    // All 47 rows are checked, not just the expected ones, so a stray tick on any other row fails
    // the case.
    for (int row = 0; row < 47; ++row) QCOMPARE(rig.rowTicked(row), tickedRows.contains(row));
    QCOMPARE(rig.list()->currentRow(), currentRow);
    // None of these values ticks all 47 rows, so the select-all box stays clear.
    QVERIFY(!rig.box("chkArea")->isChecked());
  }

  void allPrefectures_tickSelectAllAndFocusTheList() {
    // The second value is 51 characters long; both values tick every row, so characters past the
    // 47th have no effect on the outcome.
    for (const std::string& area : {std::string(47, '1'), std::string(47, '1') + "0000"}) {
      WindowRig rig;
      rig.writeSettings("[Config]\nArea=" + area + "\n");
      rig.Open();
      QCOMPARE(rig.tickedRows(), 47);
      QVERIFY(rig.box("chkArea")->isChecked());
      // When every row is ticked, focus goes to the list and its current row is the first one.
      QCOMPARE(rig.window().focusWidget(), rig.list());
      QCOMPARE(rig.list()->currentRow(), 0);
    }
  }

  // A value counts as ticked only when all of it reads as a nonzero number, in decimal or with a
  // 0x/0X hex prefix. So "-1" and "0xFFFFFFFF" tick, while "1a", a bare "0x" and the empty string
  // do not. "4294967296" is 2^32, one past the 32-bit range, and does not tick.
  void categoryValue_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("2") << QByteArray("2") << true;
    QTest::newRow("-1") << QByteArray("-1") << true;
    QTest::newRow("0x1") << QByteArray("0x1") << true;
    QTest::newRow("0X0") << QByteArray("0X0") << false;
    QTest::newRow("0xFFFFFFFF") << QByteArray("0xFFFFFFFF") << true;
    QTest::newRow("abc") << QByteArray("abc") << false;
    QTest::newRow("1a") << QByteArray("1a") << false;
    QTest::newRow("0x") << QByteArray("0x") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("past 32 bits") << QByteArray("4294967296") << false;
  }

  void categoryValue() {
    QFETCH(QByteArray, value);
    QFETCH(bool, ticked);
    // Checked on ProfileFlagTicked alone, without a window, so each row of data costs no window
    // setup.
    QCOMPARE(ProfileFlagTicked(value.toStdString()), ticked);
  }

  void categories_tickTheirBoxesAndSelectAll() {
    struct Case {
      const char* settings;
      bool first, second, all;
    };
    // In these three cases the select-all box is ticked only when both category boxes are ticked.
    // Unparsable "abc" counts as clear, and hex "0x1" counts as ticked.
    for (const Case& c : {Case{"Category1=abc\nCategory2=0x1\n", false, true, false},
                          Case{"Category1=2\n", true, false, false},
                          Case{"Category1=1\nCategory2=1\n", true, true, true}}) {
      WindowRig rig;
      rig.writeSettings(std::string("[config]\n") + c.settings);  // section names ignore case
      rig.Open();
      QCOMPARE(rig.box("chkSelCtgr1")->isChecked(), c.first);
      QCOMPARE(rig.box("chkSelCtgr2")->isChecked(), c.second);
      QCOMPARE(rig.box("chkCtgrAll")->isChecked(), c.all);
    }
  }

  // Closing rewrites only its own keys in the Config section. The leading comment line, the Site
  // section and the unknown Extra key must all survive.
  void closing_keepsOtherSectionsAndKeys() {
    WindowRig rig;
    rig.writeSettings(
        "; my notes\r\n[Site]\r\nBaseUrl=https://mirror.example\r\n[Config]\r\nCategory1=0\r\n"
        "Extra=kept\r\n");
    rig.Open();
    rig.box("chkSelCtgr1")->click();
    // Ticking row 12 alone makes Area 12 zeros, a '1', then 34 zeros: 47 characters in all.
    rig.toggleRow(12);
    QVERIFY(rig.window().close());
    const std::string text = rig.readFile(rig.path("qlm.ini"));
    // Compared as raw text rather than through Setting, so the comment line and the CR LF line
    // ends before the Config section are shown to be kept byte for byte.
    QVERIFY(text.starts_with("; my notes\r\n[Site]\r\nBaseUrl=https://mirror.example\r\n"));
    QCOMPARE(Setting(rig, "Config", "Category1"), "1");
    QCOMPARE(Setting(rig, "Config", "Extra"), "kept");
    QCOMPARE(Setting(rig, "Config", "Area"), std::string(12, '0') + "1" + std::string(34, '0'));
  }

  // The boxes for every page and for new shops only come back as they were closed. A file that
  // never had one ticked keeps its lines as they were.
  void optionBox_savedOnceTickedAndRestored_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("otherKey");  // the other box's key, never written here
    // Each row is named by the box's caption, and pairs the box's object name with its settings
    // key.
    QTest::newRow("全ページ取得") << "chkAllPages"
                                  << "AllPages"
                                  << "NewOnly";
    QTest::newRow("新しい店舗のみ") << "chkNewOnly"
                                    << "NewOnly"
                                    << "AllPages";
  }

  // A first close with the box never ticked must not write its key. After that, each pass toggles
  // the box, closes, checks the written value and reopens to see it restored.
  void optionBox_savedOnceTickedAndRestored() {
    QFETCH(QString, box);
    QFETCH(QString, key);
    QFETCH(QString, otherKey);
    const std::string boxName = box.toStdString();
    const std::string keyName = key.toStdString();
    WindowRig rig;
    rig.writeSettings("[Config]\r\nCategory1=1\r\n");
    rig.Open();
    QVERIFY(!rig.box(boxName.c_str())->isChecked());
    QVERIFY(rig.window().close());
    QCOMPARE(Setting(rig, "Config", keyName.c_str()), "<missing>");

    // The order matters because click() toggles: the first pass ticks the clear box and expects
    // "1", and the second clears it and expects "0".
    for (const bool ticked : {true, false}) {
      rig.Open();
      rig.box(boxName.c_str())->click();
      QCOMPARE(rig.box(boxName.c_str())->isChecked(), ticked);
      QVERIFY(rig.window().close());
      QCOMPARE(Setting(rig, "Config", keyName.c_str()), ticked ? "1" : "0");
      rig.Open();
      QCOMPARE(rig.box(boxName.c_str())->isChecked(), ticked);
      QVERIFY(rig.window().close());
    }
    // After all the round trips, Category1 is still as it was written, and the other box's key was
    // never added.
    QCOMPARE(Setting(rig, "Config", "Category1"), "1");
    QCOMPARE(Setting(rig, "Config", otherKey.toStdString().c_str()), "<missing>");
  }

  void clearing_isNotSavedUntilClose() {
    WindowRig rig;
    rig.writeSettings("[Config]\nCategory1=1\nArea=1\n");
    rig.Open();
    // Answers Yes to the confirmation that btnClear asks before it clears the conditions.
    rig.shell.QueueAnswer(MessageAnswer::Yes);
    rig.button("btnClear")->click();
    // Right after clearing, the file still holds the old value, so clearing does not write to disk
    // by itself.
    QCOMPARE(Setting(rig, "Config", "Category1"), "1");
    QVERIFY(rig.window().close());
    QCOMPARE(Setting(rig, "Config", "Category1"), "0");
    QCOMPARE(Setting(rig, "Config", "Area"), std::string(47, '0'));
  }

  // A settings file that cannot be written is reported, and the window closes all the same.
  void unwritableFile_isReportedAndTheWindowCloses() {
    WindowRig rig;
    // A folder at the settings path makes writing the file fail.
    QVERIFY(QDir().mkpath(rig.path("qlm.ini")));  // a folder where the file should be
    rig.Open();
    QVERIFY(rig.window().close());
    // Exactly one message is expected, offering OK only, and it names the unwritable path.
    const std::vector<MessageRequest> shown = rig.shell.messages();
    QCOMPARE(shown.size(), size_t{1});
    QCOMPARE(shown[0].text, rig.path("qlm.ini") + QStringLiteral(" に書き込めません"));
    QCOMPARE(shown[0].buttons, MessageButtons::Ok);
    // The window is hidden even though saving failed, so a failed save does not keep the window
    // open.
    QVERIFY(!rig.window().isVisible());
  }

  // An installed copy: the user's own file in their configuration folder, created at the first
  // close from the default beside the program, which stays as it was.
  void perUser_defaultBesideTheProgramUntilTheUserHasTheirOwn() {
    WindowRig rig;
    QVERIFY(QDir().mkpath(rig.path(QStringLiteral("usr/bin"))));
    // The program's folder is marked not writable, so the user's own file goes under configHome in
    // a "quelmo" folder, while the default file stays beside the program.
    rig.places = DecideFilePlaces({.exeDir = rig.appDir() + "usr/bin/",
                                   .exeDirWritable = false,
                                   .configHome = rig.appDir() + "config/"});
    QCOMPARE(rig.places.settingsPath, rig.appDir() + "config/quelmo/qlm.ini");
    // In the default, "Area=01" ticks row 1 only.
    const std::string defaults = "[Site]\r\nBaseUrl=http://127.0.0.1:1\r\n[Config]\r\nArea=01\r\n";
    { std::ofstream(rig.places.defaultSettingsPath, std::ios::binary) << defaults; }
    rig.Open();
    QVERIFY(rig.rowTicked(1));
    // Toggling row 2 on top of the default gives "011" followed by 44 zeros, 47 characters, in the
    // user's file.
    rig.toggleRow(2);
    QVERIFY(rig.window().close());
    QCOMPARE(rig.shell.calls().size(), size_t{0});
    // The default file beside the program is left byte for byte as it was written.
    QCOMPARE(rig.readFile(QString::fromStdString(rig.places.defaultSettingsPath)), defaults);
    const std::string own = rig.places.settingsPath;
    QCOMPARE(GetPrivateProfileString("Site", "BaseUrl", "", own), "http://127.0.0.1:1");
    QCOMPARE(GetPrivateProfileString("Config", "Area", "", own), "011" + std::string(44, '0'));
    // The configuration folder created for the user's file must not be readable by group or
    // others.
    QCOMPARE(QFileInfo(QString::fromStdString(rig.appDir() + "config/quelmo")).permissions() &
                 (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());

    // From now on the user's own file counts, whatever the default says.
    WindowRig again;
    again.places = rig.places;
    // The default now says "Area=1", which would tick row 0 alone. The second window still shows
    // rows 1 and 2, so only the user's file is read.
    std::ofstream(rig.places.defaultSettingsPath, std::ios::binary) << "[Config]\r\nArea=1\r\n";
    again.Open();
    QVERIFY(!again.rowTicked(0) && again.rowTicked(1) && again.rowTicked(2));
  }

  // Taskbar progress is tried from version 6.1 on. Major is compared before minor, so 10.0
  // qualifies even though its minor 0 is below 1.
  void taskbarNeedsVersion6Point1_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("tried");
    QTest::newRow("5.2") << 5 << 2 << false;
    QTest::newRow("6.0") << 6 << 0 << false;
    QTest::newRow("6.1") << 6 << 1 << true;
    QTest::newRow("6.2") << 6 << 2 << true;
    QTest::newRow("10.0") << 10 << 0 << true;
  }

  void taskbarNeedsVersion6Point1() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(bool, tried);
    // Each version is run with the taskbar available and not. Initialize is called once only when
    // the version qualifies, and the window counts as ready only when it was tried and the taskbar
    // is available.
    for (const bool available : {true, false}) {
      WindowRig rig;
      rig.taskbar.available = available;
      rig.Open(SupportsTaskbarProgress({major, minor}));  // as the program starts it
      QCOMPARE(rig.taskbar.initializeCalls, tried ? 1 : 0);
      QCOMPARE(rig.window().taskbarReady(), tried && available);
    }
  }
};

}  // namespace quelmo::test

QTEST_MAIN(quelmo::test::SettingsTest)
#include "settings_test.moc"
