/*
 * Turns attendance data into the sizes, counts, texts and colours that a view draws, with each
 * function working from its arguments alone and keeping no state. Chip paging rests on one count,
 * the events plus the "All" chip, which chipPages() and chipsOnPage() must compute alike. Statuses
 * are matched without regard to case against four stored words. Those words are repeated in the
 * colour, symbol and name functions, so a new status has to be added to each of them.
 */
#include "app/features/nursery/widgets/attendance_history_format.h"

#include <cmath>

namespace orvo {

QSize AttendanceHistoryFormat::dialogSize(QSize screen)
{
    // Both limits must be exceeded: 1920 x 1080 gives 800 x 918, while 900 x 800 fails on the
    // width and gives 855 x 720.
    if (screen.width() > 900 && screen.height() > 700) return {800, int(screen.height() * 0.85)};
    return {int(screen.width() * 0.95), int(screen.height() * 0.90)};
}

int AttendanceHistoryFormat::monthRows(QDate anyDayOfMonth)
{
    const QDate first(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
    // dayOfWeek() is 1 for Monday, so dayOfWeek() - 1 blank cells precede the first; adding 6
    // rounds the division up. A 31-day month starting on Saturday gives (6 + 31 - 1 + 6) / 7 = 6
    // rows.
    return (first.dayOfWeek() + first.daysInMonth() - 1 + 6) / 7;
}

AttendanceHistoryFormat::DayChips AttendanceHistoryFormat::dayChips(int records, int pending)
{
    DayChips chips;
    // With 5 records and 4 pending this gives 2 pending, 1 record and 6 more; without records, 4
    // pending give 3 and 1 more. Three chips are filled whenever there are three items, which is
    // why `more` can simply subtract 3.
    chips.pending = std::min(pending, records > 0 ? 2 : 3);
    chips.records = std::min(records, 3 - chips.pending);
    chips.more = std::max(0, records + pending - 3);
    return chips;
}

QString AttendanceHistoryFormat::yearCellText(const std::vector<AttendanceRecord>& records, int year, int month)
{
    int total = 0;
    int present = 0;
    for (const AttendanceRecord& record : records) {
        const QDate day = record.attendanceDate.date();
        if (day.year() != year || day.month() != month) continue;
        ++total;
        if (record.status.compare(QLatin1String("present"), Qt::CaseInsensitive) == 0) ++present;
    }
    // "-" means no records at all; a month with four records and nobody present reads "0/4".
    if (total == 0) return QStringLiteral("-");
    return QStringLiteral("%1/%2").arg(present).arg(total);
}

QString AttendanceHistoryFormat::rateText(const QMap<QString, int>& stats)
{
    const int total = stats.value(QStringLiteral("total"));
    // A missing key reads as 0, so empty statistics end here and never reach the division.
    if (total <= 0) return QStringLiteral("0%");
    const double rate = double(stats.value(QStringLiteral("present"))) / double(total) * 100.0;
    // 1 of 8 is 12.5 and becomes "13%".
    return QStringLiteral("%1%").arg(qint64(std::round(rate)));
}

QString AttendanceHistoryFormat::durationText(qint64 minutes)
{
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    // 45 gives "45m", 60 gives "1h 0m" and 125 gives "2h 5m".
    if (hours < 1) return QStringLiteral("%1m").arg(rest);
    return QStringLiteral("%1h %2m").arg(hours).arg(rest);
}

AttendanceHistoryFormat::ChipLabel AttendanceHistoryFormat::chipLabel(const QString& eventName)
{
    // A name of exactly 15 stays whole; one of 16 is cut to 15 plus the dots, with the full name
    // as tooltip.
    if (eventName.size() <= 15) return {eventName, {}};
    return {eventName.left(15) + QStringLiteral("..."), eventName};
}

// Division rounded up: with five chips a page, 4 events fit on one page beside "All" and 5 need a
// second.
int AttendanceHistoryFormat::chipPages(int events) { return (events + 1 + kChipsPerPage - 1) / kChipsPerPage; }

std::vector<int> AttendanceHistoryFormat::chipsOnPage(int events, int page)
{
    const int count = events + 1;
    std::vector<int> positions;
    const int first = page * kChipsPerPage;
    // With 7 events there are 8 positions: page 1 holds 5, 6 and 7, while page 2 would start at 10
    // and so returns all eight.
    if (first >= count || first < 0) {
        for (int i = 0; i < count; ++i) positions.push_back(i);
        return positions;
    }
    for (int i = first; i < std::min(count, first + kChipsPerPage); ++i) positions.push_back(i);
    return positions;
}

QColor AttendanceHistoryFormat::statusColor(const QString& status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("present")) return QColor(0x4C, 0xAF, 0x50);
    if (s == QLatin1String("absent")) return QColor(0xF4, 0x43, 0x36);
    if (s == QLatin1String("late")) return QColor(0xFF, 0x98, 0x00);
    if (s == QLatin1String("excused")) return QColor(0x21, 0x96, 0xF3);
    return QColor(0x9E, 0x9E, 0x9E);
}

QString AttendanceHistoryFormat::statusSymbol(const QString& status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("present")) return QStringLiteral("\u2714");
    if (s == QLatin1String("absent")) return QStringLiteral("\u2716");
    if (s == QLatin1String("late")) return QStringLiteral("\u23F1");
    if (s == QLatin1String("excused")) return QStringLiteral("\u2139");
    return QStringLiteral("?");
}

QString AttendanceHistoryFormat::statusName(const QString& status, bool english)
{
    static const struct {
        const char* stored;
        const char* arabic;
    } names[] = {{"present", "حاضر"}, {"absent", "غائب"}, {"late", "متأخر"}, {"excused", "غياب بعذر"}};
    const QString s = status.toLower();
    for (const auto& name : names)
        if (s == QLatin1String(name.stored)) return english ? s.toUpper() : QString::fromUtf8(name.arabic);
    // An unknown status keeps its stored spelling outside English, so `status` is returned and not
    // the lowered copy.
    return english ? status.toUpper() : status;
}

std::vector<AttendanceRecord> AttendanceHistoryFormat::recordsInHour(const std::vector<AttendanceRecord>& dayRecords,
                                                                     int hour, int limit)
{
    std::vector<AttendanceRecord> shown;
    for (const AttendanceRecord& record : dayRecords) {
        // Checked before each record, so a limit of 0 gives an empty list. The first matches in
        // the given order are kept; nothing is sorted here.
        if (int(shown.size()) >= limit) break;
        // Records without a check-in time belong to no hour and are skipped; 08:59 counts for hour
        // 8.
        if (record.checkInTime && record.checkInTime->time().hour() == hour) shown.push_back(record);
    }
    return shown;
}

}  // namespace orvo
