// The three publication steps of `NurseryPublisher`: selection, mapping to the
// remote rows, upsert on the company-scoped keys, mark and watermark.
#include "app/services/publish/nursery_publisher.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/services/publish/nursery_publish_values.h"

namespace orvo {

using namespace publish_values;

// Finds whom a task is for: the group of its calendar first, then its assigned student. At most
// one field of the result is set, and both stay empty when neither leads to a remote id. Example:
// a calendar whose group has remote id 90 gives `groupId` "90", and the student is never looked
// up.
NurseryPublisher::GroupOrStudent NurseryPublisher::taskTarget(const QVariantMap& task)
{
    auto& c = db_.connection();
    GroupOrStudent target;
    const QVariant calendar = task.value(QStringLiteral("calendar_id"));
    if (filled(calendar)) {
        const auto group = c.queryValue("SELECT group_id FROM calendars WHERE id = ?", {sync_values::toLocal(calendar)});
        if (group && !group->isNull()) {
            const qint64 groupId = sync_values::fromLocal(*group).toLongLong();
            // `remoteIdOf` is asked only about a group row that exists, so a calendar pointing at
            // a missing group falls through to the student. The student branch below makes the
            // same check.
            if (c.queryValue("SELECT id FROM student_groups WHERE id = ?", {sql::SqlValue(groupId)})) {
                if (const auto remote = remoteIdOf("student_groups", groupId, QStringLiteral("student_group"))) {
                    target.groupId = QString::number(*remote);
                    return target;
                }
                // No return here: a group without a remote id still lets the assigned student
                // become the target.
                AppLogger::w(QStringLiteral("Calendar group %1 has no remote_id yet").arg(groupId));
            }
        }
    }
    const QVariant student = task.value(QStringLiteral("assigned_student_id"));
    if (filled(student)) {
        const qint64 studentId = student.toLongLong();
        if (c.queryValue("SELECT id FROM students WHERE id = ?", {sql::SqlValue(studentId)})) {
            if (const auto remote = remoteIdOf("students", studentId, QStringLiteral("student")))
                target.studentExternalId = QString::number(*remote);
        }
    }
    return target;
}

// Selects the changed tasks and passes them to `publishRows`, with `publishTask` handling one row.
NurseryPublisher::StepCount NurseryPublisher::publishTasks()
{
    const QString key = QStringLiteral("supabase_nursery_tasks");
    // Tasks with neither a calendar nor a student are excluded in the query, as they could not get
    // a target. The rest may still fail to resolve one in `taskTarget`. Deleted tasks are not
    // filtered out, because their deletion has to be published too.
    const auto rows = selectRows(db_.connection(),
                                 "SELECT * FROM tasks WHERE (is_pushed_to_supabase = 0 OR updated_at > ?)"
                                 " AND (assigned_student_id IS NOT NULL OR calendar_id IS NOT NULL)"
                                 " ORDER BY updated_at ASC LIMIT 1000",
                                 {since(watermark(key))});
    const StepCount count = publishRows("tasks", key, rows, QStringLiteral("Failed to push task %1 to Supabase"),
                                        [this](const QVariantMap& row, qint64 id) { return publishTask(row, id); });
    AppLogger::i(QStringLiteral("Processed %1 tasks, skipped %2 tasks").arg(count.published).arg(count.skipped));
    return count;
}

// Works in a fixed order: target, remote id, files, row, stale files. The files come before the
// row because its metadata lists the upload records. Returns true only when the row was stored and
// `removeStale` also succeeded.
bool NurseryPublisher::publishTask(const QVariantMap& task, qint64 id)
{
    const GroupOrStudent target = taskTarget(task);
    // Checked before any upload, so a task without a target leaves no files behind.
    if (!target.groupId && !target.studentExternalId) {
        AppLogger::d(QStringLiteral("Skipping task %1: no group assignment (neither calendar nor student group)").arg(id));
        return false;
    }
    // This id names both the remote row and the attachment folder, so nothing can be sent without
    // it.
    const auto remoteId = remoteIdOf("tasks", id, QStringLiteral("task"));
    if (!remoteId) return false;
    const QString externalId = QString::number(*remoteId);
    const bool deleted = filled(task.value(QStringLiteral("deleted_at")));
    const QString names = task.value(QStringLiteral("attachment_names")).toString();
    Uploads uploads;
    // A deleted task has its files removed in place of an upload. The outcome is kept in
    // `uploads.complete` and reaches `removeStale` at the end; the row itself is still sent, with
    // `deleted_at` filled.
    if (deleted) uploads.complete = removeAttachments(QStringLiteral("task_attachments"), externalId);
    else
        uploads = uploadAttachments(QStringLiteral("task_attachments"), externalId, names,
                                    task.value(QStringLiteral("attachment_data")).toString(),
                                    task.value(QStringLiteral("attachment_types")).toString());

    const auto start = sync_values::localDate(task.value(QStringLiteral("task_date_time")));
    // An unset duration reads as 0, which makes the end equal to the start. Example: a start of
    // 09:00 and 45 minutes adds 45 * 60 = 2700 seconds and ends at 09:45. The product is computed
    // in `qint64` so that a large duration cannot overflow `int`. Without a start both dates are
    // null.
    const int minutes = task.value(QStringLiteral("duration_minutes")).toInt();
    const bool recurring = task.value(QStringLiteral("is_recurring")).toBool();
    QJsonObject metadata{{QStringLiteral("priority"), textOrNull(task.value(QStringLiteral("priority")))},
                         {QStringLiteral("category"), textOrNull(task.value(QStringLiteral("category")))},
                         {QStringLiteral("color"), task.value(QStringLiteral("color")).toLongLong()},
                         {QStringLiteral("is_completed"), task.value(QStringLiteral("is_completed")).toBool()},
                         {QStringLiteral("is_cancelled"), task.value(QStringLiteral("is_cancelled")).toBool()},
                         {QStringLiteral("is_recurring"), recurring},
                         {QStringLiteral("duration_minutes"), minutes}};
    // These keys exist in the metadata only for recurring tasks; for the others they are absent,
    // not null.
    if (recurring) {
        metadata.insert(QStringLiteral("recurring_days"), textOrNull(task.value(QStringLiteral("recurring_days"))));
        metadata.insert(QStringLiteral("recurring_occurrences"),
                        numberOrNull(task.value(QStringLiteral("recurring_occurrences"))));
        // Written as local wall-clock time with milliseconds and no offset, so a reader cannot
        // tell the time zone from the text.
        const auto end = sync_values::localDate(task.value(QStringLiteral("recurring_end_date")));
        metadata.insert(QStringLiteral("recurring_end_date"),
                        end ? QJsonValue(end->toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))
                            : QJsonValue());
    }
    // Upload records decide the count when there are some. Otherwise the stored names do: three
    // names give `attachment_count` 3, but no `attachments` list.
    if (!uploads.records.isEmpty()) {
        metadata.insert(QStringLiteral("attachments"), uploads.records);
        metadata.insert(QStringLiteral("has_attachments"), true);
        metadata.insert(QStringLiteral("attachment_count"), uploads.records.size());
    } else if (!names.isEmpty()) {
        metadata.insert(QStringLiteral("has_attachments"), true);
        metadata.insert(QStringLiteral("attachment_count"), parseList(names).size());
    }
    const QString now = nowText();
    // An unset category gives the event type `task`, while `category` in the metadata stays null.
    const QVariant category = task.value(QStringLiteral("category"));
    QJsonObject row{
        {QStringLiteral("external_event_id"), externalId},
        {QStringLiteral("company_id"), companyId_},
        {QStringLiteral("title"), textOrNull(task.value(QStringLiteral("title")))},
        {QStringLiteral("description"), textOrNull(task.value(QStringLiteral("description")))},
        {QStringLiteral("event_date"), start ? QJsonValue(sync_values::watermarkText(*start)) : QJsonValue()},
        {QStringLiteral("event_end_date"),
         start ? QJsonValue(sync_values::watermarkText(start->addSecs(qint64(minutes) * 60))) : QJsonValue()},
        {QStringLiteral("event_type"), filled(category) ? category.toString() : QStringLiteral("task")},
        {QStringLiteral("metadata"), metadata},
        {QStringLiteral("updated_at"), now},
        {QStringLiteral("synced_at"), now},
        {QStringLiteral("deleted_at"), deleted ? QJsonValue(kDeletedAt) : QJsonValue()},
        // Both keys always present: one upsert batch shape, and a task moved
        // from a student to a class loses its old target.
        {QStringLiteral("group_id"), target.groupId ? QJsonValue(*target.groupId) : QJsonValue()},
        {QStringLiteral("student_external_id"),
         target.groupId || !target.studentExternalId ? QJsonValue() : QJsonValue(*target.studentExternalId)}};
    // A failed upsert returns before `removeStale`, so stale files are dealt with only once the
    // new row is in place.
    if (!upsertRow(QStringLiteral("calendar_events"), row, QStringLiteral("company_id,external_event_id"),
                   QStringLiteral("Failed to push task %1 to Supabase").arg(id)))
        return false;
    // A row whose files did not all go up waits for the next run.
    return removeStale(QStringLiteral("task_attachments"), externalId, uploads);
}

// Selects the changed notes and passes them to `publishRows`, with `publishNote` handling one row.
NurseryPublisher::StepCount NurseryPublisher::publishNotes()
{
    const QString key = QStringLiteral("supabase_nursery_student_notes");
    // The join leaves out notes whose student is deleted or has no remote id, so `publishNote` can
    // rely on `student_remote_id` being set. Both tables have a `remote_id`, and the aliases keep
    // the two apart in the row map. The note's own `deleted_at` is selected but not filtered on,
    // so deleted notes go out as well.
    const auto rows = selectRows(db_.connection(),
                                 "SELECT sn.id, sn.student_id, sn.note, sn.created_at, sn.updated_at, sn.created_by,"
                                 " sn.attachment_names, sn.attachment_data, sn.attachment_types, sn.deleted_at,"
                                 " sn.is_pushed_to_supabase,"
                                 " sn.remote_id AS note_remote_id, s.remote_id AS student_remote_id"
                                 " FROM student_notes sn INNER JOIN students s ON sn.student_id = s.id"
                                 " WHERE (sn.is_pushed_to_supabase = 0 OR sn.updated_at > ?)"
                                 " AND s.remote_id IS NOT NULL AND s.deleted_at IS NULL"
                                 " ORDER BY sn.updated_at ASC LIMIT 1000",
                                 {since(watermark(key))});
    const StepCount count = publishRows("student_notes", key, rows, QStringLiteral("Failed to push note %1 to Supabase"),
                                        [this](const QVariantMap& row, qint64 id) { return publishNote(row, id); });
    AppLogger::i(QStringLiteral("Processed %1 notes, skipped %2 notes").arg(count.published).arg(count.skipped));
    return count;
}

// Follows the same order as `publishTask`: files first, then the row that lists them, then the
// stale files. True means that the row was stored and the last step succeeded.
bool NurseryPublisher::publishNote(const QVariantMap& note, qint64 id)
{
    // The folder is named by the note's remote id, the same on every device.
    const QVariant noteRemote = note.value(QStringLiteral("note_remote_id"));
    if (!filled(noteRemote)) {
        AppLogger::i(QStringLiteral("Missing remote_id for student_note %1, requesting its sync").arg(id));
        // The callback may be unset and is tested before the call. The note is not published in
        // this pass, whether or not a sync was requested.
        if (requestSync_) requestSync_(QStringLiteral("student_note"), id);
        return false;
    }
    const QString folder = QString::number(noteRemote.toLongLong());
    const bool deleted = filled(note.value(QStringLiteral("deleted_at")));
    Uploads uploads;
    // As with tasks, a deleted note has its files removed, and the result travels in
    // `uploads.complete` to the final `removeStale`.
    if (deleted) uploads.complete = removeAttachments(QStringLiteral("student_note_attachments"), folder);
    else
        uploads = uploadAttachments(QStringLiteral("student_note_attachments"), folder,
                                    note.value(QStringLiteral("attachment_names")).toString(),
                                    note.value(QStringLiteral("attachment_data")).toString(),
                                    note.value(QStringLiteral("attachment_types")).toString());
    // Four parallel arrays: each record appends once to each of them, so index 1 is the second
    // file's name, url, type and size. Skipping an append for one field would shift the later
    // files out of step.
    QJsonArray names, urls, types, sizes;
    for (const QJsonValue& record : uploads.records) {
        const QJsonObject r = record.toObject();
        names.append(r.value(QStringLiteral("name")));
        urls.append(r.value(QStringLiteral("url")));
        types.append(r.value(QStringLiteral("type")));
        sizes.append(r.value(QStringLiteral("size")));
    }
    // Without records the four attachment columns are sent as null, not as empty arrays.
    const bool any = !uploads.records.isEmpty();
    // Unlike the task row, this one carries the note's own `updated_at` and its real deletion
    // time, not the time of publishing and `kDeletedAt`.
    const QJsonObject row{
        {QStringLiteral("external_note_id"), folder},
        {QStringLiteral("student_external_id"), QString::number(note.value(QStringLiteral("student_remote_id")).toLongLong())},
        {QStringLiteral("company_id"), companyId_},
        {QStringLiteral("note"), textOrNull(note.value(QStringLiteral("note")))},
        {QStringLiteral("created_at"), instant(note.value(QStringLiteral("created_at")))},
        {QStringLiteral("updated_at"), instant(note.value(QStringLiteral("updated_at")))},
        {QStringLiteral("created_by"), textOrNull(note.value(QStringLiteral("created_by")))},
        {QStringLiteral("attachment_names"), any ? QJsonValue(names) : QJsonValue()},
        {QStringLiteral("attachment_urls"), any ? QJsonValue(urls) : QJsonValue()},
        {QStringLiteral("attachment_types"), any ? QJsonValue(types) : QJsonValue()},
        {QStringLiteral("attachment_sizes"), any ? QJsonValue(sizes) : QJsonValue()},
        {QStringLiteral("deleted_at"), instant(note.value(QStringLiteral("deleted_at")))}};
    // The note's own id: two notes of one student in the same second are two rows.
    if (!upsertRow(QStringLiteral("student_notes"), row, QStringLiteral("company_id,external_note_id"),
                   QStringLiteral("Failed to push note %1 to Supabase").arg(id)))
        return false;
    // Reached only after the row is stored; a false result here makes the whole note count as not
    // published, even though its row is already remote.
    return removeStale(QStringLiteral("student_note_attachments"), folder, uploads);
}

}  // namespace orvo
