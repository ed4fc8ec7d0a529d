/*
 * Reads and writes students, their groups, notes and attendance. Reads of whole rows and writes of
 * companions go through the table objects, while soft deletes, the restore, the group admin and
 * the counts are SQL on the connection. A soft delete only stamps deleted_at, so the row stays and
 * each read decides whether to filter it: the group and note lists do, the student reads do not.
 * Companion updates pass through markedForPush; the SQL writes set their push marks themselves.
 */
#include "app/data/queries/school_queries.h"

#include "app/data/queries/push_marks.h"
#include "base/sqlite/connection.h"
#include "app/data/tables/attendance_tables.h"
#include "app/data/tables/school_tables.h"

namespace orvo {

std::vector<db::Student> SchoolQueries::getAllStudents() const
{
    return db_.students().select();
}

std::optional<db::Student> SchoolQueries::getStudentById(qint64 id) const
{
    return db_.students().findByKey(id);
}

// Soft-deleted students are included, so the list can be longer than getStudentCountById: a group
// of 10 with 2 deleted gives 10 rows here and a count of 8.
std::vector<db::Student> SchoolQueries::getStudentsByClassGroupId(qint64 classGroupId) const
{
    return db_.students().select(QStringLiteral("WHERE class_group_id = ?"), {classGroupId});
}

std::vector<db::Student> SchoolQueries::searchStudents(const QString& text) const
{
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    // The joined form lets "ana lo" find Ana Lopez, which neither column contains alone. If one of
    // the names is NULL the joined text is NULL and does not match, but the other name is still
    // tested.
    return db_.students().select(
        QStringLiteral("WHERE first_name LIKE ? OR last_name LIKE ? OR (first_name || ' ' || last_name) LIKE ?"),
        {pattern, pattern, pattern});
}

// Inserts the companion as given: unlike the update, it does not pass through markedForPush, so no
// time is filled in here.
qint64 SchoolQueries::addStudent(const db::StudentsCompanion& companion)
{
    return db_.students().insert(companion);
}

bool SchoolQueries::updateStudent(const db::StudentsCompanion& companion)
{
    return db_.students().updateByKey(markedForPush(companion)) > 0;
}

bool SchoolQueries::deleteStudent(qint64 id)
{
    // One time for both columns, so deleted_at and updated_at are equal. Deleting a student again
    // moves both and still answers true.
    const sql::DateTime now = sql::DateTime::currentDateTime();
    return db_.connection().execute("UPDATE students SET deleted_at = ?, updated_at = ?, is_pushed = 0, "
                                    "is_pushed_to_supabase = 0 WHERE id = ?",
                                    {now, now, id}) > 0;
}

// Does not check that the student was deleted: a live one is also marked for push and answers
// true. False means no row has this id.
bool SchoolQueries::restoreStudent(qint64 id)
{
    return db_.connection().execute(
               "UPDATE students SET deleted_at = NULL, updated_at = ?, is_pushed = 0, is_pushed_to_supabase = 0 "
               "WHERE id = ?",
               {sql::DateTime::currentDateTime(), id}) > 0;
}

std::optional<db::StudentGroup> SchoolQueries::getGroup(qint64 id) const
{
    return db_.studentGroups().findByKey(id);
}

std::optional<db::StudentGroup> SchoolQueries::getGroupByName(const QString& name) const
{
    auto rows = db_.studentGroups().select(QStringLiteral("WHERE name = ? AND deleted_at IS NULL LIMIT 1"), {name});
    if (rows.empty()) return std::nullopt;
    // The row is moved out because the vector is about to go; front() alone would copy it.
    return std::move(rows.front());
}

std::vector<db::StudentGroup> SchoolQueries::getAllGroups() const
{
    return db_.studentGroups().select(QStringLiteral("WHERE deleted_at IS NULL"));
}

std::vector<db::StudentGroup> SchoolQueries::getActiveGroups() const
{
    return db_.studentGroups().select(QStringLiteral("WHERE deleted_at IS NULL AND is_active = 1"));
}

std::vector<db::StudentGroup> SchoolQueries::getGroupsWhereUserIsAdmin(const QString& userId) const
{
    return db_.studentGroups().select(
        QStringLiteral("WHERE coach_user_id = ? AND deleted_at IS NULL AND is_active = 1"), {userId});
}

// Matches groups by name, so live groups sharing a name are counted together. A student without a
// group drops out in the join.
qint64 SchoolQueries::getStudentCount(const QString& groupName) const
{
    const auto rows = db_.connection().query(
        "SELECT COUNT(*) FROM students s JOIN student_groups g ON s.class_group_id = g.id "
        "WHERE g.name = ? AND g.deleted_at IS NULL AND s.deleted_at IS NULL",
        {groupName});
    return rows.empty() ? 0 : rows.front().valueAt(0).integer();
}

// Does not look at the group itself, so a soft-deleted group still answers its live students,
// where getStudentCount leaves that group out.
qint64 SchoolQueries::getStudentCountById(qint64 groupId) const
{
    const auto rows = db_.connection().query(
        "SELECT COUNT(*) FROM students WHERE class_group_id = ? AND deleted_at IS NULL", {groupId});
    return rows.empty() ? 0 : rows.front().valueAt(0).integer();
}

qint64 SchoolQueries::createGroup(const db::StudentGroupsCompanion& companion)
{
    return db_.studentGroups().insert(companion);
}

bool SchoolQueries::updateGroup(const db::StudentGroupsCompanion& companion)
{
    return db_.studentGroups().updateByKey(markedForPush(companion)) > 0;
}

// Writes only the group's row; its students keep their class_group_id.
bool SchoolQueries::deleteGroup(qint64 id)
{
    const sql::DateTime now = sql::DateTime::currentDateTime();
    return db_.connection().execute(
               "UPDATE student_groups SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
               {now, now, id}) > 0;
}

bool SchoolQueries::setGroupAdmin(qint64 groupId, const std::optional<QString>& userId, bool touch)
{
    // A default SqlValue binds NULL, which clears the admin.
    const sql::SqlValue admin = userId ? sql::SqlValue(*userId) : sql::SqlValue();
    if (touch) {
        return db_.connection().execute(
                   "UPDATE student_groups SET coach_user_id = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                   {admin, sql::DateTime::currentDateTime(), groupId}) > 0;
    }
    return db_.connection().execute("UPDATE student_groups SET coach_user_id = ?, is_pushed = 0 WHERE id = ?",
                                    {admin, groupId}) > 0;
}

std::vector<db::StudentNote> SchoolQueries::getNotesByStudentId(qint64 studentId) const
{
    // The id settles ties: notes 7 and 8 created at the same time come as 8, then 7.
    return db_.studentNotes().select(
        QStringLiteral("WHERE student_id = ? AND deleted_at IS NULL ORDER BY created_at DESC, id DESC"), {studentId});
}

qint64 SchoolQueries::addNote(const db::StudentNotesCompanion& companion)
{
    return db_.studentNotes().insert(companion);
}

bool SchoolQueries::updateNote(const db::StudentNotesCompanion& companion)
{
    return db_.studentNotes().updateByKey(markedForPush(companion)) > 0;
}

bool SchoolQueries::deleteNote(qint64 id)
{
    const sql::DateTime now = sql::DateTime::currentDateTime();
    return db_.connection().execute("UPDATE student_notes SET deleted_at = ?, updated_at = ?, is_pushed = 0, "
                                    "is_pushed_to_supabase = 0 WHERE id = ?",
                                    {now, now, id}) > 0;
}

qint64 SchoolQueries::createAttendance(const db::StudentAttendanceCompanion& companion)
{
    return db_.studentAttendance().insert(companion);
}

bool SchoolQueries::updateAttendance(const db::StudentAttendanceCompanion& companion)
{
    // With is_pushed false and no time the companion gets the current one; a time of its own is
    // kept, and without is_pushed nothing is added. markedForPush works on a copy, so the caller's
    // companion stays unchanged.
    return db_.studentAttendance().updateByKey(markedForPush(companion)) > 0;
}

qint64 SchoolQueries::createAttendanceRecord(const db::AttendanceRecordsCompanion& companion)
{
    return db_.attendanceRecords().insert(companion);
}

bool SchoolQueries::updateAttendanceRecord(const db::AttendanceRecordsCompanion& companion)
{
    return db_.attendanceRecords().updateByKey(markedForPush(companion)) > 0;
}

}  // namespace orvo
