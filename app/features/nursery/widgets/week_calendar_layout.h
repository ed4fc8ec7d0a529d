// The arithmetic of the attendance week calendar, without widgets: the slot
// rows of a day, which events fall on a day (the event engine's rule, the
// same as the take-attendance page), their slot positions, the overlap
// clusters and lanes, the blocks and overflow bars of a day column, the
// current-time line and the week title. Pure functions; any thread.
#pragma once

#include "app/features/nursery/models/attendance_event.h"

#include <QDate>
#include <QHash>
#include <QRectF>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

namespace orvo {

// How the calendar divides a day; kept in memory by the events page only.
struct CalendarSettings {
    int intervalMinutes = 30;
    QTime dayStart{7, 0};
    QTime dayEnd{18, 0};
    bool operator==(const CalendarSettings&) const = default;
};

// One event placed on one day, in slot units (0 is the top of the first row).
struct PositionedEvent {
    int event = 0;  // index into the events laid out
    double startSlot = 0;
    double endSlot = 0;
    int column = 0;
    int totalColumns = 1;
};

struct CalendarBlock {
    int event = 0;
    int day = 0;
    QRectF rect;  // grid coordinates: x from the time column's left edge, y from the first row's top
};

// The bar over a cluster of more than three events; its arrows rotate the cluster.
struct CalendarOverflow {
    QString key;
    int day = 0;
    int hidden = 0;
    int size = 0;
    QRectF rect;
    [[nodiscard]] QRectF leftArrow() const { return {rect.left(), rect.top(), 24, rect.height()}; }
    [[nodiscard]] QRectF rightArrow() const { return {rect.right() - 24, rect.top(), 24, rect.height()}; }
};

struct WeekLayout {
    std::vector<CalendarBlock> blocks;  // drawing order
    std::vector<CalendarOverflow> overflows;
};

class WeekCalendarLayout {
public:
    static constexpr double kSlotHeight = 40;
    static constexpr double kTimeColumn = 60;
    static constexpr double kMinDayWidth = 120;
    static constexpr double kDaysHeader = 50;
    static constexpr int kVisibleLanes = 3;

    // Slot starts s, s + k, ... before the end; none when the end is not after the start.
    [[nodiscard]] static std::vector<QTime> timeSlots(const CalendarSettings& settings);
    [[nodiscard]] static int slotCount(const CalendarSettings& settings);
    [[nodiscard]] static double dayWidth(double availableWidth);
    [[nodiscard]] static QDate weekStart(QDate day);
    // "Dec 30 - Jan 5, 2025": the year is the Sunday's, so a week across New
    // Year names the year it ends in.
    [[nodiscard]] static QString weekTitle(QDate monday);

    // For each event, the indexes of the week's days (0 = Monday) it occurs on.
    [[nodiscard]] static std::vector<std::vector<int>> eventsByDay(const std::vector<AttendanceEvent>& events,
                                                                   QDate monday);
    [[nodiscard]] static PositionedEvent position(const AttendanceEvent& event, int index, QDate day,
                                                  const CalendarSettings& settings);
    // Clusters by union-find, lanes by greedy packing; cluster by cluster, lane by lane.
    [[nodiscard]] static std::vector<PositionedEvent> resolveOverlaps(std::vector<PositionedEvent> list);
    // Blocks and overflow bars of one day column; `offsets` holds each
    // cluster's rotation by key ("<day>_<first slot>").
    static void layoutDay(const std::vector<PositionedEvent>& placed, int day, double dayWidth,
                          const QHash<QString, int>& offsets, WeekLayout& out);
    [[nodiscard]] static WeekLayout layoutWeek(const std::vector<AttendanceEvent>& events, QDate monday,
                                               const CalendarSettings& settings, double dayWidth,
                                               const QHash<QString, int>& offsets);
    // The y of the current-time line in grid coordinates, or none outside the day's hours.
    [[nodiscard]] static std::optional<double> timeLineTop(QTime now, const CalendarSettings& settings);

    // "09:00 - 10:00" from the constraint's own times; empty when either is missing.
    [[nodiscard]] static QString eventTime(const AttendanceEvent& event);
};

}  // namespace orvo
