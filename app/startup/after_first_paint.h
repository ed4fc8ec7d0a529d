// Work that must not hold up a window's first frame (the background services:
// connectivity's plug-ins, sync, the hosted backend) runs on the turn after the
// window is first painted, or after `fallbackMs` should no paint come (a
// window started hidden or minimised). UI thread.
#pragma once

#include <functional>

class QWidget;

namespace orvo {

void runAfterFirstPaint(QWidget* window, std::function<void()> work, int fallbackMs = 3000);

}  // namespace orvo
