/*
 * Keeps the one-to-one link between students and contacts, which lives solely in the contact_id
 * column of the students table. Linking checks both sides before it writes, and creating a contact
 * from a student inserts the contact and then goes through that same linking method. Writes to a
 * student or contact row here set updated_at and clear is_pushed together. Failures are treated in
 * two ways: linking, creating and unlinking log and rethrow, while the list queries and the name
 * sync log and carry on.
 */
#include "app/features/contacts/services/contact_role_linking_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/data_service/model_conversions.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/school_tables.h"
#include "app/models/business_rule_error.h"
#include "app/services/sync/auto_sync_service.h"

namespace orvo {

namespace {

// An empty contact id counts as no link, just like NULL. getUnlinkedStudents repeats this rule in
// its SQL, so the two must change together.
bool linked(const std::optional<QString>& contactId) { return contactId && !contactId->isEmpty(); }

}  // namespace

// Copies a database row into the model field by field, passing the dates through convert::toQ. A
// field added to both types stays at its default in the model until it is copied here too.
Student ContactRoleLinkingService::toStudent(const db::Student& r)
{
    Student s;
    s.id = r.id;
    s.remoteId = r.remoteId;
    // The model's student id is not optional, so NULL becomes an empty text.
    s.studentId = r.studentId.value_or(QString());
    s.firstName = r.firstName;
    s.lastName = r.lastName;
    s.dateOfBirth = convert::toQ(r.dateOfBirth);
    s.gender = r.gender;
    s.bloodType = r.bloodType;
    s.nationality = r.nationality;
    s.photo = r.photo;
    s.parentContactId = r.parentContactId;
    s.contactId = r.contactId;
    s.parentName = r.parentName;
    s.parentPhone = r.parentPhone;
    s.parentEmail = r.parentEmail;
    s.parentAddress = r.parentAddress;
    s.parentOccupation = r.parentOccupation;
    s.emergencyContactName = r.emergencyContactName;
    s.emergencyContactPhone = r.emergencyContactPhone;
    s.emergencyContactRelation = r.emergencyContactRelation;
    s.medicalInfo = r.medicalInfo;
    s.allergies = r.allergies;
    s.medications = r.medications;
    s.dietaryRestrictions = r.dietaryRestrictions;
    s.doctorName = r.doctorName;
    s.doctorPhone = r.doctorPhone;
    // One column holds all the names, separated by a bar: "Ann|Bob" becomes the two entries Ann
    // and Bob. NULL leaves the list at its default.
    if (r.pickupAuthorizedPersons) s.pickupAuthorizedPersons = r.pickupAuthorizedPersons->split(QLatin1Char('|'));
    s.enrollmentDate = convert::toQ(r.enrollmentDate);
    s.classGroupId = r.classGroupId;
    s.status = r.status;
    s.notes = r.notes;
    s.updatedAt = convert::toQ(r.updatedAt);
    s.deletedAt = convert::toQ(r.deletedAt);
    s.isPushed = r.isPushed;
    return s;
}

// Throws BusinessRuleError unless the student and the contact both exist undeleted and neither is
// linked yet. Linking a pair that is already linked is refused too, so this cannot be repeated as
// a harmless no-op; to move a student to another contact, call unlinkStudentFromContact first.
void ContactRoleLinkingService::linkStudentToContact(qint64 studentId, const QString& contactId)
{
    try {
        AppLogger::i(QStringLiteral("Linking student %1 to contact %2").arg(studentId).arg(contactId));
        const auto student = db_.students().findByKey(studentId);
        if (!student || student->deletedAt)
            throw BusinessRuleError(QStringLiteral("Student with ID %1 not found or has been deleted").arg(studentId));
        const auto contact = db_.contacts().selectOne(QStringLiteral("WHERE id = ? AND deleted_at IS NULL"), {contactId});
        if (!contact)
            throw BusinessRuleError(QStringLiteral("Contact with ID %1 not found or has been deleted").arg(contactId));
        if (linked(student->contactId))
            throw BusinessRuleError(
                QStringLiteral("Student %1 is already linked to contact %2").arg(studentId).arg(*student->contactId));
        // The other half of the one-to-one rule: the check above covers the student's side, this
        // one the contact's. Deleted students are left out, so a contact whose student was deleted
        // can be linked again.
        const auto other =
            db_.students().selectOne(QStringLiteral("WHERE contact_id = ? AND deleted_at IS NULL"), {contactId});
        if (other)
            throw BusinessRuleError(
                QStringLiteral("Contact %1 is already linked to student %2").arg(contactId).arg(other->id));
        {
            sql::Transaction tx(db_.connection());
            db_.connection().execute("UPDATE students SET contact_id = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                                     {contactId, QDateTime::currentSecsSinceEpoch(), studentId});
            // The commit comes before the success line below, so a commit that throws is logged as
            // an error and not as a link made.
            tx.commit();
        }
        AppLogger::i(QStringLiteral("Successfully linked student %1 to contact %2").arg(studentId).arg(contactId));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error linking student %1 to contact %2").arg(studentId).arg(contactId), error);
        throw;
    }
}

Contact ContactRoleLinkingService::createContactFromStudent(const Student& student)
{
    Contact stored;
    try {
        AppLogger::i(QStringLiteral("Creating contact from student %1 (%2 %3)")
                         .arg(student.id)
                         .arg(student.firstName, student.lastName));
        // The row is read afresh because the student passed in may be out of date: existence,
        // deletion and link are judged by the database, while the contact's name is taken from the
        // argument.
        const auto row = db_.students().findByKey(student.id);
        if (!row || row->deletedAt)
            throw BusinessRuleError(QStringLiteral("Student with ID %1 not found or has been deleted").arg(student.id));
        if (linked(row->contactId))
            throw BusinessRuleError(
                QStringLiteral("Student %1 is already linked to contact %2").arg(student.id).arg(*row->contactId));
        // Just the name, the customer mark and the time are set; the student's other details, such
        // as the parent's phone, are not carried over.
        Contact contact;
        contact.name = student.firstName + QLatin1Char(' ') + student.lastName;
        contact.isCustomer = true;
        contact.updatedAt = QDateTime::currentDateTime();
        // One transaction: a link that fails leaves no stray contact behind.
        sql::Transaction tx(db_.connection());
        const QString id = ContactDataService(db_).addContact(contact);
        // The new contact has to be inserted first, since linking looks it up in the contacts
        // table. That method opens a transaction of its own inside this one, and an exception from
        // it skips the commit below.
        linkStudentToContact(student.id, id);
        tx.commit();
        // Read back after the commit so that the caller gets the contact as stored. If the read
        // finds nothing, the contact built above is returned with its new id.
        stored = ContactDataService(db_).loadContact(id).value_or(contact.copyWith(id));
        AppLogger::i(QStringLiteral("Successfully created contact %1 from student %2").arg(id).arg(student.id));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating contact from student %1").arg(student.id), error);
        throw;
    }
    return stored;
}

// A failed read is logged and gives an empty list, so callers cannot tell it from a contact
// without students.
std::vector<Student> ContactRoleLinkingService::getStudentsLinkedToContact(const QString& contactId) const
{
    try {
        std::vector<Student> out;
        for (const auto& row : db_.students().select(
                 QStringLiteral("WHERE contact_id = ? AND deleted_at IS NULL ORDER BY first_name"), {contactId}))
            out.push_back(toStudent(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting students linked to contact %1").arg(contactId), error);
        return {};
    }
}

// Fetches the linked ids in one query, so that a caller with many contacts can test each against
// the set instead of querying per contact. A failed read gives an empty set.
QSet<QString> ContactRoleLinkingService::contactIdsWithLinkedStudent() const
{
    try {
        QSet<QString> out;
        for (const auto& row : db_.connection().query(
                 "SELECT DISTINCT contact_id FROM students WHERE contact_id IS NOT NULL AND deleted_at IS NULL")) {
            const auto v = row.valueAt(0);
            // SQLite may hand back a value as an integer although contact ids are texts here. Such
            // a value is turned into its digits, 42 into "42", so that it matches the text ids
            // callers look up.
            out.insert(v.type() == sql::SqlValue::Type::integer ? QString::number(v.integer()) : v.text());
        }
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reading the contacts linked to students"), error);
        return {};
    }
}

// Lists the students linkStudentToContact would accept on their side: not deleted, and with a
// contact_id that is NULL or empty.
std::vector<Student> ContactRoleLinkingService::getUnlinkedStudents() const
{
    try {
        std::vector<Student> out;
        for (const auto& row : db_.students().select(QStringLiteral(
                 "WHERE (contact_id IS NULL OR contact_id = '') AND deleted_at IS NULL ORDER BY first_name")))
            out.push_back(toStudent(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting unlinked students"), error);
        return {};
    }
}

// Copies the name one way, from student to contact, and overwrites whatever name the contact had.
// It is best effort: a missing, deleted or unlinked student is skipped with a log line, and a
// std::exception ends here, so the caller's own work goes on and it gets no sign that the name was
// not copied.
void ContactRoleLinkingService::syncStudentNameToContact(qint64 studentId)
{
    try {
        AppLogger::i(QStringLiteral("Syncing student %1 name to linked contact").arg(studentId));
        const auto student = db_.students().findByKey(studentId);
        if (!student || student->deletedAt) {
            AppLogger::w(QStringLiteral("Student %1 not found or deleted, skipping name sync").arg(studentId));
            return;
        }
        if (!linked(student->contactId)) {
            AppLogger::d(QStringLiteral("Student %1 has no linked contact, skipping name sync").arg(studentId));
            return;
        }
        // Joined the same way as in createContactFromStudent, first name, space, last name, so a
        // contact made from a student keeps its form after a sync.
        const QString name = student->firstName + QLatin1Char(' ') + student->lastName;
        {
            sql::Transaction tx(db_.connection());
            db_.connection().execute("UPDATE contacts SET name = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                                     {name, QDateTime::currentSecsSinceEpoch(), *student->contactId});
            tx.commit();
        }
        AppLogger::i(QStringLiteral("Successfully synced student %1 name to contact %2: %3")
                         .arg(studentId)
                         .arg(*student->contactId, name));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error syncing student %1 name to contact").arg(studentId), error);
        AppLogger::w(QStringLiteral("Continuing despite name sync error"));
    }
}

// Clears the link on the student's row and leaves the contact itself in place. Calling it for a
// student without a link logs a warning and writes nothing, so it can be repeated.
void ContactRoleLinkingService::unlinkStudentFromContact(qint64 studentId)
{
    try {
        AppLogger::i(QStringLiteral("Unlinking student %1 from contact").arg(studentId));
        const auto student = db_.students().findByKey(studentId);
        // Unlike linking, this accepts a deleted student, so a link left on a deleted row can
        // still be removed.
        if (!student) throw BusinessRuleError(QStringLiteral("Student with ID %1 not found").arg(studentId));
        if (!linked(student->contactId)) {
            AppLogger::w(QStringLiteral("Student %1 is not linked to any contact").arg(studentId));
            return;
        }
        {
            sql::Transaction tx(db_.connection());
            db_.connection().execute(
                "UPDATE students SET contact_id = NULL, updated_at = ?, is_pushed = 0 WHERE id = ?",
                {QDateTime::currentSecsSinceEpoch(), studentId});
            tx.commit();
        }
        AppLogger::i(QStringLiteral("Successfully unlinked student %1 from contact").arg(studentId));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error unlinking student %1 from contact").arg(studentId), error);
        throw;
    }
}

}  // namespace orvo
