// Draws a group box's frame line through the middle of its title row, as the desktop the window
// was designed on does, so that a check box raised in front of the line reads as the group's
// title. Fusion would otherwise start the frame below the title row.
#pragma once

#include <QProxyStyle>

namespace quelmo {

class TitleFrameStyle : public QProxyStyle {
 public:
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override;
};

}  // namespace quelmo
