/*
 * Decides whether a file name ends in ".csv", appends the extension when it does not, and derives
 * from the output path the file for rows of shops that left.
 */
#include "app/csv_file_name.h"

#include <QFileInfo>
#include <QLocale>

namespace quelmo {

bool HasCsvExtension(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  // Only the last dot counts: "a.csv.txt" yields ".txt", so it gets ".csv" appended.
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return false;
  const QLocale locale;
  return QString::localeAwareCompare(locale.toUpper(name.mid(dot)), u".CSV") == 0;
}

QString WithCsvExtension(const QString& path) {
  return HasCsvExtension(path) ? path : path + QStringLiteral(".csv");
}

QString GoneFileName(const QString& csvPath) {
  // Drops the last four characters (the extension, in any case), so "list.CSV" becomes
  // "list_掲載終了.csv".
  return csvPath.chopped(QStringLiteral(".csv").size()) + QStringLiteral("_掲載終了.csv");
}

}  // namespace quelmo
