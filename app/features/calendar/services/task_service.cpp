/*
 * Stores tasks and reads them back with their linked contacts, converting between database rows
 * and Task objects. Listings go through listed, which leaves attachment contents unread and
 * records that in attachmentsLoaded; getTask fetches them with a second query. Saving goes through
 * convertTaskToDbTask, which heeds the same mark. Creating, updating and postponing a task clear
 * both pushed flags on its row, and these writes run inside a transaction so that a task, its
 * links or a whole series are committed together.
 */
#include "app/features/calendar/services/task_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/data/queries/planning_queries.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/features/calendar/services/task_assignees.h"
#include "app/features/calendar/services/task_date_format.h"
#include "app/features/calendar/services/task_schedule.h"
#include "app/models/business_rule_error.h"

#include <QHash>

#include <algorithm>

#include <chrono>

namespace orvo {

namespace {

// The listing's columns, in the order ListedTaskReader takes them: what a
// task holds, the attachment contents and the sync columns left unread.
constexpr char kListedColumns[] =
    "id, title, description, task_date_time, is_completed, is_cancelled, color, priority, category, "
    "assigned_student_id, is_postponed, original_task_id, postponed_from_task_id, duration_minutes, is_recurring, "
    "recurring_days, recurring_occurrences, recurring_end_date, recurring_parent_id, attachment_names, "
    "attachment_types, calendar_id";

void parseAttachmentLists(Task& t, const std::optional<QString>& names, const std::optional<QString>& data,
                          const std::optional<QString>& types)
{
    // The entries hold references, so assigning through `list` fills the task itself although the
    // array is const.
    const struct {
        const std::optional<QString>& text;
        std::optional<QStringList>& list;
        const char* what;
    } lists[] = {{names, t.attachmentNames, "names"},
                 {data, t.attachmentData, "data"},
                 {types, t.attachmentTypes, "types"}};
    // An error reported for one list is logged and the next list is still read, so a damaged
    // attachment text does not hide the task.
    for (const auto& l : lists) {
        QString error;
        l.list = Task::parseTextList(l.text, &error);
        if (!error.isEmpty())
            AppLogger::d(QStringLiteral("Error parsing attachment %1: %2").arg(QLatin1String(l.what), error));
    }
}

// Reads listed rows by position straight into tasks, as convertDbTaskToTask
// would from the whole row. A text equal to the row before's (a priority, a
// category) shares its string and an equal moment its date-time: decoding and
// the local-time conversion are most of a listing's cost.
class ListedTaskReader {
public:
    explicit ListedTaskReader(const sql::Statement& st) : st_(st) {}

    [[nodiscard]] Task read()
    {
        // The numbers are positions in kListedColumns. A column added at its end becomes 22; one
        // put in the middle shifts each number after it here, while the names passed along do not
        // steer the read.
        Task t;
        t.id = st_.requiredInt(0, "tasks.id");
        t.title = st_.requiredText(1, "tasks.title");
        t.description = st_.requiredText(2, "tasks.description");
        t.dateTime = moment(st_.requiredSeconds(3, "tasks.task_date_time"), due_);
        t.isCompleted = st_.requiredBool(4, "tasks.is_completed");
        t.isCancelled = st_.requiredBool(5, "tasks.is_cancelled");
        // Colours travel as unsigned 32-bit values: 0xFF336699 is stored as 4281558681 and narrows
        // back to the same bits.
        t.color = QRgb(quint32(st_.requiredInt(6, "tasks.color")));
        t.priority = repeated(7, priority_);
        t.category = repeated(8, category_);
        t.assignedStudentId = st_.optionalInt(9, "tasks.assigned_student_id");
        t.isPostponed = st_.requiredBool(10, "tasks.is_postponed");
        t.originalTaskId = st_.optionalText(11, "tasks.original_task_id");
        t.postponedFromTaskId = st_.optionalText(12, "tasks.postponed_from_task_id");
        t.durationMinutes = int(st_.requiredInt(13, "tasks.duration_minutes"));
        t.isRecurring = st_.requiredBool(14, "tasks.is_recurring");
        t.recurringDays = Task::parseRecurringDays(st_.optionalText(15, "tasks.recurring_days"));
        if (const auto n = st_.optionalInt(16, "tasks.recurring_occurrences")) t.recurringOccurrences = int(*n);
        if (const auto end = st_.optionalSeconds(17, "tasks.recurring_end_date"))
            t.recurringEndDate = moment(*end, end_);
        t.recurringParentId = st_.optionalText(18, "tasks.recurring_parent_id");
        // The contents are not among the selected columns, so none are passed; listed marks the
        // task accordingly.
        parseAttachmentLists(t, st_.optionalText(19, "tasks.attachment_names"), std::nullopt,
                             st_.optionalText(20, "tasks.attachment_types"));
        t.calendarId = st_.optionalInt(21, "tasks.calendar_id");
        return t;
    }

private:
    // The raw bytes are kept beside the decoded string so that the next row can be compared
    // without decoding it.
    struct LastText {
        QByteArray utf8;
        std::optional<QString> text;
    };
    struct LastMoment {
        std::optional<sql::DateTime> stored;
        QDateTime value;
    };

    std::optional<QString> repeated(int column, LastText& last)
    {
        // A null leaves the remembered text alone: in "high", null, "high" the third row still
        // shares the first row's string.
        if (st_.isNull(column)) return std::nullopt;
        const QByteArrayView utf8 = st_.columnUtf8(column);
        // The test for `last.text` matters on the first row: an empty text equals the still empty
        // `utf8` and would otherwise come back as no value.
        if (!last.text || utf8 != last.utf8) {
            // Copied, since SQLite may reuse a column's memory at the next step and the comparison
            // reaches across rows.
            last.utf8 = utf8.toByteArray();
            last.text = QString::fromUtf8(utf8);
        }
        return last.text;
    }

    static QDateTime moment(const sql::DateTime& stored, LastMoment& last)
    {
        // `stored` starts empty, so the first moment is converted in any case.
        if (last.stored != stored) {
            last.stored = stored;
            last.value = stored.toQDateTime();
        }
        return last.value;
    }

    // Held by reference: the statement must outlive the reader, and the caller steps it to a row
    // before each read.
    const sql::Statement& st_;
    LastText priority_;
    LastText category_;
    // Due and end moments are remembered apart; with one shared slot they would displace each
    // other within every recurring row.
    LastMoment due_;
    LastMoment end_;
};

template <typename T>
std::optional<qint64> widened(const std::optional<T>& v)
{
    return v ? std::optional<qint64>(*v) : std::nullopt;
}

std::optional<sql::DateTime> stored(const std::optional<QDateTime>& v)
{
    return v ? std::optional<sql::DateTime>(sql::DateTime::fromQDateTime(*v)) : std::nullopt;
}

}  // namespace

// Microseconds of the system clock, so two calls a second apart differ by about 1,000,000.
// createSeries also uses such a number, as text, for the key its tasks share.
qint64 TaskService::generateTaskId()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Does for a whole row what ListedTaskReader::read does by position: a field added to Task has to
// be filled in both. The contacts come from the caller, since the row holds none.
Task TaskService::convertDbTaskToTask(const db::Task& row, std::vector<Contact> contacts)
{
    Task t;
    t.id = row.id;
    t.title = row.title;
    t.description = row.description;
    t.dateTime = row.taskDateTime.toQDateTime();
    t.isCompleted = row.isCompleted;
    t.isCancelled = row.isCancelled;
    t.color = QRgb(quint32(row.color));
    t.priority = row.priority;
    t.category = row.category;
    t.assignedContacts = std::move(contacts);
    t.assignedStudentId = row.assignedStudentId;
    t.isPostponed = row.isPostponed;
    t.originalTaskId = row.originalTaskId;
    t.postponedFromTaskId = row.postponedFromTaskId;
    t.durationMinutes = int(row.durationMinutes);
    t.isRecurring = row.isRecurring;
    t.recurringDays = Task::parseRecurringDays(row.recurringDays);
    if (row.recurringOccurrences) t.recurringOccurrences = int(*row.recurringOccurrences);
    if (row.recurringEndDate) t.recurringEndDate = row.recurringEndDate->toQDateTime();
    t.recurringParentId = row.recurringParentId;
    parseAttachmentLists(t, row.attachmentNames, row.attachmentData, row.attachmentTypes);
    t.calendarId = row.calendarId;
    return t;
}

// The id is not carried over: updateTask passes it separately, and insertTask takes the one
// addTask returns.
db::TasksCompanion TaskService::convertTaskToDbTask(const Task& task)
{
    db::TasksCompanion c;
    c.title = task.title;
    c.description = task.description;
    c.taskDateTime = sql::DateTime::fromQDateTime(task.dateTime);
    c.isCompleted = task.isCompleted;
    c.isCancelled = task.isCancelled;
    c.color = qint64(quint32(task.color));
    c.priority = task.priority;
    c.category = task.category;
    c.assignedStudentId = task.assignedStudentId;
    c.isPostponed = task.isPostponed;
    c.originalTaskId = task.originalTaskId;
    c.postponedFromTaskId = task.postponedFromTaskId;
    c.durationMinutes = qint64(task.durationMinutes);
    c.isRecurring = task.isRecurring;
    c.recurringDays = Task::recurringDaysText(task.recurringDays);
    c.recurringOccurrences = widened(task.recurringOccurrences);
    c.recurringEndDate = stored(task.recurringEndDate);
    c.recurringParentId = task.recurringParentId;
    c.attachmentNames = Task::textListJson(task.attachmentNames);
    // A task from a listing may not hold its contents. Leaving the field unset keeps "not loaded"
    // apart from "no attachments", which would otherwise be written over the stored data.
    if (task.attachmentsLoaded) c.attachmentData = Task::textListJson(task.attachmentData);
    c.attachmentTypes = Task::textListJson(task.attachmentTypes);
    c.calendarId = task.calendarId;
    return c;
}

// `where` is pasted into two SQL texts after an existing condition, so it is either empty or a
// fixed fragment that starts with " AND "; values belong in `args`, never in the text.
std::vector<Task> TaskService::listed(const QString& where, const sql::Args& args, std::vector<Task> storage) const
{
    auto& c = db_.connection();
    // Links and their contacts read once for the whole listing, in link order.
    QHash<qint64, QStringList> links;
    for (const auto& l : c.query("SELECT task_id, contact_id FROM task_contacts WHERE deleted_at IS NULL ORDER BY id"))
        links[l.value(QStringLiteral("task_id")).integer()] << l.value(QStringLiteral("contact_id")).text();
    QHash<QString, Contact> contacts;
    // Without links the contacts are not queried at all; otherwise those named by a live link are
    // loaded into a map, so tasks that share a contact need no further query.
    if (!links.isEmpty()) {
        for (const auto& row : db_.contacts().select(
                 QStringLiteral("WHERE id IN (SELECT contact_id FROM task_contacts WHERE deleted_at IS NULL)")))
            contacts.insert(row.id, TaskAssignees::taskContact(row));
    }
    // Read by column position: a name map per row costs more than the rest of the listing.
    auto statement = c.prepare(
        QStringLiteral("SELECT %1 FROM tasks WHERE deleted_at IS NULL%2").arg(QLatin1String(kListedColumns), where));
    statement->bindAll(args);
    // Clearing keeps the capacity, so a caller that hands back the vector of an earlier listing
    // saves the allocation when the rows fit.
    std::vector<Task> result = std::move(storage);
    result.clear();
    // Sized first: growing a vector of large rows moves them all and touches fresh pages each time.
    // For all tasks the table's row count will do: SQLite takes it from the tree without reading a row.
    auto count = where.isEmpty()
                     ? c.prepare("SELECT COUNT(*) FROM tasks")
                     : c.prepare(QStringLiteral("SELECT COUNT(*) FROM tasks WHERE deleted_at IS NULL%1").arg(where));
    count->bindAll(args);
    // Only a capacity hint: for all tasks the figure includes deleted rows, and the loop below
    // decides what the result holds.
    if (count->step()) result.reserve(std::size_t(std::max<qint64>(0, count->columnInt64(0))));
    ListedTaskReader reader(*statement);
    while (statement->step()) {
        Task task = reader.read();
        // A task without links gets an empty list here and keeps no contacts. A link whose contact
        // was not loaded is logged and passed over, and the task is still listed.
        for (const QString& id : links.value(task.id)) {
            const auto found = contacts.constFind(id);
            if (found == contacts.constEnd()) {
                AppLogger::d(QStringLiteral("Contact with ID %1 not found").arg(id));
                continue;
            }
            task.assignedContacts.push_back(*found);
        }
        // Without attachment names there is nothing left to fetch, so such a task counts as
        // complete; with names, the contents are still to be read.
        task.attachmentsLoaded = !task.attachmentNames;
        result.push_back(std::move(task));
    }
    return result;
}

std::vector<Task> TaskService::getAllTasks(std::vector<Task> storage) const
{
    return listed({}, {}, std::move(storage));
}

std::vector<Task> TaskService::getTasksByCalendar(qint64 calendarId, std::vector<Task> storage) const
{
    return listed(QStringLiteral(" AND calendar_id = ?"), {sql::SqlValue(calendarId)}, std::move(storage));
}

std::optional<Task> TaskService::getTask(qint64 id) const
{
    auto tasks = listed(QStringLiteral(" AND id = ?"), {sql::SqlValue(id)});
    if (tasks.empty()) return std::nullopt;
    Task task = std::move(tasks.front());
    // listed leaves the contents out, so they are read here for this one row; the mark set next
    // lets a later updateTask write them back.
    task.attachmentData = attachmentData(id);
    task.attachmentsLoaded = true;
    return task;
}

std::optional<Task> TaskService::getListedTask(qint64 id) const
{
    auto tasks = listed(QStringLiteral(" AND id = ?"), {sql::SqlValue(id)});
    if (tasks.empty()) return std::nullopt;
    return std::move(tasks.front());
}

Task TaskService::currentTask(qint64 id) const
{
    // Turns a missing or deleted task into an error, for callers that cannot go on without it;
    // getListedTask answers the same case with an empty value.
    auto task = getListedTask(id);
    if (!task) throw BusinessRuleError(QStringLiteral("Task not found: %1").arg(id));
    return std::move(*task);
}

std::optional<QStringList> TaskService::attachmentData(qint64 id) const
{
    const auto text = db_.connection().queryValue("SELECT attachment_data FROM tasks WHERE id = ?", {sql::SqlValue(id)});
    // No such row and a null column give the same answer: no list.
    if (!text || text->isNull()) return std::nullopt;
    QString error;
    auto list = Task::parseTextList(text->text(), &error);
    if (!error.isEmpty()) AppLogger::d(QStringLiteral("Error parsing attachment data: ") + error);
    return list;
}

void TaskService::linkContacts(qint64 taskId, const std::vector<Contact>& contacts)
{
    QStringList ids;
    // A contact without an id has nothing a link could refer to and is left out silently; ids that
    // setTaskContacts did not link are logged below.
    for (const Contact& c : contacts)
        if (c.id) ids << *c.id;
    const QStringList linked = PlanningQueries(db_).setTaskContacts(taskId, ids);
    for (const QString& id : ids)
        if (!linked.contains(id))
            AppLogger::d(QStringLiteral("Contact with ID %1 does not exist, skipping task-contact relationship").arg(id));
}

// Opens no transaction itself: addTask, createSeries and createRecurringTasks each hold one around
// it, so the row and its links are committed together. A new caller has to do the same.
qint64 TaskService::insertTask(const Task& task)
{
    db::TasksCompanion row = convertTaskToDbTask(task);
    row.isPushed = false;
    row.isPushedToSupabase = false;
    row.updatedAt = sql::DateTime::currentDateTime();
    const qint64 id = PlanningQueries(db_).addTask(row);
    linkContacts(id, task.assignedContacts);
    return id;
}

qint64 TaskService::addTask(const Task& task)
{
    sql::Transaction transaction(db_.connection());
    const qint64 id = insertTask(task);
    transaction.commit();
    return id;
}

// requireTask comes first for its exception alone: an unknown or deleted id stops the update
// before anything is written. Its row is not used.
void TaskService::updateTask(const Task& task)
{
    sql::Transaction transaction(db_.connection());
    (void)requireTask(task.id);
    db::TasksCompanion row = convertTaskToDbTask(task);
    row.isPushed = false;
    row.isPushedToSupabase = false;
    PlanningQueries(db_).updateTask(task.id, row);
    linkContacts(task.id, task.assignedContacts);
    transaction.commit();
}

void TaskService::deleteTask(qint64 id)
{
    // deleteRecurringTaskSeries calls this inside its own transaction, so sql::Transaction has to
    // allow nesting. The links go before the task they belong to.
    sql::Transaction transaction(db_.connection());
    PlanningQueries planning(db_);
    planning.deleteAllTaskContacts(id);
    planning.deleteTask(id);
    transaction.commit();
}

void TaskService::deleteRecurringTaskSeries(const QString& key)
{
    sql::Transaction transaction(db_.connection());
    // The key is text and is bound twice: it finds the tasks that name it as their parent and also
    // the task whose own id it is, hence the cast. Series from createRecurringTasks use the base
    // task's id as key, so a stored base is deleted with them.
    const auto ids = db_.connection().query(
        "SELECT id FROM tasks WHERE deleted_at IS NULL AND (recurring_parent_id = ? OR CAST(id AS TEXT) = ?)",
        {key, key});
    for (const auto& r : ids) deleteTask(r.value(QStringLiteral("id")).integer());
    transaction.commit();
}

std::vector<qint64> TaskService::createSeries(const Task& base, const QString& frequency, int count,
                                              const std::optional<QDateTime>& endDate)
{
    // Refused before anything is written: the limit is 7 * 104 = 728, so 729 fails as a whole
    // instead of being cut short. A count of zero or less stores nothing and returns an empty
    // list.
    if (count > TaskSchedule::kMaxSeriesTasks)
        throw BusinessRuleError(QStringLiteral("A series holds at most %1 tasks.").arg(TaskSchedule::kMaxSeriesTasks));
    const QString parent = QString::number(generateTaskId());
    std::vector<qint64> ids;
    sql::Transaction transaction(db_.connection());
    for (int i = 0; i < count; ++i) {
        Task occurrence = base;
        occurrence.id = generateTaskId();
        // Counted from the base each time, not from the previous task, so i = 0 falls on the
        // base's own day, hour and minute. An unknown frequency puts every task at the base's
        // moment.
        occurrence.dateTime = TaskSchedule::occurrence(base.dateTime, i, frequency);
        occurrence.isRecurring = true;
        occurrence.recurringOccurrences = count;
        occurrence.recurringEndDate = endDate;
        occurrence.recurringParentId = parent;
        // A weekday list copied from the base would make TaskDetailsFormat::recurringInfo say
        // "Every Mon, ..." for a series that steps by frequency.
        occurrence.recurringDays.reset();
        ids.push_back(insertTask(occurrence));
    }
    transaction.commit();
    return ids;
}

std::vector<qint64> TaskService::createRecurringTasks(const Task& base, const std::optional<QDateTime>& endDate,
                                                      std::optional<int> weeks, const std::vector<int>& weekdays)
{
    // The result can be empty: a start on Wednesday, an end on Thursday and only Friday chosen
    // walks one week, and its Friday lies past the end.
    const auto occurrences = TaskSchedule::weekdayOccurrences(base.dateTime, endDate, weeks, weekdays);
    // Nothing stored must not read as a created series.
    if (occurrences.empty())
        throw BusinessRuleError(QStringLiteral("None of the chosen days falls between the start and the end date."));
    std::vector<qint64> ids;
    sql::Transaction transaction(db_.connection());
    for (const QDateTime& when : occurrences) {
        // Each occurrence is a full copy of the base, so it also gets links of its own to the
        // assigned contacts.
        Task occurrence = base;
        occurrence.id = generateTaskId();
        occurrence.dateTime = when;
        occurrence.isRecurring = true;
        occurrence.recurringDays = weekdays;
        if (weeks) occurrence.recurringOccurrences = weeks;
        if (endDate) occurrence.recurringEndDate = endDate;
        // The base must carry its final id before the call, since this text is what later ties the
        // series together for deleteRecurringTaskSeries.
        occurrence.recurringParentId = QString::number(base.id);
        // The ids follow the walk order, week by week and then in the order of `weekdays`, which
        // need not be the order of dates.
        ids.push_back(insertTask(occurrence));
    }
    transaction.commit();
    return ids;
}

// A deleted task counts as missing. The whole database row is returned, without contacts, for
// callers that need stored fields rather than a Task.
db::Task TaskService::requireTask(qint64 id) const
{
    auto row = db_.tasks().selectOne(QStringLiteral("WHERE id = ? AND deleted_at IS NULL"), {sql::SqlValue(id)});
    if (!row) throw BusinessRuleError(QStringLiteral("Task not found: %1").arg(id));
    return *row;
}

// Moves the task in place and notes the move in its description; no second task is created, and
// the returned text is the id that was passed in.
QString TaskService::postponeTask(qint64 id, const QDateTime& when, const QDateTime& now)
{
    sql::Transaction transaction(db_.connection());
    const db::Task row = requireTask(id);
    const QDateTime from = row.taskDateTime.toQDateTime();
    const bool sameDay = from.date() == when.date();
    const bool sameTime = from.time().hour() == when.time().hour() && from.time().minute() == when.time().minute();
    // Only what changed is written: 9:00 AM to 2:30 PM on one day gives the two times, 5 March to
    // 7 March at the same time gives "Mar 5" and "Mar 7", and a change of both gives date and
    // time.
    const QString pattern = sameDay    ? QStringLiteral("h:mm a")
                            : sameTime ? QStringLiteral("MMM d")
                                       : QStringLiteral("MMM d, h:mm a");
    // The bracketed stamp must stay in a form TaskDateFormat::readHistoryStamp accepts, or the
    // task details can no longer sort this line by time.
    const QString line = QStringLiteral("[%1] Rescheduled from %2 to %3")
                             .arg(TaskDateFormat::format(now, QStringLiteral("MMM d, h:mm a")),
                                  TaskDateFormat::format(from, pattern), TaskDateFormat::format(when, pattern));
    // Only the fields a move affects are set; title, contacts and attachments are not part of this
    // update.
    db::TasksCompanion c;
    c.description = line + QLatin1Char('\n') + row.description;
    c.taskDateTime = sql::DateTime::fromQDateTime(when);
    // A new time reopens the task, so a completed or cancelled one becomes open again.
    c.isCompleted = false;
    c.isCancelled = false;
    // Another hour on the same day does not count as postponed, and such a move also clears a mark
    // left by an earlier one.
    c.isPostponed = !sameDay;
    c.isPushed = false;
    c.isPushedToSupabase = false;
    PlanningQueries(db_).updateTask(id, c);
    const QString result = QString::number(id);
    transaction.commit();
    return result;
}

void TaskService::addContactToTask(qint64 taskId, const QString& contactId)
{
    // The error is logged here and thrown on, so the caller still has to handle the failure.
    try {
        PlanningQueries(db_).addTaskContact(db::TaskContactsCompanion::insert(taskId, contactId));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error adding contact to task"), error);
        throw;
    }
}

void TaskService::removeContactFromTask(qint64 taskId, const QString& contactId)
{
    // Failure goes the same way as in addContactToTask: logged, then passed to the caller.
    try {
        PlanningQueries(db_).deleteTaskContact(taskId, contactId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error removing contact from task"), error);
        throw;
    }
}

}  // namespace orvo
