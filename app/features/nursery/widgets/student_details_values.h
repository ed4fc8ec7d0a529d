#pragma once

#include "app/features/nursery/services/student_profile_service.h"
#include "app/models/student.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace orvo {

// The student details page's working values, kept apart from its widgets so
// the unsaved-changes test and the saved values are plain code.
struct StudentWorkingValues {
    QString firstName, lastName, nationality;
    std::optional<QString> gender, bloodType, status;
    std::optional<qint64> classGroupId;
    std::optional<QDateTime> dateOfBirth;
    std::optional<QString> parentContactId;
    QString parentName, parentPhone, parentEmail, parentAddress, parentOccupation;
    QString emergencyContactName, emergencyContactPhone, emergencyContactRelation;
    QString pickupAuthorizedPersons, medicalInfo, allergies, medications, dietaryRestrictions;
    QString doctorName, doctorPhone, notes;

    // Texts as the editors show them for a stored row.
    [[nodiscard]] static StudentWorkingValues fromStudent(const Student& student);
    // The 25 keys in their fixed order; an absent value is an invalid QVariant.
    [[nodiscard]] QList<QPair<QString, QVariant>> snapshot() const;
    // Plain equality against a snapshot: texts exactly as typed, no trimming.
    [[nodiscard]] bool differsFrom(const QList<QPair<QString, QVariant>>& snapshot) const;
    // The row to write: required texts trimmed, optional ones none when empty.
    [[nodiscard]] Student toStudent(const Student& stored) const;
    // The first failed required field's message, checked on trimmed texts.
    [[nodiscard]] std::optional<QString> validationMessage(bool english) const;
    // The update for the service: every edited optional value given, so an
    // emptied one is cleared; the student number is left as stored.
    [[nodiscard]] StudentChanges toChanges(const std::optional<QByteArray>& photo) const;
};

namespace student_details {

// Tab shown first, clamped to the four tabs.
[[nodiscard]] int clampTabIndex(int index);
// "i / n" or none when there is no list to move through.
[[nodiscard]] std::optional<QString> positionBadge(int listSize, int currentIndex);
[[nodiscard]] QString cleanPhone(const std::optional<QString>& phone);
// None for an empty text; pieces split at commas and line breaks, trimmed, blanks dropped.
[[nodiscard]] std::optional<QStringList> splitPickup(const QString& text);
[[nodiscard]] QString ageText(const QDate& born, const QDate& today);
// "d/M/yyyy", or "-" for no date.
[[nodiscard]] QString dayMonthYear(const QDateTime& when);
[[nodiscard]] QString enrolmentText(const QDateTime& enrolled, const QDateTime& now);
// Runs of (text, highlighted); occurrences never overlap.
[[nodiscard]] QList<QPair<QString, bool>> highlightRuns(const QString& text, const QString& query);
[[nodiscard]] QString chipName(const QString& fileName);

} // namespace student_details
} // namespace orvo
