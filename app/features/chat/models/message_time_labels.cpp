/*
 * Turns a moment and a passed-in `now` into the chat's date words, in English or Arabic through
 * chat_text::pick. Both moments go to local time before their calendar days are compared, so
 * midnight, not a span of 24 hours, parts today from yesterday. dateSeparator() and bubbleTime()
 * walk the same ladder of today, yesterday, weekday and full date, while floatingLabelIndex()
 * needs just a scroll distance and a message count.
 */
#include "app/features/chat/models/message_time_labels.h"
#include "app/features/chat/models/chat_texts.h"

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

QString dayMonthYear(const QDate& d)
{
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

// Indexed by QDate::dayOfWeek() - 1, so Monday, which Qt numbers 1, must stay first.
const char* const kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const kWeekdaysShort[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
// Arabic has no short weekday names; the bubble shows the whole name.
const char* const kWeekdaysAr[] = {"الاثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة", "السبت", "الأحد"};

}  // namespace

QString MessageTimeLabels::clock(const QTime& time)
{
    const int hour = time.hour();
    // Hours 0 and 12 both show as 12; 13 becomes 1.
    const int dial = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(dial)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? chat_text::pick("AM", "ص") : chat_text::pick("PM", "م"));
}

QString MessageTimeLabels::dateSeparator(const QDateTime& when, const QDateTime& now)
{
    const QDate d = when.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (d == today) return chat_text::pick("Today", "اليوم");
    if (d == today.addDays(-1)) return chat_text::pick("Yesterday", "أمس");
    if (d.daysTo(today) < 7) return chat_text::pick(kWeekdays[d.dayOfWeek() - 1], kWeekdaysAr[d.dayOfWeek() - 1]);
    return dayMonthYear(d);
}

QString MessageTimeLabels::bubbleTime(const QDateTime& when, const QDateTime& now)
{
    const QDateTime local = when.toLocalTime();
    const QDate d = local.date();
    const QDate today = now.toLocalTime().date();
    const QString time = clock(local.time());
    if (d == today) return time;
    if (d == today.addDays(-1)) return chat_text::pick("Yesterday ", "أمس ") + time;
    if (d.daysTo(today) < 7) return chat_text::pick(kWeekdaysShort[d.dayOfWeek() - 1], kWeekdaysAr[d.dayOfWeek() - 1]) + QLatin1Char(' ') + time;
    return dayMonthYear(d) + QLatin1Char(' ') + time;
}

int MessageTimeLabels::floatingLabelIndex(double offsetFromBottom, int messageCount)
{
    // The negated test makes a NaN offset give -1 too; exactly 100 still shows no label.
    if (messageCount <= 0 || !(offsetFromBottom > floatingLabelMinOffset)) return -1;
    const double guess = std::round(offsetFromBottom / estimatedRowHeight);
    // Clamped as a double before the cast, so a huge offset cannot overflow int. 250 px gives
    // round(3.125) = 3, or 1 in a list of two.
    return int(std::clamp(guess, 0.0, double(messageCount - 1)));
}

}  // namespace orvo
