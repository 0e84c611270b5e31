// The two ways of repainting a window after its keyboard cues changed.
//
// Qt has no split between windowed and graphic controls; here a label without a buddy counts
// as graphic (plain text that shows no access key), every other widget as windowed. A label
// with a buddy shows its buddy's access key and stands for static text. Separate windows (a
// dialog parented to the window) are never part of a walk.
#pragma once

#include <functional>

class QWidget;

namespace quelmo {

using RepaintFn = std::function<void(QWidget*)>;

// Repaints control and every windowed control below it, parents before children.
void RepaintTree(QWidget* control, const RepaintFn& repaint);

// Repaints only what draws a caption with an access key: buttons (check and radio boxes
// included) and static text, without their children; push and tool buttons showing an icon
// are passed over, as are the pages of a tab or stacked widget other than the current one.
void RepaintSelective(QWidget* control, const RepaintFn& repaint);

}  // namespace quelmo
