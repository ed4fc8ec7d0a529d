// What the calendar page makes of its loaded rows: which rows a calendar
// choice reads, tasks and attendance occurrences dressed as OrderEvent
// values, and the per-day lookup the month views paint from. Pure functions
// over values; any thread.
#pragma once

#include "app/features/calendar/models/task.h"
#include "app/features/pos/services/order_event.h"
#include "app/features/nursery/models/attendance_event.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

// The calendar choice: all calendars when nothing is set.
struct CalendarSelection {
    std::optional<qint64> calendarId;
    bool attendanceOnly = false;
    bool ordersOnly = false;

    [[nodiscard]] bool readsTasks() const { return !attendanceOnly && !ordersOnly; }
    [[nodiscard]] bool readsOrders() const { return !attendanceOnly && (ordersOnly || !calendarId); }
    [[nodiscard]] bool makesAttendance() const { return !ordersOnly && (!calendarId || attendanceOnly); }
    bool operator==(const CalendarSelection&) const = default;
};

// Occurrences of attendance events are made for this range (both at 00:00).
struct AttendanceRange {
    QDateTime start;
    QDateTime end;
};

// The occurrence dates of `pattern` between `first` and `last`, counted from
// `start`. Must be safe to call from a worker thread.
using OccurrenceGenerator = std::function<std::vector<QDateTime>(
    const RecurrencePattern& pattern, const QDateTime& start, const QDateTime& first, const QDateTime& last)>;

namespace calendar_items {

inline constexpr char kTaskPrefix[] = "TASK_";
inline constexpr char kAttendancePrefix[] = "ATTENDANCE_";

// First day of the month three months before the focused one to the last
// day of the month three months after it.
[[nodiscard]] AttendanceRange attendanceRange(const QDateTime& focusedDay);

// A postponed task is the live copy of a moved one, so its completion shows
// as it is; only a cancellation hides it.
[[nodiscard]] OrderEvent taskItem(const Task& task);
[[nodiscard]] std::vector<OrderEvent> attendanceItems(const AttendanceEvent& event, const AttendanceRange& range,
                                                      const OccurrenceGenerator& occurrences);
// The event id an "ATTENDANCE_<id>" or "ATTENDANCE_<id>_<ms>" item leads back to.
[[nodiscard]] std::optional<qint64> attendanceEventId(const QString& itemId);

// "2025-03-07" from the local date.
[[nodiscard]] QString dayKey(const QDateTime& moment);
[[nodiscard]] QString dayKey(const QDate& day);

}  // namespace calendar_items

// The items of each local day: that day's orders in their order, then its
// tasks. It holds positions in the rows it was built over, not copies; the
// items are made when a day is asked for, from those same rows.
class CalendarDayIndex {
public:
    CalendarDayIndex() = default;
    CalendarDayIndex(const std::vector<OrderEvent>& orders, const std::vector<Task>& tasks);

    // `orders` and `tasks` must be the rows the index was built over.
    [[nodiscard]] std::vector<OrderEvent> eventsFor(const QDate& day, const std::vector<OrderEvent>& orders,
                                                    const std::vector<Task>& tasks) const;
    [[nodiscard]] int countFor(const QDate& day) const;
    [[nodiscard]] bool isEmpty() const { return days_.isEmpty(); }

private:
    // A task's position has kTaskBit set; an order's is plain.
    static constexpr quint32 kTaskBit = 0x80000000u;
    QHash<QDate, std::vector<quint32>> days_;
};

}  // namespace orvo
