/*
 * Gives the time from the test clock while one is set, otherwise from the system.
 */
#include "app/features/recurring/services/recurring_clock.h"

namespace orvo {

namespace {
// Created on first use, so it does not depend on static initialisation order.
std::function<QDateTime()>& recurringTestClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}
}  // namespace

QDateTime RecurringClock::now()
{
    if (const auto& clock = recurringTestClock()) return clock().toLocalTime();
    return QDateTime::currentDateTime();
}

void RecurringClock::setForTesting(std::function<QDateTime()> clock)
{
    recurringTestClock() = std::move(clock);
}

}  // namespace orvo
