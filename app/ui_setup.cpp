/*
 * Sets up two Qt options for the Japanese interface for the whole process: a font fallback and
 * Qt's own Japanese translations.
 */
#include "app/ui_setup.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

namespace quelmo {

void InstallUiFontSubstitutes() {
  // Widgets that ask for this font family get IPAPGothic, or else IPAGothic.
  QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                             {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
}

void InstallQtJapaneseTranslation(QCoreApplication& app) {
  // The application owns the translator once it is installed; when no qtbase_ja file is found, it
  // is deleted and Qt keeps its untranslated texts.
  auto* translator = new QTranslator(&app);
  if (translator->load(QStringLiteral("qtbase_ja"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace quelmo
