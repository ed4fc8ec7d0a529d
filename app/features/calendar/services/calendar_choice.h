// The calendar choice as the preference store keeps it, the selector's label
// for it, and the calendar a new task is filed in. Free functions over the
// loaded calendar list; UI thread (they touch the preference store).
#pragma once

#include "app/data/tables/planning_tables.h"
#include "app/features/calendar/services/calendar_page_items.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo::calendar_choice {

inline constexpr char kSelectedCalendarKey[] = "selected_calendar_id";
inline constexpr char kAllCalendarsKey[] = "all_calendars_selected";
inline constexpr char kOrdersOnlyKey[] = "orders_only_selected";

// The stored choice against `calendars`. Orders only wins; no id means all
// calendars unless "all_calendars_selected" is false (then the default one);
// an id not in the list means the default calendar and the id is forgotten.
// A needed default that is missing logs and answers all calendars. The
// attendance choice is never restored: it comes back as the default calendar.
[[nodiscard]] CalendarSelection restore(const std::vector<db::Calendar>& calendars);
// Writes the keys of `selection`; a failed write is logged, not thrown.
void save(const CalendarSelection& selection);

[[nodiscard]] QString label(const CalendarSelection& selection, const std::vector<db::Calendar>& calendars);
// The chosen calendar, else the first default one, else the first one.
[[nodiscard]] std::optional<qint64> calendarForNewTask(const CalendarSelection& selection,
                                                       const std::vector<db::Calendar>& calendars);

}  // namespace orvo::calendar_choice
