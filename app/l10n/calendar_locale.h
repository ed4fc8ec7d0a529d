// The locale a month view names its days and months in: the program's
// language; Arabic with the month names and Western digits the rest of the
// program writes its days with. UI thread.
#pragma once

#include "app/l10n/app_localizations.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace orvo {

[[nodiscard]] inline QLocale calendarLocale()
{
    return AppLocalizations::of().localeName() == QLatin1String("en") ? QLocale(QLocale::English)
                                                                      : QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates);
}

// A day or time written with `pattern` in the program's language: Arabic
// month and day names with Western digits, as the program's other dates.
[[nodiscard]] inline QString inCalendarLanguage(const QDate& day, const QString& pattern)
{
    if (AppLocalizations::of().localeName() == QLatin1String("en")) return QLocale(QLocale::English).toString(day, pattern);
    QString text = QLocale(QLocale::Arabic).toString(day, pattern);
    for (QChar& c : text)
        if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) c = QChar(u'0' + (c.unicode() - 0x0660));
    return text;
}

[[nodiscard]] inline QString inCalendarLanguage(const QTime& time, const QString& pattern)
{
    if (AppLocalizations::of().localeName() == QLatin1String("en")) return QLocale(QLocale::English).toString(time, pattern);
    // Arabic reads a 24-hour clock, figures left to right.
    return QLocale(QLocale::English).toString(time, QStringLiteral("HH:mm"));
}

}  // namespace orvo
