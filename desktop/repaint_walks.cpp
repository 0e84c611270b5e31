/*
 * Walks the widgets below a window and calls the caller's repaint on the ones chosen, never
 * entering separate windows. The helpers sort each widget into graphic or windowed, button or
 * static text, and hidden page, and both walks recurse through ForEachChildControl.
 */
#include "desktop/repaint_walks.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>

namespace quelmo {
namespace {

// A label counts only when it has a buddy; every other widget gives false.
bool IsStaticText(const QWidget* control) {
  const auto* label = qobject_cast<const QLabel*>(control);
  return label && label->buddy();
}

// Only a label without a buddy is graphic: a QLineEdit or a label with a buddy gives true, a bare
// QLabel false.
bool IsWindowedControl(const QWidget* control) {
  return !qobject_cast<const QLabel*>(control) || IsStaticText(control);
}

// Only push and tool buttons with an icon; a check or radio box with an icon still counts as a
// plain button.
bool IsBitmapButton(const QWidget* control) {
  const auto* button = qobject_cast<const QAbstractButton*>(control);
  return button && !button->icon().isNull() &&
         (qobject_cast<const QPushButton*>(control) || qobject_cast<const QToolButton*>(control));
}

// A page of a tab widget (its pages live in a stacked widget) that is not shown.
bool IsHiddenPage(const QWidget* control) {
  // A widget without a parent gives a null stack, so it is never a hidden page.
  const auto* stack = qobject_cast<const QStackedWidget*>(control->parentWidget());
  return stack && stack->currentWidget() != control;
}

template <typename Visit>
void ForEachChildControl(QWidget* control, Visit visit) {
  // children() also holds non-widget objects, which the cast drops; windows parented here are
  // skipped.
  for (QObject* child : control->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget && !widget->isWindow()) visit(widget);
  }
}

}  // namespace

void RepaintTree(QWidget* control, const RepaintFn& repaint) {
  // A graphic label ends the walk for itself and everything below it.
  if (!IsWindowedControl(control)) return;
  repaint(control);
  ForEachChildControl(control, [&](QWidget* child) { RepaintTree(child, repaint); });
}

void RepaintSelective(QWidget* control, const RepaintFn& repaint) {
  if (!IsWindowedControl(control) || IsBitmapButton(control)) return;
  // Buttons and static text are repainted and the walk goes no deeper below them.
  if (qobject_cast<const QAbstractButton*>(control) || IsStaticText(control)) {
    repaint(control);
    return;
  }
  // A hidden page and all of its children are passed over.
  if (IsHiddenPage(control)) return;
  ForEachChildControl(control, [&](QWidget* child) { RepaintSelective(child, repaint); });
}

}  // namespace quelmo
