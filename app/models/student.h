// A student of the school module as the contact screens, the linking service
// and the school pages read it: every column of the `students` row, the
// student number as empty text when there is none and the pickup persons as
// a list. A plain value; built from the row by the services.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

struct Student {
    qint64 id = 0;
    std::optional<qint64> remoteId;
    QString studentId;
    QString firstName;
    QString lastName;
    QDateTime dateOfBirth;
    std::optional<QString> gender;
    std::optional<QString> bloodType;
    std::optional<QString> nationality;
    std::optional<QByteArray> photo;
    std::optional<QString> parentContactId;
    std::optional<QString> contactId;
    QString parentName;
    QString parentPhone;
    std::optional<QString> parentEmail;
    std::optional<QString> parentAddress;
    std::optional<QString> parentOccupation;
    QString emergencyContactName;
    QString emergencyContactPhone;
    std::optional<QString> emergencyContactRelation;
    std::optional<QString> medicalInfo;
    std::optional<QString> allergies;
    std::optional<QString> medications;
    std::optional<QString> dietaryRestrictions;
    std::optional<QString> doctorName;
    std::optional<QString> doctorPhone;
    // Split at "|"; none when the column is empty.
    std::optional<QStringList> pickupAuthorizedPersons;
    QDateTime enrollmentDate;
    std::optional<qint64> classGroupId;
    QString status = QStringLiteral("active");
    std::optional<QString> notes;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool isPushed = false;

    // First name, one blank, last name.
    [[nodiscard]] QString fullName() const { return firstName + QLatin1Char(' ') + lastName; }
    // Equal when the row and the student number are.
    [[nodiscard]] bool operator==(const Student& other) const
    {
        return id == other.id && studentId == other.studentId;
    }
};

}  // namespace orvo
