// Pictures of the window as a person sees it: build/screenshots/main.png (idle) and
// build/screenshots/running.png (during a run).
#include <QDir>
#include <QTest>

#include "app/application_setup.h"
#include "tests/app/window_rig.h"

namespace quelmo::test {

class WindowScreenshotTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InstallUiFontSubstitutes();
    QVERIFY(QDir().mkpath(QStringLiteral(QUELMO_SCREENSHOT_DIR)));
  }

  void idleWindow() {
    WindowRig rig;
    rig.writeSettings("[Config]\nCategory1=1\nCategory2=0\nArea=1000001\n");
    rig.Open();
    Save(rig.window(), "main.png");
  }

  void runningWindow() {
    WindowRig rig;
    ServeTwoShopListing(rig.site, 1, 13, 101);
    ServeTwoShopListing(rig.site, 1, 27, 201);
    rig.Open();
    rig.box("chkSelCtgr1")->click();
    rig.toggleRow(12);
    rig.toggleRow(26);
    rig.list()->setCurrentRow(12);  // where the user clicked last: 東京都 in view
    QVERIFY(rig.startHeldAt(ShopUrl(102)));
    Save(rig.window(), "running.png");
    rig.site.Release();
    QVERIFY(rig.waitUntilIdle());
  }

 private:
  static void Save(QWidget& window, const char* name) {
    const QString path = QStringLiteral(QUELMO_SCREENSHOT_DIR "/") + QString::fromLatin1(name);
    QVERIFY2(window.grab().save(path), qPrintable(path));
  }
};

}  // namespace quelmo::test

QTEST_MAIN(quelmo::test::WindowScreenshotTest)
#include "window_screenshot_test.moc"
