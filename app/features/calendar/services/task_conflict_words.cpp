/*
 * Turns stored sync conflict records into sentences a person can read, in English or Arabic.
 * unseenFor fetches one task's records from the store, and lines builds a sentence for each,
 * taking the label from fieldLabel and putting both competing values through valueText. The text
 * functions use no database and share nothing but the constant label table, so they can be called
 * in any order.
 */
#include "app/features/calendar/services/task_conflict_words.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/l10n/calendar_locale.h"

#include <QDateTime>
#include <QLocale>

namespace orvo {

namespace {

struct Field {
    const char* column;
    const char* english;
    const char* arabic;
};

// A column absent from this table still gets its sentence, under its raw database name;
// `updated_at` is one, though isTime knows its value for a time.
const Field kFields[] = {
    {"title", "Title", "العنوان"},
    {"description", "Description", "الوصف"},
    {"task_date_time", "Date and time", "التاريخ والوقت"},
    {"duration_minutes", "Duration", "المدة"},
    {"is_completed", "Completed", "مكتملة"},
    {"is_cancelled", "Cancelled", "ملغاة"},
    {"is_postponed", "Postponed", "مؤجلة"},
    {"deleted_at", "Deleted", "محذوفة"},
    {"priority", "Priority", "الأولوية"},
    {"category", "Category", "الفئة"},
    {"color", "Colour", "اللون"},
    {"calendar_id", "Calendar", "التقويم"},
    {"assigned_student_id", "Pupil", "الطالب"},
    {"recurring_end_date", "Repeats until", "يتكرر حتى"},
    {"recurring_days", "Repeat days", "أيام التكرار"},
};

bool isTime(const QString& column)
{
    return column == QLatin1String("task_date_time") || column == QLatin1String("deleted_at") ||
           column == QLatin1String("recurring_end_date") || column == QLatin1String("updated_at");
}

// Goes by the prefix alone, so a new "is_" column that holds something other than a flag would be
// shown as yes or no.
bool isFlag(const QString& column) { return column.startsWith(QLatin1String("is_")); }

// Values and device names keep their own direction inside an Arabic sentence.
QString isolated(const QString& text) { return QChar(0x2068) + text + QChar(0x2069); }

}  // namespace

std::vector<SyncConflict> TaskConflictWords::unseenFor(AppDatabase& db, qint64 taskId)
{
    try {
        return SyncConflictStore(db.connection()).unseenForRow(QStringLiteral("tasks"), QString::number(taskId));
    } catch (const std::exception& error) {
        // A failed read is logged and looks to the caller like a task without conflicts.
        AppLogger::e(QStringLiteral("Could not read the task's conflict records"), error);
        return {};
    }
}

QString TaskConflictWords::fieldLabel(const QString& column, bool arabic)
{
    for (const Field& f : kFields)
        if (column == QLatin1String(f.column)) return QString::fromUtf8(arabic ? f.arabic : f.english);
    return column;
}

QString TaskConflictWords::valueText(const QString& column, const QString& value, bool arabic)
{
    // Tested before the type branches, or a null flag would come out as "No". An empty
    // `deleted_at` says something definite, so it gets words of its own.
    if (value.isEmpty() || value == QLatin1String("<null>"))
        return isTime(column) && column == QLatin1String("deleted_at") ? QString::fromUtf8(arabic ? "غير محذوفة" : "Not deleted")
                                                                       : QString::fromUtf8(arabic ? "(فارغ)" : "(empty)");
    if (isTime(column)) {
        bool ok = false;
        const qint64 n = value.trimmed().toLongLong(&ok);
        QDateTime at;
        // Size tells the unit: 1736326800 is below the limit and read as seconds (8 January 2025,
        // 09:00 UTC), 1736326800000 is above it and read as milliseconds.
        if (ok) at = n > 100000000000LL ? QDateTime::fromMSecsSinceEpoch(n) : QDateTime::fromSecsSinceEpoch(n);
        else at = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
        // Arabic: Arabic month, Western digits and a 24-hour clock, as the program's other moments.
        if (at.isValid()) return cardMoment(!arabic, at.toLocalTime(), QStringLiteral("MMM d, h:mm AP"));
        return value;
    }
    if (isFlag(column)) {
        const QString v = value.trimmed().toLower();
        const bool yes = v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("t");
        return QString::fromUtf8(yes ? (arabic ? "نعم" : "Yes") : (arabic ? "لا" : "No"));
    }
    if (column == QLatin1String("duration_minutes")) return value + QString::fromUtf8(arabic ? " دقيقة" : " min");
    return value;
}

QStringList TaskConflictWords::lines(const std::vector<SyncConflict>& records, bool arabic)
{
    QStringList out;
    // One arg call fills all five places in a single pass; chained calls would take a "%2" inside
    // a task's title for a place to fill.
    const QString pattern = QString::fromUtf8(arabic ? "تم تغيير %1 على جهازين: %2 من %3 حلّ محل %4 من %5."
                                                     : "%1 was changed on two devices: %2 from %3 replaced %4 from %5.");
    for (const SyncConflict& c : records)
        out << pattern.arg(fieldLabel(c.column, arabic), isolated(valueText(c.column, c.keptValue, arabic)),
                           isolated(c.keptDevice), isolated(valueText(c.column, c.lostValue, arabic)),
                           isolated(c.lostDevice));
    return out;
}

}  // namespace orvo
