// Registers the calendar feature's pages with the main window at start-up:
// the scheduled orders page under the logical key "scheduled", the calendar,
// and a task's details by route.
#pragma once

#include <QFuture>

#include <functional>

namespace orvo {

struct CalendarPorts {
    // Reloads what depends on documents and stock once a scheduled order was
    // completed or cancelled (the till's stock).
    std::function<QFuture<void>()> onOrdersChanged;
};

void registerCalendarPages(CalendarPorts ports);

}  // namespace orvo
