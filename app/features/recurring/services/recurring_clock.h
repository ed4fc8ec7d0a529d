// The wall clock of subscriptions: due dates, renewals, the due-count cache
// and billing periods all read it, so tests can put the machine to sleep, move
// the clock back or across a zone change. Local time. UI thread.
#pragma once

#include <QDateTime>

#include <functional>

namespace orvo {

class RecurringClock {
public:
    [[nodiscard]] static QDateTime now();
    // Tests only: an empty function restores the system clock.
    static void setForTesting(std::function<QDateTime()> clock);
};

}  // namespace orvo
