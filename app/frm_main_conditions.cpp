// The conditions panel: the category boxes with their select-all box, the prefecture list with
// its select-all box, and the clear button.
#include <QCheckBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include "app/frm_main.h"
#include "harvest/catalog.h"
#include "ui_frm_main.h"

namespace quelmo {
namespace {

class FixedRowHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), 16};
  }
};

}  // namespace

void TFrmMain::SetUpConditionsPanel() {
  ui_->lstArea->setAttribute(Qt::WA_InputMethodEnabled, false);
  ui_->lstArea->setItemDelegate(new FixedRowHeightDelegate(ui_->lstArea));
  for (std::string_view name : kPrefectureNames) {
    auto* item = new QListWidgetItem(QString::fromUtf8(name.data(), name.size()), ui_->lstArea);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }

  // A tick changed by code runs the box's reaction as a click would (toggled); a reaction is
  // detached for one change by blocking the box's signals.
  connect(ui_->chkCtgrAll, &QCheckBox::toggled, this,
          [this] { React([this] { chkCtgrAllClick(); }); });
  connect(ui_->chkSelCtgr1, &QCheckBox::toggled, this,
          [this] { React([this] { chkSelCtgrClick(); }); });
  connect(ui_->chkSelCtgr2, &QCheckBox::toggled, this,
          [this] { React([this] { chkSelCtgrClick(); }); });
  connect(ui_->chkArea, &QCheckBox::toggled, this, [this] { React([this] { chkAreaClick(); }); });
  // Rows ticked by code block the list's signals, so this sees only the user's toggles.
  connect(ui_->lstArea, &QListWidget::itemChanged, this,
          [this] { React([this] { lstAreaClickCheck(); }); });
  connect(ui_->btnClear, &QPushButton::clicked, this,
          [this] { React([this] { btnClearClick(); }); });
}

QCheckBox* TFrmMain::CategoryBox(int number) const {
  return qobject_cast<QCheckBox*>(findChild<QObject*>(QStringLiteral("chkSelCtgr%1").arg(number)));
}

void TFrmMain::SetRowTick(int row, bool ticked) {
  const QSignalBlocker noReaction(ui_->lstArea);
  ui_->lstArea->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool TFrmMain::RowTicked(int row) const {
  return ui_->lstArea->item(row)->checkState() == Qt::Checked;
}

int TFrmMain::FirstUntickedRow() const {
  for (int row = 0; row < ui_->lstArea->count(); ++row) {
    if (!RowTicked(row)) return row;
  }
  return -1;
}

void TFrmMain::chkCtgrAllClick() {
  for (int number = 1; number <= 2; ++number) {
    QCheckBox* box = CategoryBox(number);
    if (box == nullptr) continue;
    const QSignalBlocker detached(box);
    box->setChecked(ui_->chkCtgrAll->isChecked());
  }
}

void TFrmMain::chkSelCtgrClick() {
  bool allTicked = true;
  for (int number = 1; number <= 2; ++number) {
    const QCheckBox* box = CategoryBox(number);
    if (box != nullptr && !box->isChecked()) {
      allTicked = false;
      break;
    }
  }
  if (allTicked != ui_->chkCtgrAll->isChecked()) {
    // Detached: its own reaction would untick the other category as well.
    const QSignalBlocker detached(ui_->chkCtgrAll);
    ui_->chkCtgrAll->setChecked(allTicked);
  }
}

void TFrmMain::chkAreaClick() {
  for (int row = 0; row < ui_->lstArea->count(); ++row) SetRowTick(row, ui_->chkArea->isChecked());
  if (ui_->lstArea->count() > 0) ui_->lstArea->setFocus();
}

void TFrmMain::lstAreaClickCheck() {
  const bool allTicked = FirstUntickedRow() < 0;
  if (allTicked != ui_->chkArea->isChecked()) {
    // Detached: its own reaction would set every row.
    const QSignalBlocker detached(ui_->chkArea);
    ui_->chkArea->setChecked(allTicked);
  }
}

void TFrmMain::btnClearClick() {
  const MessageAnswer answer = Ask(
      {QStringLiteral("設定した条件を初期化します。\nよろしいですか？"), QStringLiteral("変更確認"),
       MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::Yes});
  if (answer != MessageAnswer::Yes) return;
  ui_->chkCtgrAll->setChecked(false);
  ui_->chkSelCtgr1->setChecked(false);
  ui_->chkSelCtgr2->setChecked(false);
  ui_->chkArea->setChecked(false);
  for (int row = 0; row < ui_->lstArea->count(); ++row) SetRowTick(row, false);
  ui_->lstArea->setCurrentRow(0);
}

void TFrmMain::SetPanelEnabled(bool enabled) {
  for (QWidget* control : std::initializer_list<QWidget*>{
           ui_->chkCtgrAll, ui_->chkSelCtgr1, ui_->chkSelCtgr2, ui_->chkArea, ui_->lstArea,
           ui_->chkAllPages, ui_->chkNewOnly}) {
    control->setEnabled(enabled);
  }
}

}  // namespace quelmo
