// A press and release of the left button at a point of a widget, sent as a
// pointer's click would arrive: for controls pressed by assistive tools or
// the keyboard that only know the pointer. The click stays with the widget:
// the widgets around it never take it up. UI thread.
#pragma once

#include <QPointF>

class QWidget;

namespace orvo {

// `point` is in `widget`'s own coordinates; nothing more is sent once the
// press has deleted the widget.
void clickAt(QWidget* widget, QPointF point);

}  // namespace orvo
