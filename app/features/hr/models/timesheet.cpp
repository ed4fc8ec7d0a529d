#include "app/features/hr/models/timesheet.h"

#include "app/utils/search_text.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <map>

namespace orvo {

QString TimeEntry::formattedHours(double hours)
{
    // Whole minutes first, so 7.999 reads 8:00 and never 7:60.
    const long long minutes = std::llround(hours * 60.0);
    const long long whole = std::llabs(minutes);
    return QString::fromLatin1(minutes < 0 ? "-" : "") + QString::number(whole / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
}

std::optional<double> TimeEntry::parseHours(const QString& text)
{
    // Arabic-Indic digits were matched as digits and then read as 0 hours.
    const QString t = latinNumberText(text.trimmed());
    if (t.isEmpty()) return 0.0;
    double hours = 0;
    if (t.contains(QLatin1Char(':'))) {
        static const QRegularExpression clock(QStringLiteral("^([0-9]{1,2}):([0-9]{1,2})$"));
        const auto match = clock.match(t);
        if (!match.hasMatch()) return std::nullopt;
        const int minutes = match.captured(2).toInt();
        if (minutes >= 60) return std::nullopt;
        hours = match.captured(1).toInt() + minutes / 60.0;
    } else {
        bool ok = false;
        hours = t.toDouble(&ok);
        if (!ok || !std::isfinite(hours)) return std::nullopt;
    }
    if (hours < 0 || hours > 24) return std::nullopt;
    return hours;
}

Timesheet Timesheet::copyWith(std::vector<TimeEntry> newEntries) const
{
    Timesheet t = *this;
    t.entries = std::move(newEntries);
    return t;
}

double Timesheet::totalHours() const
{
    // One entry a day, the one read last, as the grid shows it: a day that
    // two devices each filled in before they synced is not counted twice.
    std::map<QDate, double> byDay;
    for (const auto& e : entries) byDay[e.day()] = e.hours;
    double total = 0;
    for (const auto& [day, hours] : byDay) total += hours;
    return total;
}

QDate Timesheet::mondayOf(const QDate& day) { return day.addDays(1 - day.dayOfWeek()); }

QString Timesheet::weekRangeText(const QDate& monday)
{
    const QLocale english(QLocale::English);
    return english.toString(monday, QStringLiteral("MMM d")) + QStringLiteral(" - ") +
           english.toString(monday.addDays(6), QStringLiteral("MMM d, yyyy"));
}

}  // namespace orvo
