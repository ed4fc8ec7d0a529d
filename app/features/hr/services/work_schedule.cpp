/*
 * Reads a schedule with two separate scans of the lowercased text, one for weekday names and one
 * for times, so the order of days and times in it does not matter. An impossible hour travels on
 * as -1 and is refused later by the same validity check that catches a bad minute. Days never
 * cause a refusal, while a bad time or a wrong order of times does.
 */
#include "app/features/hr/services/work_schedule.h"

#include "app/utils/search_text.h"

#include <QRegularExpression>

#include <set>

namespace orvo {

namespace {

// A weekday name or its usual short form, as a whole word.
const QRegularExpression& dayPattern()
{
    // Matches lowercase only, so the caller lowers the text first.
    static const QRegularExpression re(QStringLiteral(
        "\\b(mon|tue|wed|thu|fri|sat|sun)(?:day|sday|nesday|rsday|urday|s|rs)?\\b"));
    return re;
}

// Monday is 1 and Sunday 7; an unknown key would give 0, the value `parseDays` keeps for "no day
// yet".
int dayNumber(const QString& key)
{
    static const QStringList keys{QStringLiteral("mon"), QStringLiteral("tue"), QStringLiteral("wed"),
                                  QStringLiteral("thu"), QStringLiteral("fri"), QStringLiteral("sat"),
                                  QStringLiteral("sun")};
    return int(keys.indexOf(key)) + 1;
}

bool isRangeDash(QStringView between)
{
    const QString gap = between.toString().trimmed();
    return gap == QLatin1String("-") || gap == QStringLiteral("\u2013") || gap == QLatin1String("to");
}

struct TimeMatch {
    int hour = 0;
    int minute = 0;
};

std::vector<TimeMatch> findTimes(const QString& lower)
{
    // Minutes need a colon unless am/pm says the number is an hour.
    static const QRegularExpression re(
        QStringLiteral("(?<![0-9])([0-9]{1,2})(?::([0-9]{2}))?\\s*(am|pm|a\\.m\\.|p\\.m\\.)?(?![0-9])"));
    std::vector<TimeMatch> out;
    for (auto it = re.globalMatch(lower); it.hasNext();) {
        const auto m = it.next();
        const bool hasMinutes = m.capturedLength(2) > 0;
        const QString suffix = m.captured(3);
        // A bare number is passed over, so "9-17" yields no time at all and both defaults apply.
        if (!hasMinutes && suffix.isEmpty()) continue;
        // "5 pm" becomes 17, "12 pm" stays 12 and "12 am" becomes 0.
        TimeMatch t{m.captured(1).toInt(), hasMinutes ? m.captured(2).toInt() : 0};
        if (!suffix.isEmpty()) {
            if (t.hour < 1 || t.hour > 12) t.hour = -1;  // "13 pm" is no time
            else if (suffix.startsWith(QLatin1Char('p')) && t.hour != 12) t.hour += 12;
            else if (suffix.startsWith(QLatin1Char('a')) && t.hour == 12) t.hour = 0;
        }
        out.push_back(t);
    }
    return out;
}

}  // namespace

std::vector<int> WorkSchedule::parseDays(const QString& text)
{
    const QString lower = text.toLower();
    std::set<int> days;
    int previousDay = 0;
    qsizetype previousEnd = -1;
    for (auto it = dayPattern().globalMatch(lower); it.hasNext();) {
        const auto m = it.next();
        const int day = dayNumber(m.captured(1));
        // Only a dash or "to" alone between two names makes a range: "Mon, Fri" is two days,
        // "Mon-Fri" five.
        if (previousDay && isRangeDash(QStringView(lower).mid(previousEnd, m.capturedStart() - previousEnd))) {
            // Steps past Sunday back to Monday: "Sun-Thu" inserts 7, 1, 2, 3, 4, which the set
            // hands back as 1, 2, 3, 4, 7.
            for (int d = previousDay;; d = d % 7 + 1) {
                days.insert(d);
                if (d == day) break;
            }
        }
        days.insert(day);
        previousDay = day;
        previousEnd = m.capturedEnd();
    }
    if (days.empty()) return {1, 2, 3, 4, 5};
    return {days.begin(), days.end()};
}

std::optional<WorkSchedule> WorkSchedule::parse(const QString& text, QString* problem)
{
    auto refuse = [problem](const QString& why) -> std::optional<WorkSchedule> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    // Arabic-Indic digits matched as digits and were read as midnight.
    const auto times = findTimes(latinNumberText(text).toLower());
    WorkSchedule s;
    s.days = parseDays(text);
    // An hour of -1 or a minute of 75 makes an invalid QTime, caught below.
    s.start = times.size() > 0 ? QTime(times[0].hour, times[0].minute) : QTime(8, 0);
    s.end = times.size() > 1 ? QTime(times[1].hour, times[1].minute) : QTime(16, 0);
    if (!s.start.isValid() || !s.end.isValid()) return refuse(QStringLiteral("a time of the schedule is not a time of day"));
    // Equal times and shifts over midnight ("22:00-06:00") are refused too, as is "5 pm" alone,
    // whose end defaults to 16:00.
    if (s.end <= s.start) return refuse(QStringLiteral("the schedule ends before it starts"));
    return s;
}

}  // namespace orvo
