/*
 * Overrides how group boxes are painted. The frame is drawn by this code, and the rest of the box,
 * such as the title and check box, is handed to the base style with the frame sub-control cleared,
 * so the frame is not drawn twice.
 */
#include "app/title_frame_style.h"

#include <QPainter>
#include <QStyleOptionGroupBox>

namespace quelmo {

void TitleFrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
  const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  // Other controls, and group boxes painted without their frame, go to the base style unchanged.
  if (control != CC_GroupBox || !group || !(group->subControls & SC_GroupBoxFrame)) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // A plain line, as the designed window has; Fusion's own frame always starts below the title.
  const QRect title = subControlRect(control, option, SC_GroupBoxLabel, widget);
  // The top edge moves down to the title label's vertical centre, and the right and bottom edges
  // come in one pixel so the one-pixel rectangle stays inside the box.
  const QRect frame = group->rect.adjusted(0, title.center().y(), -1, -1);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(group->palette.color(QPalette::Mid));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(frame);
  painter->restore();

  // This copy has no frame flag, so the base style paints only the title and the check box over
  // the line.
  QStyleOptionGroupBox rest(*group);
  rest.subControls &= ~SC_GroupBoxFrame;
  QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}

}  // namespace quelmo
