// What the application sets up before its window is built.
#pragma once

#include <QString>

class QCoreApplication;
class QWidget;

namespace quelmo {

inline constexpr char kApplicationTitle[] = "QUELMO接骨・エステ情報取得ソフト";
// Names the single-instance lock and, beside it, the socket a second start asks through.
inline constexpr char kInstanceName[] = "QuelmoBeauty_Search";

// The socket beside the lock where the running copy listens for a second start's request.
QString FrontRequestSocketPath();

// The names the desktop knows the program by (its title is the main window's).
void InstallApplicationIdentity();

// The window is designed in "ＭＳ Ｐゴシック", which no Debian package provides or aliases:
// map it to IPAPGothic, the metric-compatible proportional face.
void InstallUiFontSubstitutes();

// Designer keeps font sizes in points, the window's design has them in pixels: a form carries a
// widget's pixel size as its property designPixelSize, which this gives the widget's font.
void ApplyDesignPixelSizes(QWidget& form);

// Japanese captions on Qt's own buttons and dialogs (はい, いいえ, キャンセル...).
void InstallQtJapaneseTranslation(QCoreApplication& app);

}  // namespace quelmo
