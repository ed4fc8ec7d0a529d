#include "app/data/queries/school_queries.h"

#include "app/data/queries/push_marks.h"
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

std::vector<db::Student> SchoolQueries::getStudentsByClassGroupId(qint64 classGroupId) const
{
    return db_.students().select(QStringLiteral("WHERE class_group_id = ?"), {classGroupId});
}

std::vector<db::Student> SchoolQueries::searchStudents(const QString& text) const
{
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    return db_.students().select(
        QStringLiteral("WHERE first_name LIKE ? OR last_name LIKE ? OR (first_name || ' ' || last_name) LIKE ?"),
        {pattern, pattern, pattern});
}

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
    const sql::DateTime now = sql::DateTime::currentDateTime();
    return db_.connection().execute("UPDATE students SET deleted_at = ?, updated_at = ?, is_pushed = 0, "
                                    "is_pushed_to_supabase = 0 WHERE id = ?",
                                    {now, now, id}) > 0;
}

bool SchoolQueries::restoreStudent(qint64 id)
{
    return db_.connection().execute(
               "UPDATE students SET deleted_at = NULL, updated_at = ?, is_pushed = 0, is_pushed_to_supabase = 0 "
               "WHERE id = ?",
               {sql::DateTime::currentDateTime(), id}) > 0;
}

qint64 SchoolQueries::createAttendance(const db::StudentAttendanceCompanion& companion)
{
    return db_.studentAttendance().insert(companion);
}

bool SchoolQueries::updateAttendance(const db::StudentAttendanceCompanion& companion)
{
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
