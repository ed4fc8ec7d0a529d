// The attendance events step of `NurseryPublisher`.
#include "app/services/publish/nursery_publisher.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/services/publish/nursery_publish_values.h"

#include <QJsonDocument>

namespace orvo {
namespace {

using namespace publish_values;

// A stored recurrence pattern as JSON; text that is not JSON goes out without
// a pattern rather than failing every run.
QJsonValue patternOf(const QString& text)
{
    // An event without a pattern leaves here quietly: `QJsonDocument::fromJson` treats empty input
    // as a parse error, so without this check each such event would log a warning.
    if (text.isEmpty()) return QJsonValue();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        AppLogger::w(QStringLiteral("Failed to parse recurrence_pattern: %1").arg(error.errorString()));
        return QJsonValue();
    }
    // A document that parsed without error holds an object or an array, because `QJsonDocument`
    // accepts nothing else at the top level. A bare number such as 5 has already left through the
    // error branch.
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// The students and groups linked to one event, as remote ids in text form without duplicates.
// `complete` turns false once a linked student has no remote id, and `publishEvent` then sends
// nothing for the event.
struct Subjects {
    QJsonArray students;
    QJsonArray groups;
    bool complete = true;
};

}  // namespace

// Selects the changed events and hands them to `publishRows`, with `publishEvent` doing the work
// for one row. The key that reads the watermark is passed on to `publishRows` too, so both must
// keep using the same one.
NurseryPublisher::StepCount NurseryPublisher::publishEvents()
{
    const QString key = QStringLiteral("supabase_nursery_attendance_events");
    // An event's published row lists its pupils: a pupil added or taken off
    // (its subject link, often on the attendance screen) publishes the event
    // again though the event itself is unchanged; `changed_at` moves the
    // watermark past that link so it goes out once.
    const sql::SqlValue from = since(watermark(key));
    // Example: an event updated at 10:00 with a link updated at 10:05 gets `changed_at` 10:05, and
    // with a watermark of 10:02 only the EXISTS test selects it. That subquery does not filter on
    // `deleted_at`, so a removed link counts as a change when its `updated_at` moves. The
    // `coalesce` covers events without links, since the two-argument `max` gives NULL when either
    // side is NULL. Oldest changes come first, so the limit cuts off the newest ones. `from` is
    // bound twice, once for each placeholder.
    const auto rows = selectRows(db_.connection(),
                                 "SELECT e.*, max(e.updated_at, coalesce((SELECT max(l.updated_at) FROM event_subject_links l"
                                 " WHERE l.event_id = e.id), e.updated_at)) AS changed_at FROM attendance_events e"
                                 " WHERE (e.is_pushed_to_supabase = 0 OR e.updated_at > ? OR EXISTS (SELECT 1 FROM"
                                 " event_subject_links l WHERE l.event_id = e.id AND l.updated_at > ?))"
                                 " ORDER BY changed_at ASC LIMIT 1000",
                                 {from, from});
    const StepCount count = publishRows("attendance_events", key, rows, QStringLiteral("Error pushing attendance event %1"),
                                        [this](const QVariantMap& row, qint64 id) { return publishEvent(row, id); });
    AppLogger::i(QStringLiteral("Attendance events push complete: %1 processed, %2 skipped").arg(count.published).arg(count.skipped));
    return count;
}

// Sends one event as a single remote row and returns true only when the upsert succeeds. An event
// without a remote id, or with a student who has none, returns false before anything is sent. A
// deleted event takes the same path and goes out with `deleted_at` filled, so its row is marked
// and not removed.
bool NurseryPublisher::publishEvent(const QVariantMap& event, qint64 id)
{
    auto& c = db_.connection();
    const QVariant remote = event.value(QStringLiteral("remote_id"));
    if (!filled(remote)) {
        AppLogger::w(QStringLiteral("Attendance event %1 has no remote_id, skipping Supabase sync").arg(id));
        return false;
    }
    Subjects subjects;
    // Both the link and the subject must be undeleted to count. Ordering by subject id keeps the
    // two arrays in the same order from run to run. One subject row may carry a student, a group
    // or both, so the two are handled independently.
    for (const sql::ResultRow& subject :
         c.query("SELECT s.student_id, s.student_group_id FROM event_subject_links l"
                 " JOIN attendance_subjects s ON s.id = l.subject_id"
                 " WHERE l.event_id = ? AND l.deleted_at IS NULL AND s.deleted_at IS NULL ORDER BY s.id",
                 {sql::SqlValue(id)})) {
        const QVariant student = sync_values::fromLocal(subject.valueAt(0));
        const QVariant group = sync_values::fromLocal(subject.valueAt(1));
        if (filled(student)) {
            // The ids are compared as text because that is how the array stores them; two subjects
            // naming the same student give one entry.
            const auto remoteStudent = remoteIdOf("students", student.toLongLong(), QStringLiteral("student"));
            // Sent without one of its students the event would be marked and stay incomplete.
            if (!remoteStudent) subjects.complete = false;
            else if (!subjects.students.contains(QString::number(*remoteStudent)))
                subjects.students.append(QString::number(*remoteStudent));
        }
        if (filled(group)) {
            // Two checks are needed: the outer optional is empty when no such group exists, the
            // inner value is null when the group has no remote id. In both cases the group is left
            // out of the array and `complete` stays as it was.
            const auto remoteGroup = c.queryValue("SELECT remote_id FROM student_groups WHERE id = ?",
                                                  {sync_values::toLocal(group)});
            if (remoteGroup && !remoteGroup->isNull()) {
                const QString text = QString::number(sync_values::fromLocal(*remoteGroup).toLongLong());
                if (!subjects.groups.contains(text)) subjects.groups.append(text);
            }
        }
    }
    // Tested after the loop and before the row is built, so one unresolved student holds back the
    // whole event.
    if (!subjects.complete) return false;
    const QJsonValue pattern = patternOf(event.value(QStringLiteral("recurrence_pattern")).toString());
    const QVariant type = event.value(QStringLiteral("event_type"));
    // An unset type becomes `one_time`, and the same text goes into both the column and the
    // metadata.
    const QString eventType = filled(type) ? type.toString() : QStringLiteral("one_time");
    const bool openTime = event.value(QStringLiteral("is_open_time")).toBool();
    const bool checkout = event.value(QStringLiteral("requires_checkout")).toBool();
    QJsonObject metadata{{QStringLiteral("event_type"), eventType},
                         {QStringLiteral("location_type"), textOrNull(event.value(QStringLiteral("location_type")))},
                         {QStringLiteral("is_open_time"), openTime},
                         {QStringLiteral("requires_checkout"), checkout}};
    // The metadata carries this key only when there is a pattern, while the column of the same
    // name is always in the row and is null without one.
    if (!pattern.isNull()) metadata.insert(QStringLiteral("recurrence_pattern"), pattern);
    // Taken once, so `updated_at` and `synced_at` carry the same instant.
    const QString now = nowText();
    // Company and external id together identify the row and match the conflict columns given to
    // `upsertRow`. Capacity is tested for null first because `toLongLong` would turn an unset
    // capacity into 0, a different statement from having no value. `deleted_at` carries the
    // constant `kDeletedAt`, not the event's own deletion time.
    const QJsonObject row{
        {QStringLiteral("external_event_id"), QString::number(remote.toLongLong())},
        {QStringLiteral("company_id"), companyId_},
        {QStringLiteral("name"), textOrNull(event.value(QStringLiteral("name")))},
        {QStringLiteral("description"), textOrNull(event.value(QStringLiteral("description")))},
        {QStringLiteral("event_type"), eventType},
        {QStringLiteral("location_type"), textOrNull(event.value(QStringLiteral("location_type")))},
        {QStringLiteral("location_name"), textOrNull(event.value(QStringLiteral("location_name")))},
        {QStringLiteral("location_address"), textOrNull(event.value(QStringLiteral("location_address")))},
        {QStringLiteral("location_url"), textOrNull(event.value(QStringLiteral("location_url")))},
        {QStringLiteral("start_time"), instant(event.value(QStringLiteral("start_time")))},
        {QStringLiteral("end_time"), instant(event.value(QStringLiteral("end_time")))},
        {QStringLiteral("is_open_time"), openTime},
        {QStringLiteral("capacity"), event.value(QStringLiteral("capacity")).isNull()
                                         ? QJsonValue()
                                         : QJsonValue(event.value(QStringLiteral("capacity")).toLongLong())},
        {QStringLiteral("requires_checkout"), checkout},
        {QStringLiteral("recurrence_pattern"), pattern},
        {QStringLiteral("created_by"), textOrNull(event.value(QStringLiteral("created_by")))},
        {QStringLiteral("event_date"), day(event.value(QStringLiteral("event_date")))},
        {QStringLiteral("recurrence_start_date"), day(event.value(QStringLiteral("recurrence_start_date")))},
        {QStringLiteral("recurrence_end_date"), day(event.value(QStringLiteral("recurrence_end_date")))},
        {QStringLiteral("student_external_ids"), subjects.students},
        {QStringLiteral("group_ids"), subjects.groups},
        {QStringLiteral("metadata"), metadata},
        {QStringLiteral("updated_at"), now},
        {QStringLiteral("synced_at"), now},
        {QStringLiteral("deleted_at"), filled(event.value(QStringLiteral("deleted_at"))) ? QJsonValue(kDeletedAt)
                                                                                          : QJsonValue()}};
    return upsertRow(QStringLiteral("attendance_events"), row, QStringLiteral("company_id,external_event_id"),
                     QStringLiteral("Error pushing attendance event %1").arg(id));
}

}  // namespace orvo
