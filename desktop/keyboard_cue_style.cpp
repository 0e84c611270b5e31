/*
 * Keeps each window's cue state as a dynamic Qt property on that window, and the style reads it
 * from the window of the widget being drawn.
 */
#include "desktop/keyboard_cue_style.h"

#include <QVariant>
#include <QWidget>

namespace quelmo {
namespace {

constexpr char kCuesShownProperty[] = "quelmoKeyboardCuesShown";

}  // namespace

bool KeyboardCuesShown(const QWidget* window) {
  return window && window->property(kCuesShownProperty).toBool();
}

void SetKeyboardCuesShown(QWidget* window, bool shown) {
  window->setProperty(kCuesShownProperty, shown);
}

int TKeyboardCueStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                 QStyleHintReturn* returnData) const {
  const int base = QProxyStyle::styleHint(hint, option, widget, returnData);
  // Only the underline hint is changed, and only when the base style would draw underlines;
  // otherwise its answer stands.
  if (hint != SH_UnderlineShortcut || !base) return base;
  return widget && KeyboardCuesShown(widget->window()) ? 1 : 0;
}

}  // namespace quelmo
