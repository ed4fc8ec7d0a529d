/*
 * Computes day ranges from a quick choice or a typed N, and tests the chosen start and end against
 * the same ranges to decide which pill is lit. Both ends of a range are included, and today is
 * passed in rather than read from a clock. The rest is the picker's small state: a chosen day, a
 * shown month that may move away from it, and a flag that tells whether the initial date still
 * stands.
 */
#include "app/features/reports/widgets/report_date_range.h"

#include "app/features/reports/services/report_week.h"
#include "app/utils/search_text.h"

#include <QTime>

#include <algorithm>

namespace orvo {

namespace {

bool sameDay(const std::optional<QDateTime>& at, const QDate& day)
{
    return at && at->date() == day;
}

bool matches(const DayRange& range, const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    return sameDay(start, range.first) && sameDay(end, range.second);
}

}  // namespace

QDate ReportDateRange::startOfWeek(const QDate& today, Qt::DayOfWeek firstDay)
{
    return ReportWeek::start(today, firstDay);
}

// On Thursday 7 March 2024, with weeks from Monday, this week is 4 to 7 March, last week 26
// February to 3 March and last month 1 to 29 February.
DayRange ReportDateRange::quickRange(QuickRange range, const QDate& today, Qt::DayOfWeek firstDay)
{
    const QDate week = startOfWeek(today, firstDay);
    const QDate monthStart(today.year(), today.month(), 1);
    switch (range) {
    case QuickRange::today: return {today, today};
    case QuickRange::thisWeek: return {week, today};
    case QuickRange::lastWeek: return {week.addDays(-7), week.addDays(-1)};
    case QuickRange::thisMonth: return {monthStart, today};
    case QuickRange::lastMonth: break;
    }
    return {monthStart.addMonths(-1), monthStart.addDays(-1)};
}

std::optional<DayRange> ReportDateRange::lastNDays(const QString& text, const QDate& today)
{
    bool ok = false;
    // Typed on an Arabic or Persian keyboard, "٣٠" is 30 days.
    const qint64 n = latinNumberText(text.trimmed()).toLongLong(&ok);
    // A number too long for 64 bits fails to parse and gives no range, whereas 5000 is cut to
    // 3650.
    if (!ok || n < 1) return std::nullopt;
    const qint64 days = std::min<qint64>(n, kMaxLastDays);
    // Today is one of the N days: 7 on 7 March gives 1 to 7 March.
    return DayRange{today.addDays(-(days - 1)), today};
}

bool ReportDateRange::isSelected(QuickRange range, const std::optional<QDateTime>& start,
                                 const std::optional<QDateTime>& end, const QDate& today, Qt::DayOfWeek firstDay)
{
    if (!start || !end) return false;
    const auto hit = [&](QuickRange r) { return matches(quickRange(r, today, firstDay), start, end); };
    switch (range) {
    case QuickRange::today: return hit(QuickRange::today);
    case QuickRange::thisWeek: return hit(QuickRange::thisWeek) && !hit(QuickRange::today);
    // When a month starts with the week, as on Monday 1 April 2024, both ranges on 3 April are 1
    // to 3 April, and only the week's pill lights.
    case QuickRange::thisMonth:
        return hit(QuickRange::thisMonth) && !hit(QuickRange::today) && !hit(QuickRange::thisWeek);
    case QuickRange::lastWeek: return hit(QuickRange::lastWeek);
    case QuickRange::lastMonth: break;
    }
    return hit(QuickRange::lastMonth);
}

bool ReportDateRange::isLastNSelected(const QString& text, const std::optional<QDateTime>& start,
                                      const std::optional<QDateTime>& end, const QDate& today,
                                      Qt::DayOfWeek firstDay)
{
    bool ok = false;
    const qint64 n = latinNumberText(text.trimmed()).toLongLong(&ok);
    if (!ok || n < 1 || !start || !end) return false;
    // The typed N itself, not the cut one: 5000 does not match the 3650 days applied.
    if (!sameDay(start, today.addDays(-(n - 1))) || !sameDay(end, today)) return false;
    // On 7 March an N of 7 covers the same days as this month, and that pill takes it.
    for (QuickRange r : {QuickRange::today, QuickRange::thisWeek, QuickRange::lastWeek, QuickRange::thisMonth,
                         QuickRange::lastMonth}) {
        if (isSelected(r, start, end, today, firstDay)) return false;
    }
    return true;
}

QString ReportDateRange::formatDate(const QDate& day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString ReportDateRange::ageText(qint64 seconds)
{
    // A clock set back can give a negative age, which reads 0s. The divisions below round down:
    // 3599 seconds read 59m.
    seconds = std::max<qint64>(seconds, 0);
    if (seconds < 60) return QStringLiteral("%1s").arg(seconds);
    if (seconds < 3600) return QStringLiteral("%1m").arg(seconds / 60);
    return QStringLiteral("%1h").arg(seconds / 3600);
}

MonthGridSelection::MonthGridSelection(const QDateTime& initial)
    : initial_(initial), selected_(initial.date()), shownYear_(initial.date().year()),
      shownMonth_(initial.date().month())
{
}

int MonthGridSelection::daysIn(int year, int month)
{
    return QDate(year, month, 1).addMonths(1).addDays(-1).day();
}

void MonthGridSelection::changeMonth(int month)
{
    shownMonth_ = month;
    // 31 January becomes 29 February in 2024, and a further move to March gives 29 March: the cut
    // is not undone. The day also moves to the shown year if the choice was in another.
    selected_ = QDate(shownYear_, month, std::clamp(selected_.day(), 1, daysIn(shownYear_, month)));
    changed_ = true;
}

void MonthGridSelection::changeYear(int step)
{
    shownYear_ += step;
    if (shownYear_ == 0) shownYear_ += step;  // the calendar has no year 0
    selected_ = QDate(shownYear_, shownMonth_, std::min(selected_.day(), daysIn(shownYear_, shownMonth_)));
    changed_ = true;
}

void MonthGridSelection::pickDay(const QDate& day)
{
    selected_ = day;
    shownYear_ = day.year();
    shownMonth_ = day.month();
    changed_ = true;
}

// changed_ stays as it was, so paging alone still answers the initial date with its time.
void MonthGridSelection::showMonth(int year, int month)
{
    shownYear_ = year;
    shownMonth_ = month;
}

QDateTime MonthGridSelection::selected() const
{
    // Unchanged, OK answers the initial date with its time of day.
    if (!changed_) return initial_;
    // Picking the initial day again counts as a change too, and answers its midnight.
    return QDateTime(selected_, QTime(0, 0));
}

}  // namespace orvo
