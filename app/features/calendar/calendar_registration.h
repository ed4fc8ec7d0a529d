// Registers the calendar feature's pages with the main window at start-up:
// the scheduled orders page under the logical key "scheduled", the calendar,
// and a task's details by route.
#pragma once

#include "app/utils/required.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace orvo {

class AppDatabase;
class CalendarHighlightRequest;

struct CalendarPorts {
    // The signed-in user's file, open by the time a page is made.
    Required<AppDatabase&()> database;
    // The order the till asked the calendar to show.
    Required<CalendarHighlightRequest&()> highlightRequest;
    // Blocking, asked on a worker: whether the signed-in user is the
    // business's main user (offered the groups of a new event).
    Required<bool()> isMainUser;
    // The id of the open cash session, none when none is open: a completed
    // scheduled order is a sale of that session.
    Required<std::optional<QString>()> openSessionId;
    // Reloads what depends on documents and stock once a scheduled order was
    // completed or cancelled (the till's stock).
    Required<QFuture<void>()> onOrdersChanged;
};

void registerCalendarPages(CalendarPorts ports);

}  // namespace orvo
