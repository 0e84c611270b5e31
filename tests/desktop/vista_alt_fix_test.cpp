#include "desktop/vista_alt_fix.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace quelmo {
namespace {

// A small window in the shape of the main one: buttons with access keys, a plain label, a
// check box inside a group box.
struct TestWindow {
  TestWindow() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(action = new QPushButton(QStringLiteral("取得開始 (&R)")));
    layout->addWidget(status = new QLabel(QStringLiteral("status")));
    layout->addWidget(group = new QGroupBox);
    tick = new QCheckBox(QStringLiteral(" 接骨・鍼灸院"), group);
  }
  void Show() {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }

  QWidget window;
  QPushButton* action;
  QLabel* status;
  QGroupBox* group;
  QCheckBox* tick;
};

// Counts the UI-state events a window receives.
class UiStateCounter : public QObject {
 public:
  explicit UiStateCounter(QWidget* window) { window->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == UpdateUiStateEvent::EventType()) ++count;
    return false;
  }
};

bool Watches(const TVistaAltFix& fix, const QWidget* window) {
  return std::any_of(fix.FormObjs().begin(), fix.FormObjs().end(),
                     [window](const auto& record) { return record->WatchedForm == window; });
}

// True once the event loop has fired two zero-time timers in a row. The fix's idle pass is a
// zero-time timer too, so every pass armed before, and any pass that one armed, has run by then:
// what has not happened by now is not going to.
bool IdlePassesDone() {
  int turns = 0;
  QTimer turn;
  turn.setInterval(0);
  QObject::connect(&turn, &QTimer::timeout, [&] {
    if (++turns == 2) turn.stop();
  });
  turn.start();
  return QTest::qWaitFor([&] { return turns == 2; }, 5000);
}

int UnderlineHint(const QWidget* widget) {
  return widget->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, widget);
}

}  // namespace

class VistaAltFixTest : public QObject {
  Q_OBJECT
 private slots:
  void activeOnlyFromVersion6WithAStyle() {
    QVERIFY(!TVistaAltFix::VistaWithTheme({5, 1}));
    QVERIFY(TVistaAltFix::VistaWithTheme({6, 0}));
    QVERIFY(TVistaAltFix::VistaWithTheme({6, 2}));
    QVERIFY(TVistaAltFix::VistaWithTheme({10, 0}));
    QVERIFY(TVistaAltFix::VistaWithTheme());
  }

  void idleOnAnOlderSystem() {
    TestWindow w;
    QList<QWidget*> repainted;
    TVistaAltFix fix(&w.window, {5, 1});
    fix.SetRepaintFn([&](QWidget* widget) { repainted.append(widget); });
    UiStateCounter updates(&w.window);
    w.Show();
    QTest::keyPress(w.action, Qt::Key_Alt);
    QVERIFY(IdlePassesDone());
    QVERIFY(!fix.active());
    QVERIFY(fix.FormObjs().empty());
    QCOMPARE(updates.count, 0);
    QVERIFY(repainted.isEmpty());
  }

  void altShowsAndHidesTheUnderlines() {
    TestWindow w;
    TVistaAltFix fix(&w.window);
    w.Show();
    QCOMPARE(UnderlineHint(w.action), 0);
    const QImage hidden = w.action->grab().toImage();

    QTest::keyPress(w.action, Qt::Key_Alt);
    QCOMPARE(UnderlineHint(w.action), 1);
    QCOMPARE(UnderlineHint(w.tick), 1);
    QVERIFY2(w.action->grab().toImage() != hidden, "the underline of R is drawn");

    QTest::keyRelease(w.action, Qt::Key_Alt);
    QCOMPARE(UnderlineHint(w.action), 0);
    QCOMPARE(w.action->grab().toImage(), hidden);

    // Alt released in another window (Alt+R opens the save dialog): hidden when left.
    UiStateCounter updates(&w.window);
    QTest::keyPress(w.action, Qt::Key_Alt);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&w.window, &deactivate);
    QCOMPARE(UnderlineHint(w.action), 0);
    QCOMPARE(updates.count, 2);
  }

  void repaintsOncePerIdlePassHoweverManyUpdatesArrived() {
    TestWindow w;
    QList<QWidget*> repainted;
    TVistaAltFix fix(&w.window);
    fix.SetRepaintFn([&](QWidget* widget) { repainted.append(widget); });
    UiStateCounter updates(&w.window);
    w.Show();
    QTRY_VERIFY(Watches(fix, &w.window));

    QTest::keyPress(w.action, Qt::Key_Alt);
    QTest::keyRelease(w.action, Qt::Key_Alt);
    QTest::keyPress(w.tick, Qt::Key_Alt);
    QCOMPARE(updates.count, 3);
    QVERIFY2(repainted.isEmpty(), "the repaint waits for the idle moment");

    QTRY_VERIFY(!repainted.isEmpty());
    QVERIFY(IdlePassesDone());  // a second pass, which must not repaint, would have come
    const QList<QWidget*> whole_window{&w.window, w.action, w.group, w.tick};
    QCOMPARE(repainted, whole_window);  // the plain label is painted with its parent

    repainted.clear();
    QTest::keyRelease(w.tick, Qt::Key_Alt);
    QTRY_COMPARE(repainted, whole_window);

    // A pass without news for the window leaves it alone.
    QWidget other;
    other.show();
    QTRY_VERIFY(Watches(fix, &other));
    QCOMPARE(repainted, whole_window);
  }

  void selectiveRepaintWhenRepaintAllIsOff() {
    TestWindow w;
    QList<QWidget*> repainted;
    TVistaAltFix fix(&w.window);
    fix.RepaintAll = false;
    fix.SetRepaintFn([&](QWidget* widget) { repainted.append(widget); });
    w.Show();
    QTRY_VERIFY(Watches(fix, &w.window));
    QTest::keyPress(w.action, Qt::Key_Alt);
    QTRY_COMPARE(repainted, (QList<QWidget*>{w.action, w.tick}));
  }

  void realRepaintReachesTheButtons() {
    TestWindow w;
    TVistaAltFix fix(&w.window);
    w.Show();
    QTRY_VERIFY(Watches(fix, &w.window));
    QVERIFY(IdlePassesDone());
    int paints = 0;
    struct PaintCounter : QObject {
      int* paints;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++*paints;
        return false;
      }
    } counter;
    counter.paints = &paints;
    w.action->installEventFilter(&counter);
    QTest::keyPress(w.action, Qt::Key_Alt);
    QTRY_VERIFY(paints > 0);
  }

  void laterWindowIsWatchedFromTheNextPass() {
    TestWindow first;
    QList<QWidget*> repainted;
    TVistaAltFix fix(&first.window);
    fix.SetRepaintFn([&](QWidget* widget) { repainted.append(widget); });
    first.Show();
    QTRY_VERIFY(Watches(fix, &first.window));

    TestWindow later;
    QVERIFY(!Watches(fix, &later.window));
    later.Show();
    QTRY_VERIFY(Watches(fix, &later.window));

    QTest::keyPress(later.action, Qt::Key_Alt);
    QTRY_VERIFY(!repainted.isEmpty());
    QVERIFY(IdlePassesDone());
    QCOMPARE(repainted.first(), &later.window);
    QVERIFY(!repainted.contains(&first.window));
  }

  void destroyedWindowLosesItsRecord() {
    TestWindow first;
    TVistaAltFix fix(&first.window);
    first.Show();
    QTRY_VERIFY(Watches(fix, &first.window));
    const size_t before = fix.FormObjs().size();

    auto dialog = std::make_unique<TestWindow>();
    dialog->Show();
    QTRY_COMPARE(fix.FormObjs().size(), before + 1);
    dialog.reset();
    QTRY_COMPARE(fix.FormObjs().size(), before);
    QVERIFY(Watches(fix, &first.window));
  }

  void selectiveWalkSkipsWhatShowsNoAccessKey() {
    QWidget root;
    auto* push = new QPushButton(QStringLiteral("&Go"), &root);
    auto* bitmap_push = new QPushButton(&root);
    bitmap_push->setIcon(root.style()->standardIcon(QStyle::SP_DialogOkButton));
    auto* bitmap_tool = new QToolButton(&root);
    bitmap_tool->setIcon(root.style()->standardIcon(QStyle::SP_DialogOkButton));
    auto* text_tool = new QToolButton(&root);
    auto* radio = new QRadioButton(QStringLiteral("&A"), &root);
    auto* plain = new QLabel(QStringLiteral("text"), &root);
    auto* buddy_label = new QLabel(QStringLiteral("&Name"), &root);
    buddy_label->setBuddy(push);
    auto* group = new QGroupBox(&root);
    auto* in_group = new QCheckBox(QStringLiteral("&B"), group);
    auto* inside_button = new QWidget(push);
    auto* tabs = new QTabWidget(&root);
    auto* shown_page = new QWidget;
    auto* on_shown_page = new QCheckBox(QStringLiteral("&C"), shown_page);
    auto* hidden_page = new QWidget;
    auto* on_hidden_page = new QCheckBox(QStringLiteral("&D"), hidden_page);
    tabs->addTab(shown_page, QStringLiteral("1"));
    tabs->addTab(hidden_page, QStringLiteral("2"));
    auto* dialog = new QWidget(&root, Qt::Dialog);
    auto* on_dialog = new QPushButton(QStringLiteral("&E"), dialog);

    QList<QWidget*> selective;
    RepaintSelective(&root, [&](QWidget* widget) { selective.append(widget); });
    QList<QWidget*> tree;
    RepaintTree(&root, [&](QWidget* widget) { tree.append(widget); });

    const struct {
      const char* what;
      QWidget* control;
      bool by_selective;
      bool by_tree;
    } cases[] = {
        {"the window", &root, false, true},
        {"push button", push, true, true},
        {"push button with icon", bitmap_push, false, true},
        {"tool button with icon", bitmap_tool, false, true},
        {"tool button without icon", text_tool, true, true},
        {"radio button", radio, true, true},
        {"plain label", plain, false, false},
        {"label with buddy", buddy_label, true, true},
        {"group box", group, false, true},
        {"check box in group box", in_group, true, true},
        {"child of a button", inside_button, false, true},
        {"check box on the current tab", on_shown_page, true, true},
        {"check box on another tab", on_hidden_page, false, true},
        {"separate window", dialog, false, false},
        {"button on a separate window", on_dialog, false, false},
    };
    for (const auto& c : cases) {
      QVERIFY2(selective.count(c.control) == (c.by_selective ? 1 : 0), c.what);
      QVERIFY2(tree.count(c.control) == (c.by_tree ? 1 : 0), c.what);
    }
    QCOMPARE(tree.first(), &root);
    QVERIFY(tree.indexOf(group) < tree.indexOf(in_group));
  }
};

}  // namespace quelmo

QTEST_MAIN(quelmo::VistaAltFixTest)
#include "vista_alt_fix_test.moc"
