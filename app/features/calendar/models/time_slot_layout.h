// The arithmetic of the day and week time-slot views, apart from any widget:
// which items a day holds, their lanes, where each is drawn, the slot of a
// time, what lies above and below the visible part, where to scroll, which
// item is highlighted, the week of a date and the history line of a move.
// Pure; any thread. The views redraw from these on every change.
#pragma once

#include "app/features/calendar/models/task.h"
#include "app/features/calendar/models/time_slot.h"
#include "app/features/pos/services/order_event.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRectF>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace orvo {

// The constants in which the day and the week view differ.
struct TimeSlotGeometry {
    int slotHeight = 80;
    int labelWidth = 80;
    int minItemHeight = 30;
    int maxLanes = 4;        // lanes side by side before the overflow mode
    int itemInset = 8;       // lane width minus this is the item width
    int itemLeft = 4;        // left edge within its lane
    int belowTolerance = 80; // an item counts below past (offset + viewport - this)

    static const TimeSlotGeometry day;
    static const TimeSlotGeometry week;
};

// The slot settings a view runs with.
struct SlotRange {
    int slotDurationMinutes = 30;
    int startHour = 6;
    int endHour = 22;
    int slotCount = 0;
};

struct PositionedTask {
    Task task;
    int lane = 0;
    int laneCount = 0;
};

struct ItemPlacement {
    Task task;
    int lane = 0;
    int laneCount = 0;
    QRectF rect;  // within the item layer
    int shownMinutes = 0;
    int slotIndex = 0;
    bool startsInRange = false;
    bool endsInRange = false;
};

struct DayLayout {
    std::vector<ItemPlacement> placements;  // only the drawn ones
    int laneCount = 0;
    bool overflow = false;
    int hiddenLanes = 0;  // "+N"
};

struct BandCounts {
    int above = 0;
    int below = 0;
};

class TimeSlotLayout {
public:
    TimeSlotLayout() = delete;

    // An order as a task item: id from "ATTENDANCE_<id>[_<ms>]", "TASK_<id>"
    // or the plain number; none when that is not a number (such an item is
    // left out rather than failing the whole view).
    [[nodiscard]] static std::optional<Task> convertOrderEventToTask(const OrderEvent& order);
    // Each starts strictly before the other ends (by its stored length).
    [[nodiscard]] static bool tasksOverlap(const Task& a, const Task& b);

    // The tasks of the day in list order, then its orders as task items.
    [[nodiscard]] static std::vector<Task> itemsForDay(const QDate& day, const std::vector<Task>& tasks,
                                                       const std::vector<OrderEvent>& orders);
    // Lowest free lane per item by start (ties keep list order); laneCount is the day's.
    [[nodiscard]] static std::vector<PositionedTask> resolveOverlaps(const std::vector<Task>& items);

    // Minutes of the day by the local clock, seconds ignored.
    [[nodiscard]] static int minuteOfDay(const QDateTime& t);
    // (M(t) - startHour*60) / slot length, truncated toward zero.
    [[nodiscard]] static int slotIndexFor(const QDateTime& t, const SlotRange& range);
    // The slot index holding t, none outside the slots.
    [[nodiscard]] static std::optional<int> slotForTime(const QDateTime& t, const SlotRange& range);
    // Top of the slot holding t (any index).
    [[nodiscard]] static double pixelPositionForTime(const QDateTime& t, const SlotRange& range, int slotHeight);
    // Where a scroll to t goes (slot index), none when outside the slots.
    [[nodiscard]] static std::optional<int> scrollIndexFor(const QDateTime& t, const SlotRange& range);

    // The drawn items of one day over a layer `width` wide. `shownMinutes`
    // gives an item's length as shown (live resize, override, else stored).
    // In overflow the lanes from `laneOffset` on (cyclic) fill the width and
    // the others are not drawn.
    [[nodiscard]] static DayLayout placeItems(const QDate& day, const std::vector<Task>& items, double width,
                                              const SlotRange& range, const TimeSlotGeometry& geometry,
                                              const std::function<int(const Task&)>& shownMinutes,
                                              int laneOffset = 0);
    // Overflow arrows: offsets step modulo the lane count.
    [[nodiscard]] static int stepLaneOffset(int offset, int laneCount, bool forward);

    // Items above the visible part and below it, by their slot tops.
    [[nodiscard]] static BandCounts countAboveBelow(const std::vector<QDateTime>& starts, const SlotRange& range,
                                                    const TimeSlotGeometry& geometry, double offset, double viewport);
    // True while the highlighted time's slot is in view.
    [[nodiscard]] static bool highlightInView(const QDateTime& highlight, const SlotRange& range,
                                              const TimeSlotGeometry& geometry, double offset, double viewport);
    // An order item starting less than a whole minute from `highlightDate`.
    [[nodiscard]] static bool shouldHighlight(const Task& item, bool highlightActive,
                                              const std::optional<QDateTime>& highlightDate);

    // Earliest open item of the days: tasks not completed, orders neither
    // completed nor cancelled; an order wins only when strictly earlier.
    [[nodiscard]] static std::optional<QDateTime> firstOpenItem(const std::vector<QDate>& days,
                                                                const std::vector<Task>& tasks,
                                                                const std::vector<OrderEvent>& orders);
    // Starts of every task and order on the days (completed and cancelled too).
    [[nodiscard]] static std::vector<QDateTime> startsOnDays(const std::vector<QDate>& days,
                                                             const std::vector<Task>& tasks,
                                                             const std::vector<OrderEvent>& orders);

    // Monday to Sunday of the week holding `date` (calendar days).
    [[nodiscard]] static std::array<QDate, 7> weekDays(const QDate& date);
    // Another day or week: calendar days, the time of day kept.
    [[nodiscard]] static QDateTime addDaysKeepingTime(const QDateTime& moment, int days);

    // The slot is current: `day` is today and now lies in it by the clock.
    [[nodiscard]] static bool isCurrentSlot(const QDate& day, const TimeSlot& slot, const QDateTime& now);

    // "[<now>] Rescheduled from <old> to <new>": times on one day, dates for
    // the same clock time on other days, else both.
    [[nodiscard]] static QString moveHistoryLine(const QDateTime& from, const QDateTime& to, const QDateTime& now);
    [[nodiscard]] static QString durationHistoryLine(int from, int to, const QDateTime& now);

    // Overrides the new list already agrees with are dropped.
    static void pruneOverrides(QHash<qint64, int>& overrides, const std::vector<Task>& tasks);
};

}  // namespace orvo
