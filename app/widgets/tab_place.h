// Puts the Tab stops inside a container back where the container stands in
// the Tab chain. Widgets made anew join the chain at its end, so a row of
// buttons rebuilt after the page was built would be reached last; called
// after such a rebuild, it moves them, in the order they were made, right
// after the last stop before the container. UI thread.
#pragma once

#include <QList>

#include <functional>

class QWidget;

namespace orvo {

void keepTabPlace(QWidget* container);
// Puts `stops`, in their order, right before `next` in the Tab chain.
void placeTabStopsBefore(const QList<QWidget*>& stops, QWidget* next);
// The Tab stops inside `container`, in the order its layouts lay them out
// (mirrored with the layout in a right-to-left language).
[[nodiscard]] QList<QWidget*> tabStopsLaidOut(QWidget* container);
// Puts `stops`, in their order, first in the chain after `owner` (a frame
// that is no stop itself), before the rest of what it holds.
void placeTabStopsFirst(QWidget* owner, const QList<QWidget*>& stops);
// Runs `rebuild`, which makes `container`'s stops anew (a row of choices
// redrawn after one was chosen); the keys that were on one of them go to
// the new stop in the same place, with the ring if it showed.
void keepFocusAcross(QWidget* container, const std::function<void()>& rebuild);

}  // namespace orvo
