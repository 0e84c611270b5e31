// The window's side of the settings file: the conditions panel shown from, and saved as, a
// SearchSettings value.
#include <QFile>

#include "app/frm_main.h"
#include "app/search_settings.h"

namespace quelmo {

void TFrmMain::LoadSettings() {
  const int rows = lstArea->count();
  const std::string path = SettingsReadPath(setup_.places);
  const std::optional<SearchSettings> saved = LoadSearchSettings(path, rows);
  if (!saved) {
    lstArea->setCurrentRow(0);
    return;
  }
  siteSetting_ = {path, saved->siteBaseUrl};
  // Changes by code: each runs the box's reaction, which keeps chkCtgrAll in step.
  chkSelCtgr1->setChecked(saved->category1);
  chkSelCtgr2->setChecked(saved->category2);
  if (chkSelCtgr1->isChecked() && chkSelCtgr2->isChecked()) chkCtgrAll->setChecked(true);
  chkAllPages->setChecked(saved->allPages);

  int ticked = 0;
  int firstTicked = -1;
  for (int row = 0; row < rows; ++row) {
    if (!saved->rows[static_cast<size_t>(row)]) continue;
    SetRowTick(row, true);
    ++ticked;
    if (firstTicked < 0) firstTicked = row;
  }
  int current = firstTicked < 0 ? 0 : firstTicked;
  if (ticked == rows) {
    chkArea->setChecked(true);
    current = 0;
  }
  lstArea->setCurrentRow(current);
}

void TFrmMain::SaveSettings() {
  SearchSettings settings{
      chkSelCtgr1->isChecked(), chkSelCtgr2->isChecked(), {}, chkAllPages->isChecked()};
  for (int row = 0; row < lstArea->count(); ++row) settings.rows.push_back(RowTicked(row));
  if (const std::optional<SettingsWriteFailure> failure =
          SaveSearchSettings(settings, setup_.places)) {
    ShowFault(QStringLiteral("%1 に書き込めません").arg(QFile::decodeName(failure->path.c_str())));
  }
}

}  // namespace quelmo
