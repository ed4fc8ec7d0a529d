/*
 * Turns a week's events into rectangles. layoutWeek asks eventsByDay for the days of each event,
 * gives each occurrence a span of rows through position, then passes one day at a time to
 * resolveOverlaps, which assigns lanes, and to layoutDay, which turns rows into pixels and appends
 * to one WeekLayout. Both of these group events through clusters, so they share one notion of
 * overlap. Nothing is kept between calls: the rotation of a crowded cluster comes in through the
 * offsets map, under the key that layoutDay puts in its overflow entry.
 */
#include "app/features/nursery/widgets/week_calendar_layout.h"

#include "app/features/nursery/services/attendance_event_service.h"
#include "app/l10n/program_language.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvo {

namespace {

// Seconds are dropped, so 09:15:59 gives 555. An invalid QTime reports -1 for hour and minute and
// gives -61, which is before midnight.
int minutesOf(QTime t) { return t.hour() * 60 + t.minute(); }

// Spans are half-open: an event ending at slot 4 and one starting at slot 4 do not overlap and can
// share a lane.
bool overlaps(const PositionedEvent& a, const PositionedEvent& b)
{
    return a.startSlot < b.endSlot && b.startSlot < a.endSlot;
}

int wholeSlot(const PositionedEvent& p) { return int(std::floor(p.startSlot)); }

// Starts of 4.5 and 4.0 count as equal here, and the stable sort leaves such ties in the order
// they came in.
void sortByWholeSlot(std::vector<PositionedEvent>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const PositionedEvent& a, const PositionedEvent& b) { return wholeSlot(a) < wholeSlot(b); });
}

// Groups of mutually reachable overlaps, in the order of their lowest
// member, members ascending.
std::vector<std::vector<int>> clusters(const std::vector<PositionedEvent>& list)
{
    // Union-find: each index starts as its own root, and each overlapping pair joins two trees. A
    // and C end up together through B even when they do not overlap each other.
    std::vector<int> parent(list.size());
    std::iota(parent.begin(), parent.end(), 0);
    const auto find = [&parent](int i) {
        int root = i;
        while (parent[std::size_t(root)] != root) root = parent[std::size_t(root)];
        // Second pass points each node on the path straight at the root, which keeps later lookups
        // short.
        while (parent[std::size_t(i)] != root) {
            const int next = parent[std::size_t(i)];
            parent[std::size_t(i)] = root;
            i = next;
        }
        return root;
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (std::size_t j = i + 1; j < list.size(); ++j) {
            if (!overlaps(list[i], list[j])) continue;
            const int ri = find(int(i));
            const int rj = find(int(j));
            if (ri != rj) parent[std::size_t(ri)] = rj;
        }
    }
    std::vector<std::vector<int>> groups;
    // Maps a root to its group number, -1 until the root is first met. Walking i upwards is what
    // gives the groups and their members their order, whichever index became the root.
    std::vector<int> groupOfRoot(list.size(), -1);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int root = find(int(i));
        if (groupOfRoot[std::size_t(root)] < 0) {
            groupOfRoot[std::size_t(root)] = int(groups.size());
            groups.emplace_back();
        }
        groups[std::size_t(groupOfRoot[std::size_t(root)])].push_back(int(i));
    }
    return groups;
}

std::optional<QTime> timeOf(const std::optional<QDateTime>& t)
{
    if (!t || !t->isValid()) return std::nullopt;
    return t->time();
}

}  // namespace

// The clamp to 1 also ends the loop: a zero interval would never advance m.
std::vector<QTime> WeekCalendarLayout::timeSlots(const CalendarSettings& settings)
{
    std::vector<QTime> starts;
    const int s = minutesOf(settings.dayStart);
    const int e = minutesOf(settings.dayEnd);
    const int k = std::max(1, settings.intervalMinutes);
    for (int m = s; m < e; m += k) starts.emplace_back(m / 60, m % 60);
    return starts;
}

// Rounds up so that a partial last row counts, matching the number of starts from timeSlots: 07:00
// to 18:00 is 660 minutes, which gives 22 rows of 30 minutes, or 15 rows of 45.
int WeekCalendarLayout::slotCount(const CalendarSettings& settings)
{
    const int span = minutesOf(settings.dayEnd) - minutesOf(settings.dayStart);
    const int k = std::max(1, settings.intervalMinutes);
    return span < 1 ? 0 : (span + k - 1) / k;
}

// At 1110 wide a day gets (1110 - 60) / 7 = 150. Below 900 the minimum of 120 wins, and the grid
// is then wider than the space given.
double WeekCalendarLayout::dayWidth(double availableWidth)
{
    return std::max(kMinDayWidth, (availableWidth - kTimeColumn) / 7);
}

// Qt numbers Monday 1 to Sunday 7, so a Wednesday goes back two days and a Monday stays.
QDate WeekCalendarLayout::weekStart(QDate day) { return day.addDays(-(day.dayOfWeek() - 1)); }

QString WeekCalendarLayout::weekTitle(QDate monday)
{
    const QDate sunday = monday.addDays(6);
    if (!programIsArabic()) {
        const QLocale english(QLocale::English);
        return english.toString(monday, QStringLiteral("MMM d")) + QStringLiteral(" - ") +
               english.toString(sunday, QStringLiteral("MMM d, yyyy"));
    }
    // Day first, the Arabic comma and Western digits, as the people pages' week.
    const QLocale arabic(QLocale::Arabic);
    const auto day = [&](QDate d) { return QStringLiteral("%1 %2").arg(d.day()).arg(arabic.monthName(d.month(), QLocale::LongFormat)); };
    return day(monday) + QStringLiteral(" - ") + day(sunday) + QStringLiteral("، ") + QString::number(sunday.year());
}

// The outer index is the event and the inner values are day offsets. layoutWeek uses those offsets
// to index seven day lists, so they must stay within 0 to 6.
std::vector<std::vector<int>> WeekCalendarLayout::eventsByDay(const std::vector<AttendanceEvent>& events, QDate monday)
{
    std::vector<std::vector<int>> days(events.size());
    const QDate sunday = monday.addDays(6);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const AttendanceEvent& event = events[i];
        if (event.eventType != EventType::oneTime && event.recurrencePattern) {
            // One expansion per week rather than one per day.
            for (const QDate& date : AttendanceEventService::occurrenceDates(event, monday, sunday))
                days[i].push_back(int(monday.daysTo(date)));
            continue;
        }
        for (int d = 0; d < 7; ++d) {
            if (AttendanceEventService::occursOn(event, monday.addDays(d))) days[i].push_back(d);
        }
    }
    return days;
}

// With 30-minute rows from 07:00, 09:15 to 10:00 becomes slots 4.5 to 6. A missing start means the
// top of the day and a missing end the bottom. An event without a constraint, or with open time,
// fills the whole day.
PositionedEvent WeekCalendarLayout::position(const AttendanceEvent& event, int index, QDate day,
                                             const CalendarSettings& settings)
{
    const int n = slotCount(settings);
    const double s = minutesOf(settings.dayStart);
    const double k = std::max(1, settings.intervalMinutes);
    PositionedEvent p{index, 0, double(n), 0, 1};
    const std::optional<TimeConstraint>& c = event.timeConstraint;
    if (!c || c->isOpenTime || n == 0) return p;
    const int weekday = day.dayOfWeek();
    const std::optional<QTime> start = timeOf(c->getStartTimeForDay(weekday));
    const std::optional<QTime> end = timeOf(c->getEndTimeForDay(weekday));
    // Stopping the start half a slot before the last row's end leaves room for the minimum height
    // below, and keeps that clamp's lower bound from passing its upper one.
    p.startSlot = start ? std::clamp((minutesOf(*start) - s) / k, 0.0, n - 0.5) : 0.0;
    // At least half a slot is kept, also when the end is not after the start or both lie outside
    // the shown hours: 06:00 to 06:30 in a day from 07:00 becomes 0 to 0.5.
    p.endSlot = end ? std::clamp((minutesOf(*end) - s) / k, p.startSlot + 0.5, double(n)) : double(n);
    return p;
}

std::vector<PositionedEvent> WeekCalendarLayout::resolveOverlaps(std::vector<PositionedEvent> list)
{
    if (list.empty()) return list;
    sortByWholeSlot(list);
    std::vector<PositionedEvent> out;
    out.reserve(list.size());
    for (const std::vector<int>& members : clusters(list)) {
        std::vector<PositionedEvent> group;
        for (int i : members) group.push_back(list[std::size_t(i)]);
        sortByWholeSlot(group);
        std::vector<std::vector<PositionedEvent>> lanes;
        for (const PositionedEvent& p : group) {
            auto fits = [&p](const std::vector<PositionedEvent>& lane) {
                return std::none_of(lane.begin(), lane.end(), [&p](const PositionedEvent& q) { return overlaps(p, q); });
            };
            // First lane without a conflict wins. For spans 0-2, 1-3 and 2-4 the first takes lane
            // 0, the second lane 1, and the third fits lane 0 again, so totalColumns is 2 for all
            // three.
            auto lane = std::find_if(lanes.begin(), lanes.end(), fits);
            if (lane == lanes.end()) lane = lanes.emplace(lanes.end());
            lane->push_back(p);
        }
        for (std::size_t l = 0; l < lanes.size(); ++l) {
            for (PositionedEvent p : lanes[l]) {
                p.column = int(l);
                p.totalColumns = int(lanes.size());
                out.push_back(p);
            }
        }
    }
    return out;
}

void WeekCalendarLayout::layoutDay(const std::vector<PositionedEvent>& placed, int day, double w,
                                   const QHash<QString, int>& offsets, WeekLayout& out)
{
    // The lane is inset by 2 on the left, top and bottom and 4 on the right. With w 150, day 1,
    // lane 1 of 3 and slots 4 to 6, the rectangle is x 262, y 162, 44 wide and 76 high.
    const auto block = [&](const PositionedEvent& p, int lane, int lanes) {
        const double laneWidth = w / lanes;
        out.blocks.push_back({p.event, day,
                              QRectF(day * w + kTimeColumn + laneWidth * lane + 2, p.startSlot * kSlotHeight + 2,
                                     laneWidth - 6, (p.endSlot - p.startSlot) * kSlotHeight - 4)});
    };
    for (const std::vector<int>& members : clusters(placed)) {
        std::vector<PositionedEvent> sorted;
        for (int i : members) sorted.push_back(placed[std::size_t(i)]);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const PositionedEvent& a, const PositionedEvent& b) { return a.column < b.column; });
        const int m = int(sorted.size());
        if (m == 1) {
            block(sorted.front(), sorted.front().column, sorted.front().totalColumns);
            continue;
        }
        // Small clusters are split by member count, not by lane count: three events packed in two
        // lanes still get a third of the width each.
        if (m <= kVisibleLanes) {
            for (int i = 0; i < m; ++i) block(sorted[std::size_t(i)], i, m);
            continue;
        }
        int first = wholeSlot(sorted.front());
        for (const PositionedEvent& p : sorted) first = std::min(first, wholeSlot(p));
        const QString key = QString::number(day) + QLatin1Char('_') + QString::number(first);
        // Offsets may be negative or beyond the size, and % keeps the sign in C++, hence the
        // second step. With m = 5, an offset of -1 becomes 4 and members 4, 0 and 1 are shown.
        const int d = ((offsets.value(key, 0) % m) + m) % m;
        for (int lane = 0; lane < kVisibleLanes; ++lane) block(sorted[std::size_t((d + lane) % m)], lane, kVisibleLanes);
        out.overflows.push_back({key, day, m - kVisibleLanes, m, QRectF(day * w + kTimeColumn + 4, 4, w - 8, 24)});
    }
}

WeekLayout WeekCalendarLayout::layoutWeek(const std::vector<AttendanceEvent>& events, QDate monday,
                                          const CalendarSettings& settings, double w,
                                          const QHash<QString, int>& offsets)
{
    WeekLayout out;
    // Without rows, position returns an empty span, which layoutDay would turn into a rectangle of
    // negative height.
    if (slotCount(settings) == 0) return out;
    const std::vector<std::vector<int>> byEvent = eventsByDay(events, monday);
    std::vector<std::vector<PositionedEvent>> days(7);
    for (std::size_t i = 0; i < events.size(); ++i) {
        for (int d : byEvent[i]) days[std::size_t(d)].push_back(position(events[i], int(i), monday.addDays(d), settings));
    }
    for (int d = 0; d < 7; ++d) layoutDay(resolveOverlaps(std::move(days[std::size_t(d)])), d, w, offsets, out);
    return out;
}

// Both ends of the day are included: 18:00 gives 660 / 30 * 40 = 880, the bottom edge of the 22nd
// row, and 09:15 gives 180.
std::optional<double> WeekCalendarLayout::timeLineTop(QTime now, const CalendarSettings& settings)
{
    const int m = minutesOf(now);
    const int s = minutesOf(settings.dayStart);
    if (m < s || m > minutesOf(settings.dayEnd) || slotCount(settings) == 0) return std::nullopt;
    return double(m - s) / std::max(1, settings.intervalMinutes) * kSlotHeight;
}

// Takes no day, so the text is the same on each day the event occurs, while position asks the
// constraint for the times of a weekday.
QString WeekCalendarLayout::eventTime(const AttendanceEvent& event)
{
    const std::optional<TimeConstraint>& c = event.timeConstraint;
    if (!c || !c->startTime || !c->endTime) return {};
    return c->startTime->toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ") +
           c->endTime->toString(QStringLiteral("HH:mm"));
}

}  // namespace orvo
