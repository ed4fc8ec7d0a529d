// The preferences that shape the calendar's time-slot views (slot length,
// visible hours) and the calendar's view mode. No state of its own: every
// call reads the preference store anew; a value that cannot be read is
// logged and its default answered. UI thread.
#pragma once

#include "app/features/calendar/models/time_slot.h"

#include <QString>

#include <vector>

namespace orvo {

enum class CalendarViewMode { month = 0, week = 1, day = 2, allTasks = 3 };

class TimeSlotSettingsService {
public:
    TimeSlotSettingsService() = delete;

    static constexpr char kSlotDurationKey[] = "time_slot_duration_minutes";
    static constexpr char kStartHourKey[] = "time_slot_start_hour";
    static constexpr char kEndHourKey[] = "time_slot_end_hour";
    static constexpr char kViewModeKey[] = "calendar_view_mode";

    [[nodiscard]] static int getSlotDuration();
    [[nodiscard]] static int getStartHour();
    [[nodiscard]] static int getEndHour();
    [[nodiscard]] static CalendarViewMode getViewMode();
    // Stores the mode; a failed write is logged, never thrown.
    static void setViewMode(CalendarViewMode mode);

    [[nodiscard]] static QString viewModeName(CalendarViewMode mode);
    [[nodiscard]] static std::vector<TimeSlot> generateTimeSlotsForDay(const QDateTime& day, int slotDurationMinutes,
                                                                       int startHour, int endHour)
    {
        return orvo::generateTimeSlotsForDay(day, slotDurationMinutes, startHour, endHour);
    }
};

}  // namespace orvo
