/*
 * Stores the calendar selection under three preference keys (a calendar id, an all-calendars flag
 * and an orders-only flag) and resolves it against the loaded calendars. save writes the keys so
 * that restore, which reads them in a fixed precedence, finds no leftover of an earlier choice.
 * Exceptions on either path are logged and not passed on.
 */
#include "app/features/calendar/services/calendar_choice.h"

#include "app/core/app_logger.h"
#include "app/core/preferences.h"

#include <algorithm>
#include <stdexcept>

namespace orvo::calendar_choice {

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// The first calendar marked default wins. The result points into the caller's vector and is valid
// as long as that is unchanged.
const db::Calendar* defaultCalendar(const std::vector<db::Calendar>& calendars)
{
    const auto it = std::find_if(calendars.begin(), calendars.end(), [](const db::Calendar& c) { return c.isDefault; });
    return it == calendars.end() ? nullptr : &*it;
}

qint64 requireDefault(const std::vector<db::Calendar>& calendars)
{
    const db::Calendar* found = defaultCalendar(calendars);
    if (!found) throw std::runtime_error("No default calendar");
    return found->id;
}

CalendarSelection restoreOrThrow(const std::vector<db::Calendar>& calendars)
{
    const std::optional<qint64> savedId = Preferences::getInt(key(kSelectedCalendarKey));
    // Orders-only takes precedence over a saved id.
    if (Preferences::getBool(key(kOrdersOnlyKey)).value_or(false)) return {std::nullopt, false, true};
    if (!savedId) {
        // A missing flag counts as true, so with nothing stored the result is the
        // default-constructed selection.
        if (Preferences::getBool(key(kAllCalendarsKey)).value_or(true)) return {};
        return {requireDefault(calendars), false, false};
    }
    if (std::any_of(calendars.begin(), calendars.end(), [&](const db::Calendar& c) { return c.id == *savedId; }))
        return {savedId, false, false};
    // Looked up before the stale id is removed: if there is no default, this throws and the
    // preference stays. With 7 saved and calendars 1 (default) and 3, the result is 1 and the 7 is
    // dropped.
    const qint64 fallback = requireDefault(calendars);
    Preferences::remove(key(kSelectedCalendarKey));
    return {fallback, false, false};
}

}  // namespace

CalendarSelection restore(const std::vector<db::Calendar>& calendars)
{
    try {
        return restoreOrThrow(calendars);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading saved calendar selection"), error);
        return {};
    }
}

void save(const CalendarSelection& selection)
{
    try {
        if (selection.calendarId) {
            Preferences::setInt(key(kSelectedCalendarKey), *selection.calendarId);
            Preferences::setBool(key(kAllCalendarsKey), false);
            Preferences::setBool(key(kOrdersOnlyKey), false);
        } else if (selection.attendanceOnly) {
            // No key records attendance-only; these values read back in restore as the default
            // calendar.
            Preferences::setBool(key(kAllCalendarsKey), false);
            Preferences::remove(key(kSelectedCalendarKey));
            Preferences::setBool(key(kOrdersOnlyKey), false);
        } else {
            Preferences::remove(key(kSelectedCalendarKey));
            Preferences::setBool(key(kAllCalendarsKey), !selection.ordersOnly);
            Preferences::setBool(key(kOrdersOnlyKey), selection.ordersOnly);
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error saving calendar selection"), error);
    }
}

QString label(const CalendarSelection& selection, const std::vector<db::Calendar>& calendars)
{
    if (selection.ordersOnly) return QStringLiteral("Orders Only");
    if (selection.attendanceOnly) return QStringLiteral("Attendance Events");
    // An id that is not among the calendars falls through to the last label.
    if (selection.calendarId)
        for (const db::Calendar& c : calendars)
            if (c.id == *selection.calendarId) return c.name;
    return QStringLiteral("All Calendars");
}

std::optional<qint64> calendarForNewTask(const CalendarSelection& selection, const std::vector<db::Calendar>& calendars)
{
    // The selected id is returned without looking it up in `calendars`; then come the default
    // calendar, the first one, and none for an empty list.
    if (selection.calendarId) return selection.calendarId;
    if (const db::Calendar* found = defaultCalendar(calendars)) return found->id;
    if (!calendars.empty()) return calendars.front().id;
    return std::nullopt;
}

}  // namespace orvo::calendar_choice
