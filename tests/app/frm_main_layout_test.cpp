// The window as designed: every control in its place with its caption, tab order and first
// state, and the design font resolved to the Japanese face the system has.
#include <QFontInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QTest>

#include "app/application_setup.h"
#include "harvest/catalog.h"
#include "tests/app/window_rig.h"

namespace quelmo::test {

class FrmMainLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InstallUiFontSubstitutes();
    InstallQtJapaneseTranslation(*QCoreApplication::instance());
    // No icon theme to find "quelmo" in: the window has to bring its own.
    QIcon::setThemeSearchPaths({});
    QIcon::setFallbackSearchPaths({});
  }

  void init() {
    rig_ = std::make_unique<WindowRig>();
    rig_->Open();
  }
  void cleanup() { rig_.reset(); }

  void window() {
    TFrmMain& window = rig_->window();
    QCOMPARE(window.objectName(), QStringLiteral("FrmMain"));
    QCOMPARE(window.windowTitle(), QStringLiteral("QUELMO接骨・エステ情報取得ソフト"));
    QCOMPARE(window.size(), QSize(334, 252));
    QCOMPARE(window.minimumSize(), window.maximumSize());  // not resizable
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.pos(), QPoint(0, 0));
    QCOMPARE(window.font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(window.font().pixelSize(), 12);
    // No Debian package knows the design font: it must land on the metric-compatible face.
    QCOMPARE(QFontInfo(window.font()).family(), QStringLiteral("IPAPGothic"));
  }

  void windowIcon_builtIntoTheProgram() {
    const QIcon icon = rig_->window().windowIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(),
             (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    QVERIFY(!icon.pixmap(QSize(32, 32)).toImage().isNull());
  }

  void controls_data() {
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");

    const QString ideographicSpace(QChar(0x3000));
    QTest::newRow("chkCtgrAll") << "FrmMain" << QRect(20, 10, 126, 17) << " 美容サロン分類選択  "
                                << true;
    QTest::newRow("grp01") << "FrmMain" << QRect(8, 13, 177, 69) << ideographicSpace.repeated(17)
                           << true;
    QTest::newRow("chkSelCtgr1") << "grp01" << QRect(12, 20, 97, 17) << " 接骨・鍼灸院" << true;
    QTest::newRow("chkSelCtgr2") << "grp01" << QRect(12, 42, 157, 17) << " マッサージ・エステサロン"
                                 << true;
    QTest::newRow("chkArea") << "FrmMain" << QRect(197, 10, 108, 17) << " 都道府県選択 " << true;
    QTest::newRow("lstArea") << "FrmMain" << QRect(194, 33, 132, 186) << QString() << true;
    QTest::newRow("chkAllPages") << "FrmMain" << QRect(20, 87, 97, 17) << "全ページ取得" << true;
    QTest::newRow("chkNewOnly") << "FrmMain" << QRect(20, 109, 109, 17) << "新しい店舗のみ" << true;
    QTest::newRow("btnAction") << "FrmMain" << QRect(8, 131, 177, 28) << "取得開始 (&R)" << true;
    QTest::newRow("btnClear") << "FrmMain" << QRect(8, 161, 177, 28) << "クリア (&N)" << true;
    QTest::newRow("btnCancel") << "FrmMain" << QRect(8, 191, 177, 28) << "キャンセル (&C)" << false;
    QTest::newRow("lblStatus") << "FrmMain" << QRect(310, 223, 16, 12)
                               << ideographicSpace.repeated(2) << true;
    QTest::newRow("prgBar") << "FrmMain" << QRect(0, 236, 334, 16) << QString() << true;
  }

  void controls() {
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    auto* control =
        rig_->window().findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(control != nullptr);
    QCOMPARE(control->parentWidget()->objectName(), parentName);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(control->isEnabled(), enabled);
    QVERIFY(control->isVisible());
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
      QCOMPARE(box->text(), caption);
      QVERIFY(!box->isChecked());
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
      QCOMPARE(button->text(), caption);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
      QCOMPARE(group->title(), caption);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
      QCOMPARE(label->text(), caption);
      QVERIFY(label->alignment() & Qt::AlignRight);
    } else if (auto* bar = qobject_cast<QProgressBar*>(control)) {
      QCOMPARE(bar->value(), 0);
    }
  }

  // chkCtgrAll lies in front of the group's frame as its title.
  void selectAllBoxLiesOnTheGroupFrame() {
    QWidget* box = rig_->box("chkCtgrAll");
    QWidget* group = rig_->window().findChild<QWidget*>(QStringLiteral("grp01"));
    const QObjectList& siblings = rig_->window().children();
    QVERIFY(siblings.indexOf(box) > siblings.indexOf(group));  // later sibling: drawn on top
    QVERIFY(box->geometry().intersects(group->geometry()));
  }

  void prefectureList() {
    QListWidget* list = rig_->list();
    QCOMPARE(list->count(), 47);
    for (int row = 0; row < 47; ++row) {
      const std::string_view name = kPrefectureNames[row];
      QCOMPARE(list->item(row)->text(), QString::fromUtf8(name.data(), name.size()));
      QVERIFY(list->item(row)->flags() & Qt::ItemIsUserCheckable);
      QCOMPARE(list->item(row)->checkState(), Qt::Unchecked);
    }
    QCOMPARE(list->item(0)->text(), QStringLiteral("北海道"));
    QCOMPARE(list->item(46)->text(), QStringLiteral("沖縄県"));
    QCOMPARE(list->visualItemRect(list->item(0)).height(), 16);
    QCOMPARE(list->visualItemRect(list->item(1)).top(),
             list->visualItemRect(list->item(0)).top() + 16);
    QCOMPARE(list->font().pixelSize(), 13);
    QVERIFY(!list->testAttribute(Qt::WA_InputMethodEnabled));
  }

  // Qt's own buttons (message boxes, the save dialog) speak Japanese.
  void qtCaptionsInJapanese() {
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("はい(&Y)"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("いいえ(&N)"));
  }

  // The window's Alt-key fix: access keys are underlined only while Alt is held on it.
  void accessKeysUnderlinedWhileAltIsHeld() {
    QPushButton* start = rig_->button("btnAction");
    const auto underlined = [start] {
      return start->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, start) != 0;
    };
    QVERIFY(!underlined());
    QTest::keyPress(start, Qt::Key_Alt);
    QVERIFY(underlined());
    QTest::keyRelease(start, Qt::Key_Alt);
    QVERIFY(!underlined());
  }

  void tabOrder() {
    const QStringList expected = {"chkCtgrAll", "chkSelCtgr1", "chkSelCtgr2", "chkArea",
                                  "lstArea",    "chkAllPages", "chkNewOnly",  "btnAction",
                                  "btnClear",   "btnCancel"};
    QStringList chain;
    QWidget* first = rig_->box("chkCtgrAll");
    QWidget* widget = first;
    do {
      if (expected.contains(widget->objectName())) chain << widget->objectName();
      widget = widget->nextInFocusChain();
    } while (widget != first && chain.size() < expected.size());
    QCOMPARE(chain, expected);
  }

 private:
  std::unique_ptr<WindowRig> rig_;
};

}  // namespace quelmo::test

QTEST_MAIN(quelmo::test::FrmMainLayoutTest)
#include "frm_main_layout_test.moc"
