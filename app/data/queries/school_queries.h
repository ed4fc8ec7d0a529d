// Hand-written reads and writes of students, their classes, notes and attendance.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/data/tables/attendance_tables.h"
#include "app/data/tables/school_tables.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class SchoolQueries {
public:
    explicit SchoolQueries(db::AppDatabaseBase& db) : db_(db) {}

    // Every student, deleted ones included.
    [[nodiscard]] std::vector<db::Student> getAllStudents() const;
    [[nodiscard]] std::optional<db::Student> getStudentById(qint64 id) const;
    [[nodiscard]] std::vector<db::Student> getStudentsByClassGroupId(qint64 classGroupId) const;
    // First name, last name, or both joined by a blank, containing `text`
    // (LIKE, case-insensitive for ASCII); an empty text finds everyone.
    [[nodiscard]] std::vector<db::Student> searchStudents(const QString& text) const;
    qint64 addStudent(const db::StudentsCompanion& companion);
    // The update writers below move updated_at to now when the companion
    // marks the row for push without a time of its own.
    bool updateStudent(const db::StudentsCompanion& companion);
    // Soft delete and restore, marked for both syncs so the change travels.
    bool deleteStudent(qint64 id);
    bool restoreStudent(qint64 id);

    // Classes. Lists leave soft-deleted groups out; getGroup does not.
    [[nodiscard]] std::optional<db::StudentGroup> getGroup(qint64 id) const;
    [[nodiscard]] std::optional<db::StudentGroup> getGroupByName(const QString& name) const;
    [[nodiscard]] std::vector<db::StudentGroup> getAllGroups() const;
    [[nodiscard]] std::vector<db::StudentGroup> getActiveGroups() const;
    [[nodiscard]] std::vector<db::StudentGroup> getGroupsWhereUserIsAdmin(const QString& userId) const;
    // Live students of the live group with this name / of this group id.
    [[nodiscard]] qint64 getStudentCount(const QString& groupName) const;
    [[nodiscard]] qint64 getStudentCountById(qint64 groupId) const;
    qint64 createGroup(const db::StudentGroupsCompanion& companion);
    bool updateGroup(const db::StudentGroupsCompanion& companion);
    bool deleteGroup(qint64 id);
    // Sets or clears coach_user_id, marked for push; updated_at moves only when `touch`.
    bool setGroupAdmin(qint64 groupId, const std::optional<QString>& userId, bool touch);

    // Notes: the live ones of a student, newest first.
    [[nodiscard]] std::vector<db::StudentNote> getNotesByStudentId(qint64 studentId) const;
    qint64 addNote(const db::StudentNotesCompanion& companion);
    bool updateNote(const db::StudentNotesCompanion& companion);
    // Soft delete, marked for both syncs.
    bool deleteNote(qint64 id);

    qint64 createAttendance(const db::StudentAttendanceCompanion& companion);
    // Writes the given columns of the row named by the companion's id.
    bool updateAttendance(const db::StudentAttendanceCompanion& companion);
    qint64 createAttendanceRecord(const db::AttendanceRecordsCompanion& companion);
    bool updateAttendanceRecord(const db::AttendanceRecordsCompanion& companion);

private:
    db::AppDatabaseBase& db_;
};

}  // namespace orvo
