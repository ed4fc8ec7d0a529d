/*
 * Places tasks and orders on the day and week grids and works out scrolling, highlighting and
 * history text from plain values. For a day's drawing, itemsForDay merges tasks with converted
 * orders into one list, and placeItems passes such a list through resolveOverlaps for lanes, then
 * turns start minutes into pixel rectangles. The scroll, band and highlight questions rest on
 * slotIndexFor instead, so they work in whole slots where the rectangles keep the exact minute.
 * Nothing is remembered between calls: lane offsets, length overrides and the current time come
 * from the caller.
 */
#include "app/features/calendar/models/time_slot_layout.h"

#include "app/features/calendar/services/task_date_format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvo {

// Values go by position, in the field order of TimeSlotGeometry: slot height, label width, least
// item height, lanes, inset, left edge, tolerance. Moving a field in the struct would silently
// change both views.
const TimeSlotGeometry TimeSlotGeometry::day{80, 80, 30, 4, 8, 4, 80};
const TimeSlotGeometry TimeSlotGeometry::week{40, 60, 20, 3, 4, 2, 40};

namespace {

bool onDay(const QDateTime& t, const QDate& day)
{
    return t.isValid() && t.toLocalTime().date() == day;
}

bool onAnyDay(const QDateTime& t, const std::vector<QDate>& days)
{
    return t.isValid() && std::find(days.begin(), days.end(), t.toLocalTime().date()) != days.end();
}

// The whole text must be a number: "42" gives 42, while "42_1" or an empty text gives none.
std::optional<qint64> readNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

// Strips the prefix, then reads the number: "ATTENDANCE_42_1700" becomes "42_1700" and is cut at
// the underscore to 42, "TASK_7" becomes 7, and "7" is read as it stands.
std::optional<Task> TimeSlotLayout::convertOrderEventToTask(const OrderEvent& order)
{
    static const QString attendance = QStringLiteral("ATTENDANCE_");
    static const QString task = QStringLiteral("TASK_");
    const bool isAttendance = order.id.startsWith(attendance);
    QString idText = order.id;
    if (isAttendance) {
        idText = idText.mid(attendance.size());
        if (const qsizetype cut = idText.indexOf(QLatin1Char('_')); cut >= 0) idText = idText.left(cut);
    } else if (idText.startsWith(task)) {
        idText = idText.mid(task.size());
    }
    const auto id = readNumber(idText);
    if (!id) return std::nullopt;
    Task item;
    item.id = *id;
    item.title = order.title;
    item.description = order.description;
    item.dateTime = order.dateTime;
    item.isCompleted = order.isCompleted;
    item.isCancelled = order.isCancelled;
    item.color = order.color;
    item.isPostponed = order.isPostponed;
    item.originalTaskId = order.originalOrderId;
    item.postponedFromTaskId = order.postponedFromOrderId;
    item.durationMinutes = order.durationMinutes.value_or(30);
    item.priority = QStringLiteral("medium");
    // shouldHighlight compares this text, so an attendance item is never highlighted even though
    // it comes from an order event.
    item.category = isAttendance ? QStringLiteral("attendance") : QStringLiteral("order");
    return item;
}

// The strict comparisons let items touch: 09:00 to 09:30 and 09:30 to 10:00 do not overlap.
bool TimeSlotLayout::tasksOverlap(const Task& a, const Task& b)
{
    const QDateTime aEnd = a.dateTime.addSecs(qint64(a.durationMinutes) * 60);
    const QDateTime bEnd = b.dateTime.addSecs(qint64(b.durationMinutes) * 60);
    return a.dateTime < bEnd && b.dateTime < aEnd;
}

std::vector<Task> TimeSlotLayout::itemsForDay(const QDate& day, const std::vector<Task>& tasks,
                                              const std::vector<OrderEvent>& orders)
{
    std::vector<Task> items;
    for (const Task& t : tasks)
        if (onDay(t.dateTime, day)) items.push_back(t);
    for (const OrderEvent& o : orders) {
        if (!onDay(o.dateTime, day)) continue;
        if (auto item = convertOrderEventToTask(o)) items.push_back(std::move(*item));
    }
    return items;
}

std::vector<PositionedTask> TimeSlotLayout::resolveOverlaps(const std::vector<Task>& items)
{
    if (items.empty()) return {};
    // Pointers into `items`, so that sorting and laning copy no task; the copies are made once,
    // into the result.
    std::vector<const Task*> sorted;
    sorted.reserve(items.size());
    for (const Task& t : items) sorted.push_back(&t);
    // Starts as local clock milliseconds, once: converting each local time
    // to the epoch asks the C library for its zone every time.
    std::vector<std::pair<qint64, const Task*>> keyed;
    keyed.reserve(items.size());
    for (const Task* t : sorted)
        keyed.emplace_back(t->dateTime.date().toJulianDay() * 86'400'000LL + t->dateTime.time().msecsSinceStartOfDay(), t);
    // Compares the start alone. Comparing whole pairs would order equal starts by address and lose
    // the list order that the stable sort keeps.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // Each lane's items in joining order, and the latest end in each lane:
    // lanes fill by start, so a lane whose last end is at or before this
    // start holds nothing that overlaps it.
    std::vector<std::vector<const Task*>> lanes;
    std::vector<qint64> laneEnds;
    for (const auto& [start, task] : keyed) {
        const qint64 end = start + qint64(task->durationMinutes) * 60000;
        // Takes the first lane that is free at this start. With items at 09:00-10:00, 09:30-10:30
        // and 10:00-11:00 the lanes are 0, 1 and 0 again, since an end equal to the start frees
        // the lane, and the day has two lanes.
        std::size_t lane = 0;
        while (lane < lanes.size() && laneEnds[lane] > start) ++lane;
        if (lane == lanes.size()) {
            lanes.emplace_back();
            laneEnds.push_back(end);
        } else {
            // The larger value keeps a lane's end from moving back if an item carries a negative
            // length.
            laneEnds[lane] = std::max(laneEnds[lane], end);
        }
        lanes[lane].push_back(task);
    }
    std::vector<PositionedTask> placed;
    placed.reserve(items.size());
    // The lane count is known once the last item has its lane, hence this second pass. The result
    // runs lane by lane, no longer by start time.
    const int count = int(lanes.size());
    for (int lane = 0; lane < count; ++lane)
        for (const Task* t : lanes[std::size_t(lane)]) placed.push_back({*t, lane, count});
    return placed;
}

int TimeSlotLayout::minuteOfDay(const QDateTime& t)
{
    const QTime time = t.toLocalTime().time();
    return time.hour() * 60 + time.minute();
}

int TimeSlotLayout::slotIndexFor(const QDateTime& t, const SlotRange& range)
{
    const int length = range.slotDurationMinutes > 0 ? range.slotDurationMinutes : 30;
    // Integer division drops the remainder: with 30-minute slots from 06:00, 07:45 gives 105 / 30
    // = 3. It also pulls small negatives to zero, so 05:45 gives -15 / 30 = 0.
    return (minuteOfDay(t) - range.startHour * 60) / length;
}

std::optional<int> TimeSlotLayout::slotForTime(const QDateTime& t, const SlotRange& range)
{
    const int index = slotIndexFor(t, range);
    if (index < 0 || index >= range.slotCount) return std::nullopt;
    return index;
}

double TimeSlotLayout::pixelPositionForTime(const QDateTime& t, const SlotRange& range, int slotHeight)
{
    return double(slotIndexFor(t, range)) * slotHeight;
}

std::optional<int> TimeSlotLayout::scrollIndexFor(const QDateTime& t, const SlotRange& range)
{
    // Compared in minutes before dividing, because a time just before the first hour would
    // otherwise truncate to slot 0 and scroll there.
    if (minuteOfDay(t) < range.startHour * 60) return std::nullopt;
    return slotForTime(t, range);
}

DayLayout TimeSlotLayout::placeItems(const QDate& day, const std::vector<Task>& items, double width,
                                     const SlotRange& range, const TimeSlotGeometry& geometry,
                                     const std::function<int(const Task&)>& shownMinutes, int laneOffset)
{
    DayLayout layout;
    auto positioned = resolveOverlaps(items);
    if (positioned.empty()) return layout;
    // Each positioned item carries the day's lane count, so the first one is enough. The list is
    // not empty here, so the count is at least 1 and the width below can be divided by it.
    layout.laneCount = positioned.front().laneCount;
    layout.overflow = layout.laneCount > geometry.maxLanes;
    layout.hiddenLanes = layout.overflow ? layout.laneCount - geometry.maxLanes : 0;
    const int lanesForWidth = layout.overflow ? geometry.maxLanes : layout.laneCount;
    const double laneWidth = width / lanesForWidth;
    // A double, so the divisions below keep part slots: 45 minutes in 30-minute slots is 1.5
    // slots, 120 pixels at a slot height of 80.
    const double length = range.slotDurationMinutes > 0 ? range.slotDurationMinutes : 30;
    const QDateTime rangeStart = TimeSlot::atClock(day, std::clamp(range.startHour, 0, 24) * 60);
    const QDateTime rangeEnd = TimeSlot::atClock(day, std::clamp(range.endHour, 0, 24) * 60);
    // The two remainders bring any offset, negative ones too, into 0..laneCount-1: -1 with 5 lanes
    // becomes 4.
    const int offset = layout.laneCount > 0 ? ((laneOffset % layout.laneCount) + layout.laneCount) % layout.laneCount : 0;
    for (PositionedTask& p : positioned) {
        const auto slot = slotForTime(p.task.dateTime, range);
        if (!slot) continue;
        // Rotates the lanes so that `offset` comes first. With 6 lanes, offset 5 and 4 shown, lane
        // 5 takes column 0 and lanes 0 to 2 take columns 1 to 3; lanes 3 and 4 land on 4 and 5 and
        // are skipped.
        const int column = layout.overflow ? (p.lane - offset + layout.laneCount) % layout.laneCount : p.lane;
        if (column >= lanesForWidth) continue;
        // The shown length changes height and end only. Lanes were settled from the stored
        // lengths, so items do not jump sideways during a resize.
        const int minutes = shownMinutes ? shownMinutes(p.task) : p.task.durationMinutes;
        // From the exact minute, not the slot top: 09:15 with a 06:00 start, 30-minute slots and
        // height 80 gives 195 / 30 * 80 = 520.
        const double top = (minuteOfDay(p.task.dateTime) - range.startHour * 60) / length * geometry.slotHeight;
        const double height = std::max<double>(minutes / length * geometry.slotHeight, geometry.minItemHeight);
        const bool startsIn = p.task.dateTime >= rangeStart;
        const bool endsIn = p.task.dateTime.addSecs(qint64(minutes) * 60) <= rangeEnd;
        // Moves the task out of `p`, so whatever reads p.task has to be computed before this.
        ItemPlacement placement{std::move(p.task), p.lane, p.laneCount,
                                QRectF(column * laneWidth + geometry.itemLeft, top, laneWidth - geometry.itemInset, height),
                                minutes, *slot, startsIn, endsIn};
        layout.placements.push_back(std::move(placement));
    }
    return layout;
}

int TimeSlotLayout::stepLaneOffset(int offset, int laneCount, bool forward)
{
    if (laneCount <= 0) return 0;
    // Stepping back adds laneCount - 1 rather than subtracting 1, so offset 0 goes to the last
    // lane and not to -1.
    return forward ? (offset + 1) % laneCount : (offset + laneCount - 1) % laneCount;
}

BandCounts TimeSlotLayout::countAboveBelow(const std::vector<QDateTime>& starts, const SlotRange& range,
                                           const TimeSlotGeometry& geometry, double offset, double viewport)
{
    BandCounts counts;
    for (const QDateTime& start : starts) {
        // Judged by the slot top alone, so a long item whose start has scrolled off counts as
        // above while its lower part still shows. In the day view with offset 400 and viewport
        // 600, tops from 400 to 920 count as neither.
        const double y = pixelPositionForTime(start, range, geometry.slotHeight);
        if (y < offset)
            ++counts.above;
        else if (y > offset + viewport - geometry.belowTolerance)
            ++counts.below;
    }
    return counts;
}

bool TimeSlotLayout::highlightInView(const QDateTime& highlight, const SlotRange& range,
                                     const TimeSlotGeometry& geometry, double offset, double viewport)
{
    const double y = pixelPositionForTime(highlight, range, geometry.slotHeight);
    // The same bounds as countAboveBelow, both inclusive, so a highlighted start counted above or
    // below there is out of view here.
    return offset <= y && y <= offset + viewport - geometry.belowTolerance;
}

bool TimeSlotLayout::shouldHighlight(const Task& item, bool highlightActive,
                                     const std::optional<QDateTime>& highlightDate)
{
    if (!highlightActive || !highlightDate || item.category != QStringLiteral("order")) return false;
    // Distance in either direction: 59,999 ms apart matches, 60,000 does not.
    return std::llabs(item.dateTime.msecsTo(*highlightDate)) < 60000;
}

std::optional<QDateTime> TimeSlotLayout::firstOpenItem(const std::vector<QDate>& days, const std::vector<Task>& tasks,
                                                       const std::vector<OrderEvent>& orders)
{
    std::optional<QDateTime> firstTask;
    for (const Task& t : tasks)
        if (!t.isCompleted && onAnyDay(t.dateTime, days) && (!firstTask || t.dateTime < *firstTask))
            firstTask = t.dateTime;
    std::optional<QDateTime> firstOrder;
    for (const OrderEvent& o : orders)
        if (o.isPending() && onAnyDay(o.dateTime, days) && (!firstOrder || o.dateTime < *firstOrder))
            firstOrder = o.dateTime;
    // On a tie the task's start is returned. With neither found, the empty firstTask is the
    // answer.
    if (firstOrder && (!firstTask || *firstOrder < *firstTask)) return firstOrder;
    return firstTask;
}

std::vector<QDateTime> TimeSlotLayout::startsOnDays(const std::vector<QDate>& days, const std::vector<Task>& tasks,
                                                    const std::vector<OrderEvent>& orders)
{
    std::vector<QDateTime> starts;
    for (const Task& t : tasks)
        if (onAnyDay(t.dateTime, days)) starts.push_back(t.dateTime);
    for (const OrderEvent& o : orders)
        if (onAnyDay(o.dateTime, days)) starts.push_back(o.dateTime);
    return starts;
}

std::array<QDate, 7> TimeSlotLayout::weekDays(const QDate& date)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 2 days and a
    // Sunday 6, never forward.
    const QDate monday = date.addDays(1 - date.dayOfWeek());
    std::array<QDate, 7> days;
    for (int i = 0; i < 7; ++i) days[std::size_t(i)] = monday.addDays(i);
    return days;
}

QDateTime TimeSlotLayout::addDaysKeepingTime(const QDateTime& moment, int days)
{
    const QDateTime local = moment.toLocalTime();
    // Rebuilt from date and clock time, so 09:00 stays 09:00 across a clock change, where adding
    // 24-hour steps would shift it by an hour.
    return QDateTime(local.date().addDays(days), local.time());
}

bool TimeSlotLayout::isCurrentSlot(const QDate& day, const TimeSlot& slot, const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    if (local.date() != day) return false;
    const int minute = local.time().hour() * 60 + local.time().minute();
    // The end is exclusive and seconds are dropped: 09:29:59 still belongs to 09:00-09:30, and
    // 09:30 to the next slot.
    return slot.startMinutes <= minute && minute < slot.endMinutes;
}

QString TimeSlotLayout::moveHistoryLine(const QDateTime& from, const QDateTime& to, const QDateTime& now)
{
    const QDateTime a = from.toLocalTime();
    const QDateTime b = to.toLocalTime();
    QString pattern = QStringLiteral("MMM d, h:mm a");
    // The same-day test comes first, so a move that changes neither date nor minute prints times
    // rather than dates.
    if (a.date() == b.date())
        pattern = QStringLiteral("h:mm a");
    else if (a.time().hour() == b.time().hour() && a.time().minute() == b.time().minute())
        pattern = QStringLiteral("MMM d");
    // One arg call with three texts fills the places in a single pass, so a percent sign in a
    // formatted date is not taken for a place.
    return QStringLiteral("[%1] Rescheduled from %2 to %3")
        .arg(TaskDateFormat::format(now, QStringLiteral("MMM d, h:mm a")), TaskDateFormat::format(a, pattern),
             TaskDateFormat::format(b, pattern));
}

QString TimeSlotLayout::durationHistoryLine(int from, int to, const QDateTime& now)
{
    return QStringLiteral("[%1] Duration changed from %2m to %3m")
        .arg(TaskDateFormat::format(now, QStringLiteral("MMM d, h:mm a")))
        .arg(from)
        .arg(to);
}

// An override is dropped once the list holds its task with that same length. One whose task is
// absent or still has another length stays, so the view does not fall back to the old length
// before the change arrives.
void TimeSlotLayout::pruneOverrides(QHash<qint64, int>& overrides, const std::vector<Task>& tasks)
{
    for (auto it = overrides.begin(); it != overrides.end();) {
        const auto found = std::find_if(tasks.begin(), tasks.end(), [&](const Task& t) { return t.id == it.key(); });
        if (found != tasks.end() && found->durationMinutes == it.value())
            it = overrides.erase(it);
        else
            ++it;
    }
}

}  // namespace orvo
