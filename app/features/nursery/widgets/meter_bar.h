#pragma once

class QColor;
class QProgressBar;
class QWidget;

namespace orvo {

// A thin bar without text, named `objectName`: `value` of `maximum` filled in `fill` over `track`, its ends
// rounded by `radius` (square at 0).
QProgressBar* meterBar(QWidget* parent, const char* objectName, int height, int maximum, int value,
                       const QColor& track, const QColor& fill, int radius = 0);

}  // namespace orvo
