/*
 * Lists occurrence days in two stages: the pattern's frequency and options are compiled into a
 * Rule, then a Series walks that rule from the start day. generateEventDates seeks the Series to
 * the range's first day, takes the number of occurrences passed on the way as its running count,
 * and advances until the range, the end date, the occurrence limit or the cap stops it. The Series
 * keeps its position between calls, so seek has to run before current or advance. A throw while
 * the options are read ends in generateEventDates as a logged, empty list.
 */
#include "app/features/nursery/services/recurrence_service.h"

#include "app/core/app_logger.h"
#include "app/data/queries/local_day.h"

#include <QJsonObject>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace orvo {
namespace {

// A pattern compiled into the one shape the walk needs.
struct Rule {
    enum class Kind { everyNDays, weekdays, months };
    enum class MonthDay { startDay, dayOfMonth, nthWeekday };
    Kind kind = Kind::everyNDays;
    // At least 1 wherever it is set, because seek divides by it; weekdays and months rules leave
    // it unread.
    qint64 stepDays = 1;
    std::array<bool, 8> weekdays{};  // index 1 = Monday ... 7 = Sunday
    int weekdayCount = 0;
    int monthStep = 1;
    MonthDay monthDay = MonthDay::startDay;
    // A month too short for the start's day takes its last day (custom
    // months) instead of being skipped (monthly).
    bool clampShortMonths = false;
    int dayOfMonth = 1;
    int weekOfMonth = 1;
    int dayOfWeek = 1;
};

// An integer option; missing or null gives `fallback`, another kind throws.
int intOption(const QJsonObject& options, const char* key, int fallback)
{
    const QJsonValue value = options.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return fallback;
    const double number = value.toDouble();
    if (!value.isDouble() || number != static_cast<double>(static_cast<int>(number)))
        throw std::invalid_argument(std::string("customPattern \"") + key + "\" is not an integer");
    return static_cast<int>(number);
}

// A monthly option read leniently: anything unusable gives none.
std::optional<int> monthlyOption(const QJsonObject& options, const char* key, int low, int high)
{
    const QJsonValue value = options.value(QLatin1String(key));
    if (!value.isDouble()) return std::nullopt;
    const int number = value.toInt(-1);
    if (number < low || number > high) return std::nullopt;
    return number;
}

// Leaves the rule on the start's day unless the chosen type has all its options: "special" with a
// week but no usable weekday changes nothing.
void readMonthlyChoice(const QJsonObject& options, Rule& rule)
{
    const QString type = options.value(QStringLiteral("monthlyType")).toString();
    if (type == QLatin1String("dayOfMonth")) {
        if (const auto day = monthlyOption(options, "dayOfMonth", 1, 31)) {
            rule.monthDay = Rule::MonthDay::dayOfMonth;
            rule.dayOfMonth = *day;
        }
    } else if (type == QLatin1String("special")) {
        const auto week = monthlyOption(options, "weekOfMonth", 1, 5);
        const auto weekday = monthlyOption(options, "dayOfWeek", 1, 7);
        if (week && weekday) {
            rule.monthDay = Rule::MonthDay::nthWeekday;
            rule.weekOfMonth = *week;
            rule.dayOfWeek = *weekday;
        }
    }
}

Rule customRule(const QJsonObject& options)
{
    Rule rule;
    // An interval below 1 is never written; it would never move on.
    const int interval = std::max(1, intOption(options, "interval", 1));
    const QJsonValue unitValue = options.value(QStringLiteral("unit"));
    if (!unitValue.isUndefined() && !unitValue.isNull() && !unitValue.isString())
        throw std::invalid_argument("customPattern \"unit\" is not text");
    const QString unit = unitValue.isString() ? unitValue.toString() : QStringLiteral("days");
    if (unit == QLatin1String("days")) {
        rule.stepDays = interval;
    } else if (unit == QLatin1String("weeks")) {
        rule.stepDays = 7LL * interval;
    } else if (unit == QLatin1String("months")) {
        rule.kind = Rule::Kind::months;
        rule.monthStep = interval;
        rule.clampShortMonths = true;
    }
    return rule;
}

Rule ruleOf(const RecurrencePattern& pattern)
{
    Rule rule;
    switch (pattern.frequency) {
    case RecurrenceFrequency::daily:
        break;
    case RecurrenceFrequency::weekly:
        rule.stepDays = 7;
        // A day listed twice is counted once, since seek multiplies weekdayCount by whole weeks
        // and it must match the days set.
        for (int day : pattern.daysOfWeek.value_or(std::vector<int>{})) {
            // Numbers outside 1-7 are never written; they name no day.
            if (day < 1 || day > 7 || rule.weekdays[day]) continue;
            rule.weekdays[day] = true;
            ++rule.weekdayCount;
        }
        // With no usable day the rule stays a seven-day step from the start; a weekdays rule
        // without a day would make advance loop forever.
        if (rule.weekdayCount > 0) rule.kind = Rule::Kind::weekdays;
        break;
    case RecurrenceFrequency::monthly:
        rule.kind = Rule::Kind::months;
        if (pattern.customPattern) readMonthlyChoice(*pattern.customPattern, rule);
        break;
    case RecurrenceFrequency::custom:
        if (pattern.customPattern) rule = customRule(*pattern.customPattern);
        break;
    }
    return rule;
}

// Week 5 counts back from the month's last day: if that is a Wednesday (3) and Friday (5) is
// wanted, it goes (3 - 5 + 7) % 7 = 5 days back. Other weeks count on from the 1st: when that is a
// Wednesday, the second Monday is 5 + 7 days later, the 13th. Weeks 1 to 4 end by the 28th, so
// they fit every month.
QDate nthWeekday(int year, int month, int week, int weekday)
{
    if (week == 5) {
        const QDate last(year, month, QDate(year, month, 1).daysInMonth());
        return last.addDays(-((last.dayOfWeek() - weekday + 7) % 7));
    }
    const QDate firstDay(year, month, 1);
    return firstDay.addDays((weekday - firstDay.dayOfWeek() + 7) % 7 + 7LL * (week - 1));
}

// The occurrences of a rule in order, from its start.
class Series {
public:
    Series(const Rule& rule, QDate start) : rule_(rule), start_(start) {}

    // Moves to the first occurrence on or after `day` (and the start);
    // returns how many occurrences come before it.
    qint64 seek(QDate day)
    {
        const QDate from = std::max(day, start_);
        switch (rule_.kind) {
        case Rule::Kind::everyNDays: {
            // Rounds up to the next step: with a 7-day step and `from` 10 days after the start,
            // (10 + 6) / 7 = 2, so the walk stands on day 14 with days 0 and 7 behind it.
            const qint64 steps = (start_.daysTo(from) + rule_.stepDays - 1) / rule_.stepDays;
            current_ = start_.addDays(steps * rule_.stepDays);
            return steps;
        }
        case Rule::Kind::weekdays: {
            const qint64 days = start_.daysTo(from);
            // Whole weeks hold weekdayCount occurrences each, and only the rest is checked day by
            // day. For Monday and Wednesday from a Monday start, 10 days give 2 for the week plus
            // 2 for days 7 to 9, so 4.
            qint64 count = days / 7 * rule_.weekdayCount;
            for (qint64 i = days / 7 * 7; i < days; ++i) count += rule_.weekdays[start_.addDays(i).dayOfWeek()];
            current_ = from;
            if (!rule_.weekdays[current_.dayOfWeek()]) advance();
            return count;
        }
        case Rule::Kind::months:
            break;
        }
        qint64 count = 0;
        // Months are walked from the start because some may have no occurrence; monthCandidate
        // moves monthIndex_ past those, so count rises per occurrence, not per month.
        for (monthIndex_ = 0;; ++monthIndex_, ++count) {
            current_ = monthCandidate(monthIndex_);
            if (!current_.isValid() || current_ >= from) break;
        }
        return count;
    }

    [[nodiscard]] QDate current() const { return current_; }

    void advance()
    {
        switch (rule_.kind) {
        case Rule::Kind::everyNDays:
            current_ = current_.addDays(rule_.stepDays);
            return;
        case Rule::Kind::weekdays:
            do current_ = current_.addDays(1);
            while (!rule_.weekdays[current_.dayOfWeek()]);
            return;
        case Rule::Kind::months:
            current_ = monthCandidate(++monthIndex_);
            return;
        }
    }

private:
    static constexpr qint64 kMonthLimit = 120000;  // ten thousand years

    // The occurrence of the k-th stepped month, or of the first month after
    // it that has one on or after the start (k is moved there); invalid
    // past the limit.
    QDate monthCandidate(qint64& k) const
    {
        for (; k < kMonthLimit; ++k) {
            // Months are numbered from year 0 so that a step carries over the year: November 2024
            // with a step of 3 gives 24298 + 3 = 24301, which is year 2025, remainder 1, so
            // February.
            const qint64 index = start_.year() * 12LL + (start_.month() - 1) + k * rule_.monthStep;
            const int year = static_cast<int>(index / 12);
            const int month = static_cast<int>(index % 12) + 1;
            const QDate date = monthDate(year, month);
            if (date.isValid() && date >= start_) return date;
        }
        return {};
    }

    [[nodiscard]] QDate monthDate(int year, int month) const
    {
        const int length = QDate(year, month, 1).daysInMonth();
        switch (rule_.monthDay) {
        case Rule::MonthDay::dayOfMonth:
            return {year, month, std::min(rule_.dayOfMonth, length)};
        case Rule::MonthDay::nthWeekday:
            return nthWeekday(year, month, rule_.weekOfMonth, rule_.dayOfWeek);
        case Rule::MonthDay::startDay:
            break;
        }
        // Taken from the start's day, not from the previous occurrence, so a custom monthly series
        // from 31 January returns to the 31st in March after February's last day.
        if (start_.day() <= length) return {year, month, start_.day()};
        return rule_.clampShortMonths ? QDate(year, month, length) : QDate();
    }

    // Held by reference, so the Rule has to outlive the Series.
    const Rule& rule_;
    QDate start_;
    QDate current_;
    qint64 monthIndex_ = 0;
};

}  // namespace

std::vector<QDate> RecurrenceService::generateEventDates(const RecurrencePattern& pattern, QDate start, QDate first,
                                                         QDate last)
{
    std::vector<QDate> result;
    if (!start.isValid() || !first.isValid() || !last.isValid() || last < first || last < start) return result;
    try {
        const Rule rule = ruleOf(pattern);
        Series series(rule, start);
        // Occurrences before the range use up the limit too: a daily pattern of 10 from the 1st,
        // asked for from the 8th, starts with count 7 and yields the 8th, 9th and 10th.
        qint64 count = series.seek(first);
        const QDate endDay = pattern.endDate ? pattern.endDate->date() : QDate();
        const QDate stop = endDay.isValid() ? std::min(last, endDay) : last;
        const qint64 limit = pattern.occurrences ? *pattern.occurrences : std::numeric_limits<qint64>::max();
        // A day occurs at most once, so the length of the range bounds the list; the clamp covers
        // an end date before `first`, which can make the length negative.
        result.reserve(static_cast<std::size_t>(std::clamp<qint64>(first.daysTo(stop) + 1, 0, kMaxInstances)));
        for (; series.current().isValid() && series.current() <= stop && count < limit; series.advance()) {
            result.push_back(series.current());
            ++count;
            if (result.size() == kMaxInstances) {
                AppLogger::w(QStringLiteral("RecurrenceService: Stopped after 10000 occurrences to prevent infinite loop"));
                break;
            }
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error generating event instances"), error);
        result.clear();
    }
    return result;
}

std::vector<QDateTime> RecurrenceService::generateEventInstances(const RecurrencePattern& pattern,
                                                                 const QDateTime& start, const QDateTime& first,
                                                                 const QDateTime& last)
{
    // Only the dates go in, so the time of day of `start` doesn't carry over to the instances.
    const std::vector<QDate> dates = generateEventDates(pattern, start.date(), first.date(), last.date());
    std::vector<QDateTime> instances;
    instances.reserve(dates.size());
    for (const QDate& date : dates) instances.push_back(LocalDay::startOf(date));
    return instances;
}

}  // namespace orvo
