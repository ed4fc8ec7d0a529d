// Enrolled children: listing, search, enrolment, edits, soft delete and
// restore of `students` rows, and the pickup list's stored form. Writes
// request the student sync (deletes and restores travel with the next run).
// Stateless over the database it is given; used on that database's thread.
#pragma once

#include "base/sqlite/date_time.h"
#include "app/data/tables/school_tables.h"
#include "app/models/student.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

// The fields of a new student; the required ones are the non-optional texts.
struct NewStudent {
    QString firstName;
    QString lastName;
    sql::DateTime dateOfBirth;
    QString parentName;
    QString parentPhone;
    QString emergencyContactName;
    QString emergencyContactPhone;
    std::optional<QString> gender, bloodType, nationality;
    std::optional<QByteArray> photo;
    std::optional<QString> parentContactId, parentEmail, parentAddress, parentOccupation;
    std::optional<QString> emergencyContactRelation, medicalInfo, allergies, medications, dietaryRestrictions;
    std::optional<QString> doctorName, doctorPhone;
    std::optional<QStringList> pickupAuthorizedPersons;
    std::optional<qint64> classGroupId;
    std::optional<QString> status;
    std::optional<QString> notes;
};

// An edit: an outer none is "not given" and keeps the column; a given inner
// none (or an empty pickup list) clears it.
template <typename T>
using Given = std::optional<std::optional<T>>;

struct StudentChanges {
    Given<QString> studentId;
    std::optional<QString> firstName, lastName;
    std::optional<sql::DateTime> dateOfBirth;
    Given<QString> gender, bloodType, nationality;
    Given<QByteArray> photo;
    std::optional<QString> parentName, parentPhone;
    Given<QString> parentEmail, parentAddress, parentOccupation;
    std::optional<QString> emergencyContactName, emergencyContactPhone;
    Given<QString> emergencyContactRelation, medicalInfo, allergies, medications, dietaryRestrictions;
    Given<QString> doctorName, doctorPhone;
    Given<QStringList> pickupAuthorizedPersons;
    Given<qint64> classGroupId;
    std::optional<QString> status;
    Given<QString> notes;
    Given<QString> parentContactId;
};

class StudentProfileService {
public:
    explicit StudentProfileService(AppDatabase& db) : db_(db) {}

    // Lists keep soft-deleted rows; reads never throw (empty on a failure, logged).
    [[nodiscard]] std::vector<db::Student> getAllStudents() const;
    [[nodiscard]] std::vector<db::Student> searchStudents(const QString& query) const;
    [[nodiscard]] std::vector<db::Student> getStudentsByClassGroupId(qint64 groupId) const;

    // Writes throw on a failure (logged); nothing is written then.
    qint64 createStudent(const NewStudent& student);
    // False, with a warning and no sync, when there is no such row.
    bool updateStudent(qint64 id, const StudentChanges& changes);
    bool deleteStudent(qint64 id);
    bool restoreStudent(qint64 id);

    [[nodiscard]] static QStringList getPickupAuthorizedPersons(const db::Student& row);
    // Joined with "|"; none for none or an empty list. Throws BusinessRuleError
    // for a name holding "|", which would read back as two people.
    [[nodiscard]] static std::optional<QString> joinPickup(const std::optional<QStringList>& persons);
    // The domain record of a row, pickup entries as getPickupAuthorizedPersons reads them.
    [[nodiscard]] static Student toStudent(const db::Student& row);

private:
    bool archive(qint64 id, bool deleting);

    AppDatabase& db_;
};

}  // namespace orvo
