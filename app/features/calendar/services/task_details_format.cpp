/*
 * Derives display texts from a task's fields and rearranges its description. For the latter,
 * sortDescriptionRecords splits the text into lines, isRecord tells change records from free text,
 * and recordTime dates each record for the sort, with extractTimestamp as its fallback. The
 * remaining functions work from their arguments alone and change nothing.
 */
#include "app/features/calendar/services/task_details_format.h"

#include "app/features/calendar/services/task_date_format.h"

#include <QStringList>

#include <algorithm>

namespace orvo {

namespace {

// The hyphen needs a blank after it: "- moved" is a record, "-5 degrees" is free text.
bool isRecord(const QString& line)
{
    qsizetype i = 0;
    while (i < line.size() && line.at(i).isSpace()) ++i;
    const QStringView t = QStringView(line).mid(i);
    return t.startsWith(QLatin1Char('[')) || t.startsWith(QLatin1String("- "));
}

// A year-less stamp (read as 1970) falls in the latest year that does not put
// it after `now`; a day's slack keeps a stamp from a clock a little ahead.
QDateTime recordTime(const QString& line, const QDateTime& now)
{
    const auto stamp = TaskDateFormat::readHistoryStamp(line);
    // A stamp with its own year needs no guess, and a line without a readable stamp may still end
    // in " on " and a date; extractTimestamp handles both.
    if (!stamp || stamp->date().year() != 1970) return TaskDetailsFormat::extractTimestamp(line);
    const QDate day = stamp->date();
    // With `now` on 2 January 2025 the limit is 3 January: a stamp of 3 January stays in 2025,
    // while 30 December would lie past the limit and falls in 2024.
    const QDate latest = now.date().addDays(1);
    for (int year = latest.year(); year > latest.year() - 8; --year) {
        const QDate candidate(year, day.month(), day.day());
        if (candidate.isValid() && candidate <= latest) return QDateTime(candidate, stamp->time());
    }
    return *stamp;
}

}  // namespace

TaskDetailsFormat::Status TaskDetailsFormat::status(const Task& task, const QDateTime& now)
{
    // The order is the rule: a cancelled task stays cancelled even if completed, and neither can
    // be overdue. A task due exactly at `now` is still pending.
    if (task.isCancelled) return Status::cancelled;
    if (task.isCompleted) return Status::completed;
    if (task.dateTime < now) return Status::overdue;
    return Status::pending;
}

QString TaskDetailsFormat::statusText(Status status)
{
    switch (status) {
    case Status::cancelled: return QStringLiteral("Cancelled");
    case Status::completed: return QStringLiteral("Completed");
    case Status::overdue: return QStringLiteral("Overdue");
    case Status::pending: break;
    }
    return QStringLiteral("Pending");
}

QString TaskDetailsFormat::duration(int minutes)
{
    // Zero and negative figures also end here and print as they are.
    if (minutes < 60) return QStringLiteral("%1 minutes").arg(minutes);
    const int h = minutes / 60;
    const int m = minutes % 60;
    const QString hours = QStringLiteral("%1 %2").arg(h).arg(h == 1 ? QStringLiteral("hour") : QStringLiteral("hours"));
    return m == 0 ? hours : QStringLiteral("%1 %2 minutes").arg(hours).arg(m);
}

QString TaskDetailsFormat::category(const QString& category)
{
    if (category.isEmpty()) return category;
    return category.left(1).toUpper() + category.mid(1);
}

QString TaskDetailsFormat::recurringInfo(const Task& task)
{
    static const char* const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    QString text;
    if (task.recurringDays && !task.recurringDays->empty()) {
        QStringList days;
        // A weekday outside 1 .. 7 (another device's data) shows as its number.
        for (int d : *task.recurringDays)
            days << (d >= 1 && d <= 7 ? QString::fromLatin1(names[d - 1]) : QString::number(d));
        text = QStringLiteral("Every ") + days.join(QStringLiteral(", "));
    } else {
        text = QStringLiteral("Part of a series");
    }
    // The count wins when a task has both, as TaskService::createSeries can store them; the end
    // date is then not shown.
    if (task.recurringOccurrences)
        text += QStringLiteral(" (%1 occurrences)").arg(*task.recurringOccurrences);
    else if (task.recurringEndDate)
        text += QStringLiteral(" (until %1)").arg(TaskDateFormat::format(*task.recurringEndDate, QStringLiteral("MMM dd, yyyy")));
    return text;
}

QString TaskDetailsFormat::dateTime(const QDateTime& when)
{
    return TaskDateFormat::format(when, QStringLiteral("MMM dd, yyyy - hh:mm a"));
}

QDateTime TaskDetailsFormat::extractTimestamp(const QString& line)
{
    if (const auto stamp = TaskDateFormat::readHistoryStamp(line)) return *stamp;
    // The last " on " is taken, so the same word earlier in the sentence does no harm.
    const qsizetype on = line.lastIndexOf(QLatin1String(" on "));
    if (on >= 0) {
        const QString rest = line.mid(on + 4).trimmed();
        for (const QString& pattern : {QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-ddTHH:mm")}) {
            // Sixteen characters are the length of "yyyy-MM-dd HH:mm", so "2024-03-05 10:30:45" is
            // read to the minute and its seconds are dropped.
            const QDateTime d = QDateTime::fromString(rest.left(16), pattern);
            if (d.isValid()) return d;
        }
        const QDateTime iso = QDateTime::fromString(rest, Qt::ISODate);
        if (iso.isValid()) return iso;
        const QDate day = QDate::fromString(rest.left(10), Qt::ISODate);
        if (day.isValid()) return QDateTime(day, QTime(0, 0));
    }
    // The epoch puts undated records after the dated ones in a newest-first order.
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

QString TaskDetailsFormat::sortDescriptionRecords(const QString& description, const QDateTime& now)
{
    QStringList free;
    std::vector<std::pair<QDateTime, QString>> records;
    for (const QString& line : description.split(QLatin1Char('\n'))) {
        if (isRecord(line))
            records.emplace_back(recordTime(line, now), line);
        else if (!line.trimmed().isEmpty())
            free << line;
    }
    // Equal stamps keep the order they were written in.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Blank lines were dropped above; the separator and its blank lines appear only between two
    // parts that both exist.
    QStringList out = free;
    if (!free.isEmpty() && !records.empty())
        out << QString() << QString::fromUtf16(kSeparator) << QString();
    for (const auto& r : records) out << r.second;
    return out.join(QLatin1Char('\n'));
}

}  // namespace orvo
