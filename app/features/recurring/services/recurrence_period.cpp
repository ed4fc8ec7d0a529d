#include "app/features/recurring/services/recurrence_period.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace orvo {

namespace {

// The local instant showing `day` at `time`: the earlier of two when the
// clock goes back over it; past the gap (the offset before it) when the
// clock skips it.
QDateTime localWallTime(const QDate& day, const QTime& time)
{
    const QDateTime wall(day, time, Qt::UTC);
    const int before = QDateTime(day.addDays(-1), time, Qt::LocalTime).offsetFromUtc();
    const int after = QDateTime(day.addDays(1), time, Qt::LocalTime).offsetFromUtc();
    std::optional<QDateTime> best;
    for (const int offset : {before, after}) {
        const QDateTime candidate = wall.addSecs(-offset).toLocalTime();
        if (candidate.date() != day || candidate.time() != time) continue;
        if (!best || candidate < *best) best = candidate;
    }
    return best ? *best : wall.addSecs(-before).toLocalTime();
}

QDateTime addCalendarMonths(const QDateTime& date, qint64 months)
{
    const QDateTime local = date.toLocalTime();
    const QDate day = local.date();
    qint64 month = day.month() + months;
    qint64 year = day.year();
    while (month > 12) {
        month -= 12;
        ++year;
    }
    while (month < 1) {
        month += 12;
        --year;
    }
    const QDate first(int(year), int(month), 1);
    return localWallTime(QDate(first.year(), first.month(), std::min(day.day(), first.daysInMonth())), local.time());
}

}  // namespace

QDateTime RecurrencePeriod::addPeriod(const QDateTime& date, qint64 value, const QString& unit)
{
    const QString u = normalizeUnit(unit);
    // Days and weeks count calendar days on the local clock: as exact hours a
    // daylight-saving change moved the due time by an hour, and a period
    // starting at midnight ended on the day before.
    if (u == QLatin1String("days") || u == QLatin1String("weeks")) {
        const QDateTime local = date.toLocalTime();
        return localWallTime(local.date().addDays(u == QLatin1String("days") ? value : value * 7), local.time());
    }
    // A year is twelve months: 29 February clamps to the 28th outside leap years.
    return addCalendarMonths(date, u == QLatin1String("months") ? value : value * 12);
}

QString RecurrencePeriod::normalizeUnit(const QString& unit)
{
    static const QStringList units = {QStringLiteral("days"), QStringLiteral("weeks"), QStringLiteral("months"),
                                      QStringLiteral("years")};
    const QString normalised = unit.trimmed().toLower();
    if (!units.contains(normalised))
        throw std::invalid_argument(
            (QStringLiteral("Invalid unit: ") + unit + QStringLiteral(". Must be one of: days, weeks, months, years"))
                .toStdString());
    return normalised;
}

bool RecurrencePeriod::isValidPeriod(qint64 value, const QString& unit)
{
    if (value < 1 || value > 999) return false;
    (void)normalizeUnit(unit);
    return true;
}

QString RecurrencePeriod::formatPeriod(qint64 value, const QString& unit)
{
    QString word = normalizeUnit(unit);
    if (value == 1) word.chop(1);
    return QString::number(value) + QLatin1Char(' ') + word;
}

}  // namespace orvo
