#include "app/application_setup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>
#include <QVariant>
#include <QWidget>

#include "platform/instance_lock.h"

namespace quelmo {

QString FrontRequestSocketPath() {
  return QFile::decodeName(InstanceFilePath(kInstanceName, ".socket").c_str());
}

void InstallApplicationIdentity() {
  // The name matches quelmo.desktop, so docks can find the program's windows by it. No display
  // name: the platform would append it to every window's title, and each message box and the
  // save dialog must carry its own caption alone. The main window's title is the program's
  // title, which the task button shows.
  QCoreApplication::setApplicationName(QStringLiteral("quelmo"));
  QGuiApplication::setDesktopFileName(QStringLiteral("quelmo"));
}

void InstallUiFontSubstitutes() {
  QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                             {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
}

void ApplyDesignPixelSizes(QWidget& form) {
  QList<QWidget*> widgets = form.findChildren<QWidget*>();
  widgets.prepend(&form);  // parents first: a child without a size of its own inherits it
  for (QWidget* widget : widgets) {
    const QVariant size = widget->property("designPixelSize");
    if (!size.isValid()) continue;
    QFont font = widget->font();
    font.setPixelSize(size.toInt());
    widget->setFont(font);
  }
}

void InstallQtJapaneseTranslation(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (translator->load(QStringLiteral("qtbase_ja"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace quelmo
