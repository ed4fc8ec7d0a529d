/*
 * Answers the calendar's display preferences as plain values, so a view can ask without handling
 * errors. The getters go through readInteger, which tells an absent value (none) from an unusable
 * one (an exception); the exception is logged where it is caught and a default takes its place.
 * The view mode goes both ways as its enum number, so what setViewMode writes getViewMode reads
 * back.
 */
#include "app/features/calendar/services/time_slot_settings_service.h"

#include "app/core/app_logger.h"
#include "app/core/preferences.h"

#include <QSettings>

#include <exception>
#include <optional>

namespace orvo {

namespace {

// The integer under the key; none when absent. Throws when the value is not an integer.
std::optional<qint64> readInteger(const char* key)
{
    const auto settings = Preferences::open();
    if (settings->status() != QSettings::NoError) throw std::runtime_error("The preference store cannot be read");
    const QVariant value = settings->value(QLatin1String(key));
    if (!value.isValid()) return std::nullopt;
    bool ok = false;
    // Read through its text, so a number kept as a string parses too: " 45 " gives 45, while "4.5"
    // or an empty text throws.
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (!ok) throw std::runtime_error("\"" + value.toString().toStdString() + "\" is not an integer");
    return number;
}

int readSlotSetting(const char* key, int fallback, const char* errorMessage)
{
    try {
        const auto value = readInteger(key);
        return value ? int(*value) : fallback;
    } catch (const std::exception& error) {
        AppLogger::e(QString::fromLatin1(errorMessage), error);
        return fallback;
    }
}

}  // namespace

int TimeSlotSettingsService::getSlotDuration()
{
    return readSlotSetting(kSlotDurationKey, 30, "Error loading slot duration");
}

int TimeSlotSettingsService::getStartHour()
{
    return readSlotSetting(kStartHourKey, 0, "Error loading start hour");
}

int TimeSlotSettingsService::getEndHour()
{
    return readSlotSetting(kEndHourKey, 24, "Error loading end hour");
}

CalendarViewMode TimeSlotSettingsService::getViewMode()
{
    try {
        const qint64 index = readInteger(kViewModeKey).value_or(0);
        // Checked before the cast, which would accept 7 and give a mode that matches no
        // enumerator. A further mode needs this bound raised and a name in viewModeName.
        if (index < 0 || index > 3) throw std::runtime_error("No view mode has the index " + std::to_string(index));
        return CalendarViewMode(index);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading view mode"), error);
        return CalendarViewMode::month;
    }
}

void TimeSlotSettingsService::setViewMode(CalendarViewMode mode)
{
    try {
        // The enumerator's number is what stays stored, so renumbering the modes would change the
        // meaning of saved choices.
        Preferences::setInt(QLatin1String(kViewModeKey), int(mode));
        AppLogger::i(QStringLiteral("Calendar view mode set to ") + viewModeName(mode));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error saving view mode"), error);
    }
}

QString TimeSlotSettingsService::viewModeName(CalendarViewMode mode)
{
    switch (mode) {
    case CalendarViewMode::month: return QStringLiteral("month");
    case CalendarViewMode::week: return QStringLiteral("week");
    case CalendarViewMode::day: return QStringLiteral("day");
    case CalendarViewMode::allTasks: return QStringLiteral("allTasks");
    }
    return QStringLiteral("month");
}

}  // namespace orvo
