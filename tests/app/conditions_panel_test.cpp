// The two select-all boxes follow their items and the items follow them, whether a tick is
// changed by the user or by code; clearing asks first.
#include <QTest>

#include "app/application_setup.h"
#include "tests/app/window_rig.h"

namespace quelmo::test {

class ConditionsPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InstallUiFontSubstitutes(); }
  void init() {
    rig_ = std::make_unique<WindowRig>();
    rig_->Open();
  }
  void cleanup() { rig_.reset(); }

  void categorySelectAll_ticksAndUnticksBoth() {
    rig_->box("chkCtgrAll")->click();
    QVERIFY(first()->isChecked());
    QVERIFY(second()->isChecked());
    rig_->box("chkCtgrAll")->click();
    QVERIFY(!first()->isChecked());
    QVERIFY(!second()->isChecked());
  }

  void untickingOneCategory_untiksSelectAllOnly() {
    rig_->box("chkCtgrAll")->click();
    second()->click();
    QVERIFY(!all()->isChecked());
    QVERIFY(first()->isChecked());  // the detached select-all box did not untick it
  }

  void tickingBothCategories_ticksSelectAll() {
    first()->click();
    QVERIFY(!all()->isChecked());
    second()->click();
    QVERIFY(all()->isChecked());
  }

  // A tick changed by code runs the box's reaction exactly as a click does.
  void tickSetByCode_runsTheReaction() {
    all()->setChecked(true);
    QVERIFY(first()->isChecked() && second()->isChecked());
    second()->setChecked(false);
    QVERIFY(!all()->isChecked());
    QVERIFY(first()->isChecked());
    first()->setChecked(true);  // no change: no reaction
    QVERIFY(!all()->isChecked());
  }

  void prefectureSelectAll_ticksEveryRowAndFocusesTheList() {
    rig_->box("chkCtgrAll")->setFocus();
    area()->click();
    QCOMPARE(rig_->tickedRows(), 47);
    QCOMPARE(rig_->window().focusWidget(), rig_->list());
    area()->click();
    QCOMPARE(rig_->tickedRows(), 0);
  }

  void untickingOneRow_untiksSelectAllAndKeepsTheOthers() {
    area()->click();
    rig_->toggleRow(5);
    QVERIFY(!area()->isChecked());
    QCOMPARE(rig_->tickedRows(), 46);
    QVERIFY(!rig_->rowTicked(5));
  }

  void tickingTheLastRow_ticksSelectAll() {
    for (int row = 0; row < 46; ++row) {
      rig_->toggleRow(row);
      QVERIFY(!area()->isChecked());
    }
    rig_->toggleRow(46);
    QVERIFY(area()->isChecked());
    QCOMPARE(rig_->tickedRows(), 47);
  }

  void clearAnsweredNo_changesNothing() {
    all()->click();
    area()->click();
    rig_->list()->setCurrentRow(9);
    rig_->shell.QueueAnswer(MessageAnswer::No);
    rig_->button("btnClear")->click();
    QVERIFY(all()->isChecked() && first()->isChecked() && second()->isChecked());
    QCOMPARE(rig_->tickedRows(), 47);
    QCOMPARE(rig_->list()->currentRow(), 9);
    QCOMPARE(rig_->shell.messages(),
             std::vector<MessageRequest>(
                 {{QStringLiteral("設定した条件を初期化します。\nよろしいですか？"),
                   QStringLiteral("変更確認"), MessageButtons::YesNo, MessageIcon::Question,
                   MessageAnswer::Yes}}));
  }

  void clearAnsweredYes_untiksEverything() {
    first()->click();
    area()->click();
    rig_->toggleRow(3);
    rig_->list()->setCurrentRow(9);
    rig_->shell.QueueAnswer(MessageAnswer::Yes);
    rig_->button("btnClear")->click();
    QVERIFY(!all()->isChecked() && !first()->isChecked() && !second()->isChecked());
    QVERIFY(!area()->isChecked());
    QCOMPARE(rig_->tickedRows(), 0);
    QCOMPARE(rig_->list()->currentRow(), 0);
  }

 private:
  QCheckBox* all() { return rig_->box("chkCtgrAll"); }
  QCheckBox* first() { return rig_->box("chkSelCtgr1"); }
  QCheckBox* second() { return rig_->box("chkSelCtgr2"); }
  QCheckBox* area() { return rig_->box("chkArea"); }

  std::unique_ptr<WindowRig> rig_;
};

}  // namespace quelmo::test

QTEST_MAIN(quelmo::test::ConditionsPanelTest)
#include "conditions_panel_test.moc"
