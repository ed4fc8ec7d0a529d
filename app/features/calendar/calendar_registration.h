// Registers the calendar feature's pages with the main window at start-up:
// the scheduled orders page under the logical key "scheduled".
#pragma once

namespace orvo {

void registerCalendarPages();

}  // namespace orvo
