/*
 * Turns a student record into the JSON object shared with other parts of the program, gives a
 * one-line text for it, and decides whether the student counts as active. The functions hold no
 * state and need no order of calls. Field values pass through the school_json helpers where they
 * are optional, dates or bytes, and go in directly where they are plain text, numbers or flags.
 */
#include "app/features/nursery/models/student_json.h"

#include "app/features/nursery/models/school_json.h"

#include <QJsonArray>

namespace orvo {

// Inserts each key whether or not the student has a value for it, so the object has kKeyCount keys
// for a full record and a sparse one alike. A key added here has to raise that constant as well.
QJsonObject StudentJson::toJson(const Student& s)
{
    using namespace school_json;
    QJsonObject o;
    o.insert(QStringLiteral("id"), s.id);
    o.insert(QStringLiteral("remoteId"), optional(s.remoteId));
    o.insert(QStringLiteral("studentId"), s.studentId);
    o.insert(QStringLiteral("firstName"), s.firstName);
    o.insert(QStringLiteral("lastName"), s.lastName);
    o.insert(QStringLiteral("dateOfBirth"), dateTime(s.dateOfBirth));
    o.insert(QStringLiteral("gender"), optional(s.gender));
    o.insert(QStringLiteral("bloodType"), optional(s.bloodType));
    o.insert(QStringLiteral("nationality"), optional(s.nationality));
    o.insert(QStringLiteral("photo"), bytes(s.photo));
    o.insert(QStringLiteral("parentContactId"), optional(s.parentContactId));
    o.insert(QStringLiteral("contactId"), optional(s.contactId));
    o.insert(QStringLiteral("parentName"), s.parentName);
    o.insert(QStringLiteral("parentPhone"), s.parentPhone);
    o.insert(QStringLiteral("parentEmail"), optional(s.parentEmail));
    o.insert(QStringLiteral("parentAddress"), optional(s.parentAddress));
    o.insert(QStringLiteral("parentOccupation"), optional(s.parentOccupation));
    o.insert(QStringLiteral("emergencyContactName"), s.emergencyContactName);
    o.insert(QStringLiteral("emergencyContactPhone"), s.emergencyContactPhone);
    o.insert(QStringLiteral("emergencyContactRelation"), optional(s.emergencyContactRelation));
    o.insert(QStringLiteral("medicalInfo"), optional(s.medicalInfo));
    o.insert(QStringLiteral("allergies"), optional(s.allergies));
    o.insert(QStringLiteral("medications"), optional(s.medications));
    o.insert(QStringLiteral("dietaryRestrictions"), optional(s.dietaryRestrictions));
    o.insert(QStringLiteral("doctorName"), optional(s.doctorName));
    o.insert(QStringLiteral("doctorPhone"), optional(s.doctorPhone));
    // Keeps "not recorded" apart from "nobody": an unset list becomes null, while a list that is
    // set but empty becomes [].
    o.insert(QStringLiteral("pickupAuthorizedPersons"),
             s.pickupAuthorizedPersons ? QJsonValue(QJsonArray::fromStringList(*s.pickupAuthorizedPersons))
                                       : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("enrollmentDate"), dateTime(s.enrollmentDate));
    o.insert(QStringLiteral("classGroupId"), optional(s.classGroupId));
    o.insert(QStringLiteral("status"), s.status);
    o.insert(QStringLiteral("notes"), optional(s.notes));
    o.insert(QStringLiteral("updatedAt"), dateTime(s.updatedAt));
    o.insert(QStringLiteral("deletedAt"), s.deletedAt ? dateTime(*s.deletedAt) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("isPushed"), s.isPushed);
    return o;
}

QString StudentJson::toString(const Student& s)
{
    // The four values go into one arg call, which fills the places in a single pass. A name that
    // itself contains "%4" is therefore printed as typed and not replaced by the status.
    return QStringLiteral("Student(id: %1, studentId: %2, name: %3, status: %4)")
        .arg(QString::number(s.id), s.studentId, s.fullName(), s.status);
}

bool StudentJson::isActive(const Student& s)
{
    // The match is exact and case-sensitive, so "Active" does not count. A set deletedAt wins over
    // the status: a deleted student whose status still reads "active" is inactive.
    return s.status == QLatin1String("active") && !s.deletedAt;
}

}  // namespace orvo
