// The point-of-sale module's start-up: registers the till as the main
// window's logical page "pos", made with the ports the composition binds.
// Called once at start-up, UI thread.
#pragma once

#include "app/features/pos/widgets/till_page_ports.h"
#include "app/utils/required.h"

#include <QDateTime>
#include <QString>

namespace orvo {

class AppDatabase;
class TillPage;

// What the till's page is made with: the signed-in user's file, asked when
// the page is first shown, what "Show in Calendar" after scheduling hands the
// calendar page (the order stored under `orderId` for `date`, to highlight
// among the orders when the page is next shown), and the till's ports.
struct PosPagePorts {
    Required<AppDatabase&()> database;
    Required<void(const QString& orderId, const QDateTime& date)> highlightInCalendar;
    TillPagePorts till;
};

void registerPosPages(PosPagePorts ports);
// The till the main window shows now, or nullptr while none is made.
[[nodiscard]] TillPage* currentTill();

}  // namespace orvo
