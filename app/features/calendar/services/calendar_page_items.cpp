/*
 * Converts tasks and attendance events into the order items that the calendar shows, and indexes
 * orders and tasks by local day. The id of a converted item carries a prefix and the source's
 * number, which later code parses to find the source again. The day index stores row positions
 * instead of items, so it must be read with the same lists it was built from, and task items are
 * made when a day is asked for.
 */
#include "app/features/calendar/services/calendar_page_items.h"

#include <cmath>

namespace orvo::calendar_items {

AttendanceRange attendanceRange(const QDateTime& focusedDay)
{
    // Counting from the 1st keeps addMonths from shortening the day in a brief month. A focus on
    // 15 May 2024 gives 1 February to 31 August 2024, both at 00:00.
    const QDate month(focusedDay.date().year(), focusedDay.date().month(), 1);
    const QDate first = month.addMonths(-3);
    const QDate lastMonth = month.addMonths(3);
    const QDate last(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth());
    return {QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(0, 0))};
}

OrderEvent taskItem(const Task& task)
{
    OrderEvent item;
    item.id = QLatin1String(kTaskPrefix) + QString::number(task.id);
    item.title = task.title;
    item.dateTime = task.dateTime;
    item.color = task.color;
    item.description = task.description;
    // Cancelled wins: an item is not shown as both completed and cancelled.
    item.isCompleted = task.isCompleted && !task.isCancelled;
    item.isCancelled = task.isCancelled;
    item.paymentStatus = QStringLiteral("paid");
    item.isPostponed = task.isPostponed;
    item.originalOrderId = task.originalTaskId;
    item.postponedFromOrderId = task.postponedFromTaskId;
    item.durationMinutes = task.durationMinutes;
    return item;
}

namespace {

struct Window {
    std::optional<QTime> start;
    std::optional<int> minutes;
};

// Leaves both fields empty for an open or missing constraint. The start keeps just its clock time,
// to be put on each occurrence's date.
Window windowOf(const AttendanceEvent& event)
{
    Window window;
    const auto& constraint = event.timeConstraint;
    if (!constraint || constraint->isOpenTime) return window;
    if (constraint->startTime) window.start = constraint->startTime->time();
    // Measured between full date-times, so 22:00 to 02:00 on the next date gives 14400 s, or 240
    // minutes.
    if (constraint->startTime && constraint->endTime)
        window.minutes = int(constraint->startTime->secsTo(*constraint->endTime) / 60);  // truncates toward zero
    return window;
}

OrderEvent attendanceItem(const AttendanceEvent& event, const QString& id, const QDateTime& when,
                          const Window& window)
{
    OrderEvent item;
    item.id = id;
    item.title = event.name;
    item.dateTime = when;
    item.color = OrderEvent::kPendingColor;
    item.description = event.description.value_or(QString());
    item.paymentStatus = QStringLiteral("paid");
    item.durationMinutes = window.minutes;
    return item;
}

}  // namespace

std::vector<OrderEvent> attendanceItems(const AttendanceEvent& event, const AttendanceRange& range,
                                        const OccurrenceGenerator& occurrences)
{
    const Window window = windowOf(event);
    const QString baseId = QLatin1String(kAttendancePrefix) + QString::number(event.id.value_or(0));
    const QDateTime start = event.recurrenceStartDate.value_or(event.createdAt);
    // Filled for a one-time event and for a recurring one without a pattern; events with a pattern
    // return from inside the switch.
    std::optional<QDateTime> single;
    switch (event.eventType) {
    case EventType::oneTime: single = event.eventDate; break;
    case EventType::recurring:
    case EventType::scheduledInterval:
        if (!event.recurrencePattern) {
            single = start;
            break;
        }
        {
            std::vector<OrderEvent> items;
            for (const QDateTime& occurrence : occurrences(*event.recurrencePattern, start, range.start, range.end)) {
                // The id is built from the day's midnight, not the shown time, so a changed start
                // time leaves an occurrence's id as it was.
                const QDateTime midnight(occurrence.date(), QTime(0, 0));
                const QDateTime when = window.start ? QDateTime(occurrence.date(), *window.start) : midnight;
                items.push_back(attendanceItem(
                    event, baseId + QLatin1Char('_') + QString::number(midnight.toMSecsSinceEpoch()), when, window));
            }
            return items;
        }
    }
    if (!single || !single->isValid()) return {};
    // The end of the range is the midnight that opens its last day, so the extra 24 hours take in
    // that whole day. For a range ending on 31 August, 31 August 18:00 stays and 1 September 00:00
    // is dropped, if no clock change falls between.
    if (*single <= range.start.addSecs(-24 * 3600) || *single >= range.end.addSecs(24 * 3600)) return {};
    return {attendanceItem(event, baseId, *single, window)};
}

std::optional<qint64> attendanceEventId(const QString& itemId)
{
    if (!itemId.startsWith(QLatin1String(kAttendancePrefix))) return std::nullopt;
    const QString rest = itemId.mid(int(std::size(kAttendancePrefix)) - 1);
    bool ok = false;
    // Cutting at the first underscore reads both id forms: 7 and 7_1717200000000 after the prefix
    // each give 7.
    const qint64 id = rest.section(QLatin1Char('_'), 0, 0).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QString dayKey(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// Uses the local day: 23:30 UTC in a zone two hours ahead belongs to the next date.
QString dayKey(const QDateTime& moment)
{
    return dayKey(moment.toLocalTime().date());
}

}  // namespace orvo::calendar_items

namespace orvo {

CalendarDayIndex::CalendarDayIndex(const std::vector<OrderEvent>& orders, const std::vector<Task>& tasks)
{
    // Keyed by the local date itself: a text key per item costs more than the rest of the index.
    const auto localDay = [](const QDateTime& moment) {
        return moment.timeSpec() == Qt::LocalTime ? moment.date() : moment.toLocalTime().date();
    };
    days_.reserve(512);
    // Orders go in before tasks, which is what puts them first within each day. The flag bit marks
    // a task, so row positions must stay below it.
    for (std::size_t i = 0; i < orders.size(); ++i) days_[localDay(orders[i].dateTime)].push_back(quint32(i));
    for (std::size_t i = 0; i < tasks.size(); ++i) days_[localDay(tasks[i].dateTime)].push_back(quint32(i) | kTaskBit);
}

std::vector<OrderEvent> CalendarDayIndex::eventsFor(const QDate& day, const std::vector<OrderEvent>& orders,
                                                    const std::vector<Task>& tasks) const
{
    std::vector<OrderEvent> items;
    const auto found = days_.constFind(day);
    if (found == days_.constEnd()) return items;
    items.reserve(found->size());
    for (const quint32 at : *found) {
        // Clearing the flag gives back the row position. The bounds checks below skip positions
        // past the end of a shorter list, but they cannot notice rows that have been reordered.
        const std::size_t i = at & ~kTaskBit;
        if (!(at & kTaskBit)) {
            if (i < orders.size()) items.push_back(orders[i]);
        } else if (i < tasks.size()) {
            items.push_back(calendar_items::taskItem(tasks[i]));
        }
    }
    return items;
}

// Counts the stored positions without building items.
int CalendarDayIndex::countFor(const QDate& day) const
{
    const auto found = days_.constFind(day);
    return found == days_.constEnd() ? 0 : int(found->size());
}

}  // namespace orvo
