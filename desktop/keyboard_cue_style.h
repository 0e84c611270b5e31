// Keyboard cues (the underlined access keys of captions such as "取得開始 (&R)") hidden until
// Alt is held on the window, as on the Windows desktop. Qt's Fusion style always shows them.
#pragma once

#include <QProxyStyle>

class QWidget;

namespace quelmo {

// Whether the top-level window currently shows its keyboard cues (initially not).
bool KeyboardCuesShown(const QWidget* window);
void SetKeyboardCuesShown(QWidget* window, bool shown);

// The application's style with access-key underlines drawn only in windows that show their
// keyboard cues.
class TKeyboardCueStyle : public QProxyStyle {
  Q_OBJECT
 public:
  using QProxyStyle::QProxyStyle;

  int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
};

}  // namespace quelmo
