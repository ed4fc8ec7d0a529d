// The point-of-sale module's start-up: registers the till as the main
// window's logical page "pos", made with the ports the composition binds.
// Called once at start-up, UI thread.
#pragma once

#include "app/features/pos/widgets/till_page_ports.h"
#include "app/utils/required.h"

namespace orvo {

class AppDatabase;
class CalendarHighlightRequest;
class TillPage;

// What the till's page is made with: the signed-in user's file, asked when
// the page is first shown, the main window's calendar highlight (what "Show
// in Calendar" after scheduling hands the calendar page), and the till's ports.
struct PosPagePorts {
    Required<AppDatabase&()> database;
    Required<CalendarHighlightRequest&()> highlightRequest;
    TillPagePorts till;
};

void registerPosPages(PosPagePorts ports);
// The till the main window shows now, or nullptr while none is made.
[[nodiscard]] TillPage* currentTill();

}  // namespace orvo
