// The window's side of the settings file: the conditions panel shown from, and saved as, a
// SearchSettings value.
#include <QFile>

#include "app/frm_main.h"
#include "app/search_settings.h"
#include "ui_frm_main.h"

namespace quelmo {

// Reads from the user's file or the default one, sized to the list's rows; with no file nothing
// changes except that the first row is selected.
void TFrmMain::LoadSettings() {
  const int rows = ui_->lstArea->count();
  const std::string path = SettingsReadPath(setup_.places);
  const std::optional<SearchSettings> saved = LoadSearchSettings(path, rows);
  if (!saved) {
    ui_->lstArea->setCurrentRow(0);
    return;
  }
  site_ = saved->site;
  // The path is kept in the form Qt uses for file names, converted from the local file-name
  // encoding.
  settingsReadPath_ = QFile::decodeName(path.c_str());
  // Changes by code: each runs the box's reaction, which keeps chkCtgrAll in step.
  ui_->chkSelCtgr1->setChecked(saved->category1);
  ui_->chkSelCtgr2->setChecked(saved->category2);
  // When both categories come back ticked, the all-categories box is ticked as well.
  if (ui_->chkSelCtgr1->isChecked() && ui_->chkSelCtgr2->isChecked())
    ui_->chkCtgrAll->setChecked(true);
  ui_->chkAllPages->setChecked(saved->allPages);
  ui_->chkNewOnly->setChecked(saved->newOnly);

  int ticked = 0;
  int firstTicked = -1;
  for (int row = 0; row < rows; ++row) {
    // saved->rows holds exactly rows entries, since LoadSearchSettings sized it from the same
    // count, so this index stays in range.
    if (!saved->rows[static_cast<size_t>(row)]) continue;
    SetRowTick(row, true);
    ++ticked;
    if (firstTicked < 0) firstTicked = row;
  }
  // The first ticked row becomes current, for example row 3 when rows 3 and 7 are ticked; with no
  // ticks it is row 0, and when every row is ticked the area box is ticked and row 0 is selected.
  int current = firstTicked < 0 ? 0 : firstTicked;
  if (ticked == rows) {
    ui_->chkArea->setChecked(true);
    current = 0;
  }
  ui_->lstArea->setCurrentRow(current);
}

void TFrmMain::SaveSettings() {
  SearchSettings settings;
  settings.category1 = ui_->chkSelCtgr1->isChecked();
  settings.category2 = ui_->chkSelCtgr2->isChecked();
  settings.allPages = ui_->chkAllPages->isChecked();
  settings.newOnly = ui_->chkNewOnly->isChecked();
  // One tick per list row, in list order, which becomes the Area string.
  for (int row = 0; row < ui_->lstArea->count(); ++row) settings.rows.push_back(RowTicked(row));
  if (const std::optional<SettingsWriteFailure> failure =
          SaveSearchSettings(settings, setup_.places)) {
    // Keys before the failing one may already be written; the user is shown only the path that
    // could not be written.
    ShowFault(QStringLiteral("%1 に書き込めません").arg(QFile::decodeName(failure->path.c_str())));
  }
}

}  // namespace quelmo
