// The locale a month view names its days and months in: the program's
// language; Arabic with the month names and Western digits the rest of the
// program writes its days with. UI thread.
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace orvo {

[[nodiscard]] inline QLocale calendarLocale(bool english)
{
    return english ? QLocale(QLocale::English) : QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates);
}

[[nodiscard]] inline QLocale calendarLocale()
{
    return calendarLocale(AppLocalizations::of().localeName() == QLatin1String("en"));
}

// A day or time written with `pattern` in the program's language: Arabic
// month and day names with Western digits, as the program's other dates.
[[nodiscard]] inline QString inCalendarLanguage(const QDate& day, const QString& pattern)
{
    if (AppLocalizations::of().localeName() == QLatin1String("en")) return QLocale(QLocale::English).toString(day, pattern);
    return westernDigits(QLocale(QLocale::Arabic).toString(day, pattern));
}

[[nodiscard]] inline QString inCalendarLanguage(const QTime& time, const QString& pattern)
{
    if (AppLocalizations::of().localeName() == QLatin1String("en")) return QLocale(QLocale::English).toString(time, pattern);
    // Arabic reads a 24-hour clock, figures left to right.
    return QLocale(QLocale::English).toString(time, QStringLiteral("HH:mm"));
}

// A record's day as the people and school cards write it: English in
// `englishPattern` ("MMM d, yyyy"); Arabic "5 مارس، 2026", after the weekday
// when the pattern names one ("الخميس، 5 مارس، 2026"), Western digits.
[[nodiscard]] inline QString cardDay(bool english, const QDate& day, const QString& englishPattern)
{
    if (english) return QLocale(QLocale::English).toString(day, englishPattern);
    const QLocale arabic(QLocale::Arabic);
    const QString date = QStringLiteral("%1 %2، %3").arg(day.day()).arg(arabic.monthName(day.month(), QLocale::LongFormat)).arg(day.year());
    if (!englishPattern.contains(QLatin1String("dddd"))) return date;
    return arabic.dayName(day.dayOfWeek(), QLocale::LongFormat) + QStringLiteral("، ") + date;
}

// A moment the same way, its time after the day when the pattern names one
// (Arabic on a 24-hour clock).
[[nodiscard]] inline QString cardMoment(bool english, const QDateTime& moment, const QString& englishPattern)
{
    if (english) return QLocale(QLocale::English).toString(moment, englishPattern);
    const QString day = cardDay(false, moment.date(), englishPattern);
    const bool timed = englishPattern.contains(QLatin1Char('H')) || englishPattern.contains(QLatin1Char('h'));
    return timed ? day + QLatin1Char(' ') + QLocale(QLocale::English).toString(moment.time(), QStringLiteral("HH:mm")) : day;
}

}  // namespace orvo
