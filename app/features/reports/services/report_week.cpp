/*
 * Finds a language's first weekday through Qt's locale data and counts back to it from a given
 * day.
 */
#include "app/features/reports/services/report_week.h"

#include <QLocale>

namespace orvo {

Qt::DayOfWeek ReportWeek::firstDay(const QString& localeName)
{
    return QLocale(localeName).firstDayOfWeek();
}

QDate ReportWeek::start(const QDate& today, Qt::DayOfWeek firstDay)
{
    // Adding 7 keeps the remainder from going negative: Monday (1) with weeks from Saturday (6)
    // goes back 2 days.
    return today.addDays(-((today.dayOfWeek() - static_cast<int>(firstDay) + 7) % 7));
}

}  // namespace orvo
