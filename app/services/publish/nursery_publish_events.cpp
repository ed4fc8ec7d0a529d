// The attendance events step of `NurseryPublisher`.
#include "app/services/publish/nursery_publisher.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/services/publish/nursery_remote.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_values.h"

#include <QJsonDocument>

namespace orvo {
namespace {

std::vector<QVariantMap> eventRows(sql::Connection& c, std::string_view sql, const sql::Args& args)
{
    std::vector<QVariantMap> rows;
    for (const sql::ResultRow& row : c.query(sql, args)) {
        QVariantMap map;
        for (int i = 0; i < row.size(); ++i) map.insert(row.nameAt(i), sync_values::fromLocal(row.valueAt(i)));
        rows.push_back(std::move(map));
    }
    return rows;
}

bool eventFilled(const QVariant& value)
{
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

QJsonValue eventText(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? QJsonValue(value.toString()) : QJsonValue();
}

QJsonValue eventInstant(const QVariant& value)
{
    const auto date = sync_values::localDate(value);
    return date ? QJsonValue(sync_values::watermarkText(*date)) : QJsonValue();
}

// The local calendar day of a stored date-time ("0987-03-05").
QJsonValue eventDay(const QVariant& value)
{
    const auto date = sync_values::localDate(value);
    if (!date) return QJsonValue();
    const QDate day = date->toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

struct Subjects {
    QJsonArray students;
    QJsonArray groups;
    bool complete = true;
};

}  // namespace

NurseryPublisher::StepCount NurseryPublisher::publishEvents()
{
    const QString key = QStringLiteral("supabase_nursery_attendance_events");
    const auto mark = watermark(key);
    const auto rows = eventRows(db_.connection(),
                                "SELECT * FROM attendance_events WHERE (is_pushed_to_supabase = 0 OR updated_at > ?)"
                                " ORDER BY updated_at ASC LIMIT 1000",
                                {mark ? sync_values::toLocal(*mark) : sql::SqlValue(qint64(-1))});
    StepCount count;
    std::optional<QDateTime> newest;
    auto& c = db_.connection();
    for (const QVariantMap& event : rows) {
        SyncRun::checkpoint();
        const qint64 id = event.value(QStringLiteral("id")).toLongLong();
        try {
            const QVariant remote = event.value(QStringLiteral("remote_id"));
            if (!eventFilled(remote)) {
                AppLogger::w(QStringLiteral("Attendance event %1 has no remote_id, skipping Supabase sync").arg(id));
                ++count.skipped;
                continue;
            }
            Subjects subjects;
            for (const sql::ResultRow& subject :
                 c.query("SELECT s.student_id, s.student_group_id FROM event_subject_links l"
                         " JOIN attendance_subjects s ON s.id = l.subject_id"
                         " WHERE l.event_id = ? AND l.deleted_at IS NULL AND s.deleted_at IS NULL ORDER BY s.id",
                         {sql::SqlValue(id)})) {
                const QVariant student = sync_values::fromLocal(subject.valueAt(0));
                const QVariant group = sync_values::fromLocal(subject.valueAt(1));
                if (eventFilled(student)) {
                    const auto remoteStudent = remoteIdOf("students", student.toLongLong(), QStringLiteral("student"));
                    // Sent without one of its students the event would be marked and stay incomplete.
                    if (!remoteStudent) subjects.complete = false;
                    else if (!subjects.students.contains(QString::number(*remoteStudent)))
                        subjects.students.append(QString::number(*remoteStudent));
                }
                if (eventFilled(group)) {
                    const auto remoteGroup = c.queryValue("SELECT remote_id FROM student_groups WHERE id = ?",
                                                          {sync_values::toLocal(group)});
                    if (remoteGroup && !remoteGroup->isNull()) {
                        const QString text = QString::number(sync_values::fromLocal(*remoteGroup).toLongLong());
                        if (!subjects.groups.contains(text)) subjects.groups.append(text);
                    }
                }
            }
            if (!subjects.complete) {
                ++count.skipped;
                continue;
            }
            const QString patternText = event.value(QStringLiteral("recurrence_pattern")).toString();
            QJsonValue pattern;
            if (!patternText.isEmpty()) {
                QJsonParseError error;
                const QJsonDocument document = QJsonDocument::fromJson(patternText.toUtf8(), &error);
                // Text that is not JSON goes out without a pattern rather than failing every run.
                if (error.error != QJsonParseError::NoError)
                    AppLogger::w(QStringLiteral("Failed to parse recurrence_pattern: %1").arg(error.errorString()));
                else
                    pattern = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
            }
            const QVariant type = event.value(QStringLiteral("event_type"));
            const QString eventType = eventFilled(type) ? type.toString() : QStringLiteral("one_time");
            const bool openTime = event.value(QStringLiteral("is_open_time")).toBool();
            const bool checkout = event.value(QStringLiteral("requires_checkout")).toBool();
            QJsonObject metadata{{QStringLiteral("event_type"), eventType},
                                 {QStringLiteral("location_type"), eventText(event.value(QStringLiteral("location_type")))},
                                 {QStringLiteral("is_open_time"), openTime},
                                 {QStringLiteral("requires_checkout"), checkout}};
            if (!pattern.isNull()) metadata.insert(QStringLiteral("recurrence_pattern"), pattern);
            const QString now = sync_values::watermarkText(QDateTime::currentDateTimeUtc());
            const QJsonObject row{
                {QStringLiteral("external_event_id"), QString::number(remote.toLongLong())},
                {QStringLiteral("company_id"), companyId_},
                {QStringLiteral("name"), eventText(event.value(QStringLiteral("name")))},
                {QStringLiteral("description"), eventText(event.value(QStringLiteral("description")))},
                {QStringLiteral("event_type"), eventType},
                {QStringLiteral("location_type"), eventText(event.value(QStringLiteral("location_type")))},
                {QStringLiteral("location_name"), eventText(event.value(QStringLiteral("location_name")))},
                {QStringLiteral("location_address"), eventText(event.value(QStringLiteral("location_address")))},
                {QStringLiteral("location_url"), eventText(event.value(QStringLiteral("location_url")))},
                {QStringLiteral("start_time"), eventInstant(event.value(QStringLiteral("start_time")))},
                {QStringLiteral("end_time"), eventInstant(event.value(QStringLiteral("end_time")))},
                {QStringLiteral("is_open_time"), openTime},
                {QStringLiteral("capacity"), event.value(QStringLiteral("capacity")).isNull()
                                                 ? QJsonValue()
                                                 : QJsonValue(event.value(QStringLiteral("capacity")).toLongLong())},
                {QStringLiteral("requires_checkout"), checkout},
                {QStringLiteral("recurrence_pattern"), pattern},
                {QStringLiteral("created_by"), eventText(event.value(QStringLiteral("created_by")))},
                {QStringLiteral("event_date"), eventDay(event.value(QStringLiteral("event_date")))},
                {QStringLiteral("recurrence_start_date"), eventDay(event.value(QStringLiteral("recurrence_start_date")))},
                {QStringLiteral("recurrence_end_date"), eventDay(event.value(QStringLiteral("recurrence_end_date")))},
                {QStringLiteral("student_external_ids"), subjects.students},
                {QStringLiteral("group_ids"), subjects.groups},
                {QStringLiteral("metadata"), metadata},
                {QStringLiteral("updated_at"), now},
                {QStringLiteral("synced_at"), now},
                {QStringLiteral("deleted_at"), eventFilled(event.value(QStringLiteral("deleted_at")))
                                                   ? QJsonValue(QStringLiteral("1970-01-01T00:00:00Z"))
                                                   : QJsonValue()}};
            if (const auto error = remote_.upsert(QStringLiteral("attendance_events"), row,
                                                  QStringLiteral("company_id,external_event_id"))) {
                AppLogger::e(QStringLiteral("Error pushing attendance event %1: %2").arg(id).arg(*error));
                if (remote_.unreachable()) {
                    flushMarks();
                    throw NurseryBackendUnreachable(error->toStdString());
                }
                ++count.skipped;
                continue;
            }
            markPublished("attendance_events", id, event.value(QStringLiteral("updated_at")));
            newest = sync_values::maxDate(newest, sync_values::localDate(event.value(QStringLiteral("updated_at"))));
            ++count.published;
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const NurseryBackendUnreachable&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error pushing attendance event %1").arg(id), error);
            ++count.skipped;
        }
    }
    storeWatermark(key, newest);
    AppLogger::i(QStringLiteral("Attendance events push complete: %1 processed, %2 skipped").arg(count.published).arg(count.skipped));
    return count;
}

}  // namespace orvo
