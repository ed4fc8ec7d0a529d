/*
 * Turns an order, a moment or a count into short English or Arabic texts. State is first reduced
 * to an enum value (badge, time of day) and a second function words that value, so rules and
 * wording can change apart. Nothing here reads the clock: the caller passes `now`, and texts shown
 * together agree only when they get the same one.
 */
#include "app/features/calendar/services/scheduled_order_formats.h"

#include <QStringList>

namespace orvo {

namespace {

enum class Unit { day, hour, minute };

// The callers here pass n of at least 1. Arabic has a worded form for 1 and one plural pattern for
// other counts; English adds "s" except for 1.
QString unitCount(qint64 n, Unit unit, bool arabic)
{
    if (arabic) {
        if (n == 1) {
            switch (unit) {
            case Unit::day: return QStringLiteral("يوم واحد");
            case Unit::hour: return QStringLiteral("ساعة واحدة");
            case Unit::minute: return QStringLiteral("دقيقة واحدة");
            }
        }
        switch (unit) {
        case Unit::day: return QStringLiteral("%1 أيام").arg(n);
        case Unit::hour: return QStringLiteral("%1 ساعات").arg(n);
        case Unit::minute: return QStringLiteral("%1 دقائق").arg(n);
        }
    }
    const char* word = unit == Unit::day ? "day" : unit == Unit::hour ? "hour" : "minute";
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(word)).arg(n == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

bool ScheduledOrderFormats::isOverdue(const OrderEvent& order, const QDateTime& now)
{
    // The comparison is strict: an order due exactly at `now` is not overdue yet.
    return order.dateTime < now && !order.isCancelled && !order.isCompleted && !order.isPostponed;
}

ScheduledOrderFormats::Badge ScheduledOrderFormats::badge(const OrderEvent& order, const QDateTime& now)
{
    // Overdue can be tested first because isOverdue() already rules out the three flags below.
    // Among those flags the order decides: an order both cancelled and completed shows as
    // cancelled.
    if (isOverdue(order, now)) return Badge::overdue;
    if (order.isCancelled) return Badge::cancelled;
    if (order.isCompleted) return Badge::done;
    if (order.isPostponed) return Badge::later;
    return Badge::pending;
}

QString ScheduledOrderFormats::badgeText(Badge badge, bool arabic)
{
    switch (badge) {
    case Badge::overdue: return arabic ? QStringLiteral("متأخر") : QStringLiteral("OVERDUE");
    case Badge::cancelled: return arabic ? QStringLiteral("ملغى") : QStringLiteral("CANCELLED");
    case Badge::done: return arabic ? QStringLiteral("مكتمل") : QStringLiteral("DONE");
    case Badge::later: return arabic ? QStringLiteral("لاحقاً") : QStringLiteral("LATER");
    case Badge::pending: break;
    }
    return arabic ? QStringLiteral("قيد الانتظار") : QStringLiteral("PENDING");
}

QString ScheduledOrderFormats::timeUntil(const QDateTime& when, const QDateTime& now, bool arabic)
{
    // Whole units truncated toward zero.
    const qint64 minutes = now.msecsTo(when) / 60000;
    // Each unit is cut down from the one before: 47 h 59 min ahead is 2879 minutes, 47 hours and 1
    // day, so it reads "1 day from now".
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    const auto ahead = [&](qint64 n, Unit unit) {
        return arabic ? QStringLiteral("بعد ") + unitCount(n, unit, true)
                      : unitCount(n, unit, false) + QStringLiteral(" from now");
    };
    if (days >= 1) return ahead(days, Unit::day);
    if (hours >= 1) return ahead(hours, Unit::hour);
    if (minutes >= 1) return ahead(minutes, Unit::minute);
    // Less than a full minute either way truncates to 0, so an open order 59 seconds late reads
    // "Due now" here although isOverdue() is already true.
    if (minutes == 0) return arabic ? QStringLiteral("مستحق الآن") : QStringLiteral("Due now");
    const qint64 late = -minutes;
    // `late` is at least 1 here. Up to 59 it stays in minutes, 60 to 1439 become hours, and from
    // 1440 on days: 1439 gives 23 hours, 1440 gives 1 day.
    const qint64 n = late <= 59 ? late : late < 1440 ? late / 60 : late / 1440;
    const Unit unit = late <= 59 ? Unit::minute : late < 1440 ? Unit::hour : Unit::day;
    return arabic ? QStringLiteral("متأخر بـ ") + unitCount(n, unit, true)
                  : unitCount(n, unit, false) + QStringLiteral(" overdue");
}

QString ScheduledOrderFormats::shortDate(const QDateTime& when, const QDateTime& now, bool arabic)
{
    // Each date is taken in its value's own time zone, so `when` and `now` need the same one for
    // "Today" to be right. Past days get the month form, yesterday included.
    const QDate day = when.date();
    if (day == now.date()) return arabic ? QStringLiteral("اليوم") : QStringLiteral("Today");
    if (day == now.date().addDays(1)) return arabic ? QStringLiteral("غداً") : QStringLiteral("Tomorrow");
    static const QStringList en = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const QStringList ar = {"يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو",
                                   "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};
    // `when` must be valid: month() then runs from 1 to 12 and the lists from 0 to 11.
    return (arabic ? ar : en).at(day.month() - 1) + QLatin1Char(' ') + QString::number(day.day());
}

QString ScheduledOrderFormats::displayTitle(const QString& title)
{
    // Only a hyphen with a space on both sides cuts the title, so one inside a word or number
    // stays.
    const qsizetype at = title.indexOf(QStringLiteral(" - "));
    return at < 0 ? title : title.left(at);
}

ScheduledOrderFormats::TimeOfDay ScheduledOrderFormats::timeOfDay(int hour)
{
    // The upper bounds are exclusive: 12 is afternoon, 17 evening and 21 night. Hours 21 to 23 and
    // 0 to 4 match no test and end as night, as does any number outside the day.
    if (hour >= 5 && hour < 12) return TimeOfDay::morning;
    if (hour >= 12 && hour < 17) return TimeOfDay::afternoon;
    if (hour >= 17 && hour < 21) return TimeOfDay::evening;
    return TimeOfDay::night;
}

QString ScheduledOrderFormats::timeOfDayLabel(TimeOfDay part, bool arabic)
{
    switch (part) {
    // The hours in these labels repeat the bounds in timeOfDay(); change both together.
    case TimeOfDay::morning: return arabic ? QStringLiteral("صباحاً (5 ص – 12 م)") : QStringLiteral("Morning (5 AM – 12 PM)");
    case TimeOfDay::afternoon:
        return arabic ? QStringLiteral("بعد الظهر (12 م – 5 م)") : QStringLiteral("Afternoon (12 PM – 5 PM)");
    case TimeOfDay::evening: return arabic ? QStringLiteral("مساءً (5 م – 9 م)") : QStringLiteral("Evening (5 PM – 9 PM)");
    case TimeOfDay::night: break;
    }
    return arabic ? QStringLiteral("ليلاً (9 م – 5 ص)") : QStringLiteral("Night (9 PM – 5 AM)");
}

QString ScheduledOrderFormats::itemCount(int n, bool arabic)
{
    // Zero takes the plural pattern in both languages, here and in orderCount().
    if (arabic) return n == 1 ? QStringLiteral("عنصر واحد") : QStringLiteral("%1 عناصر").arg(n);
    return n == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(n);
}

QString ScheduledOrderFormats::orderCount(int n, bool arabic)
{
    if (arabic) return n == 1 ? QStringLiteral("طلب واحد") : QStringLiteral("%1 طلبات").arg(n);
    return n == 1 ? QStringLiteral("1 order") : QStringLiteral("%1 orders").arg(n);
}

QString ScheduledOrderFormats::walkInName(bool arabic)
{
    return arabic ? QStringLiteral("عميل زائر") : QStringLiteral("Walk-in Customer");
}

}  // namespace orvo
