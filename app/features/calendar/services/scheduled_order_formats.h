// The short texts the scheduled orders page shows for an order, in English
// or Arabic: status badge, relative time, short date, display title, the
// time-of-day group and counted nouns. Pure; any thread.
#pragma once

#include "app/features/pos/services/order_event.h"

#include <QDateTime>
#include <QString>

namespace orvo {

class ScheduledOrderFormats {
public:
    enum class Badge { overdue, cancelled, done, later, pending };
    enum class TimeOfDay { morning, afternoon, evening, night };

    // Due before `now` and neither cancelled, completed nor postponed.
    [[nodiscard]] static bool isOverdue(const OrderEvent& order, const QDateTime& now);
    [[nodiscard]] static Badge badge(const OrderEvent& order, const QDateTime& now);
    [[nodiscard]] static QString badgeText(Badge badge, bool arabic);

    // "3 days from now", "Due now", "1 hour overdue" (and the Arabic forms).
    [[nodiscard]] static QString timeUntil(const QDateTime& when, const QDateTime& now, bool arabic);
    // "Today", "Tomorrow", else "Mar 5" (never the year).
    [[nodiscard]] static QString shortDate(const QDateTime& when, const QDateTime& now, bool arabic);
    // The title before its first " - ": "Sales Order #007".
    [[nodiscard]] static QString displayTitle(const QString& title);

    [[nodiscard]] static TimeOfDay timeOfDay(int hour);
    [[nodiscard]] static QString timeOfDayLabel(TimeOfDay part, bool arabic);

    // "1 item" / "3 items"; "1 order" / "3 orders"; Arabic forms alike.
    [[nodiscard]] static QString itemCount(int n, bool arabic);
    [[nodiscard]] static QString orderCount(int n, bool arabic);
    [[nodiscard]] static QString walkInName(bool arabic);
};

}  // namespace orvo
