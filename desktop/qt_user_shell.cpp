#include "desktop/qt_user_shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>
#include <algorithm>

namespace quelmo {
namespace {

QMessageBox::StandardButton ToStandardButton(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::Yes:
      return QMessageBox::Yes;
    case MessageAnswer::No:
      return QMessageBox::No;
    case MessageAnswer::Ok:
      break;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon ToIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::Critical:
      return QMessageBox::Critical;
    case MessageIcon::Information:
      break;
  }
  return QMessageBox::Information;
}

// Qt takes a filter's files only from the ASCII "(...)" at its end: a name such as
// "CSVファイル UTF-8（*.csv）" would list no file. Every name gets the patterns appended, and
// the dialog shows the names as they are.
QStringList SetNameFilters(QFileDialog& dialog, const QStringList& names, const QString& patterns) {
  QStringList qtFilters;
  for (const QString& name : names) qtFilters << QStringLiteral("%1 (%2)").arg(name, patterns);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(qtFilters);
  if (!qtFilters.isEmpty()) dialog.selectNameFilter(qtFilters.constFirst());
  return qtFilters;
}

}  // namespace

MessageAnswer QtUserShell::ShowMessage(QWidget* owner, const MessageRequest& request) {
  QMessageBox box(owner);
  // In this order: QMessageBox::setWindowModality resets the window flags.
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.setWindowTitle(request.caption);
  box.setIcon(ToIcon(request.icon));
  // A CR before a line feed would show as a stray glyph in a Qt label.
  QString text = request.text;
  box.setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  box.setTextFormat(Qt::PlainText);
  // Qt adds the button that shows them (「詳細を表示...」 in Japanese) only for details.
  if (!request.details.isEmpty()) box.setDetailedText(request.details);
  box.setStandardButtons(request.buttons == MessageButtons::YesNo
                             ? QMessageBox::Yes | QMessageBox::No
                             : QMessageBox::StandardButtons(QMessageBox::Ok));
  box.setDefaultButton(ToStandardButton(request.defaultButton));
  switch (box.exec()) {
    case QMessageBox::Yes:
      return MessageAnswer::Yes;
    case QMessageBox::No:
      return MessageAnswer::No;
    default:
      // Escape or the title bar's close button: a question then counts as No.
      return request.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
  }
}

std::optional<SaveFileChoice> QtUserShell::AskSaveFileName(QWidget* owner,
                                                           const SaveFileRequest& request) {
  QFileDialog dialog(owner, request.title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  const QStringList qtFilters = SetNameFilters(dialog, request.filters, request.patterns);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog.selectFile(request.proposedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // The name as shown; a desktop's own dialog may give it with its patterns.
  const QString selected = dialog.selectedNameFilter();
  const qsizetype filter = std::max(request.filters.indexOf(selected), qtFilters.indexOf(selected));
  return SaveFileChoice{dialog.selectedFiles().constFirst(),
                        filter < 0 ? 0 : static_cast<int>(filter)};
}

std::optional<QString> QtUserShell::AskOpenFileName(QWidget* owner,
                                                    const OpenFileRequest& request) {
  QFileDialog dialog(owner, request.title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  SetNameFilters(dialog, request.filters, request.patterns);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

void QtUserShell::Beep() { QApplication::beep(); }

void QtUserShell::Flash(QWidget* window) { QApplication::alert(window, 0); }

bool QtUserShell::OpenFile(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtUserShell::CloseOpenDialogs() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(window);
    // close(), not reject(): a message box then reports its Escape button, as for the key.
    if (dialog != nullptr && dialog->isVisible()) dialog->close();
  }
}

}  // namespace quelmo
