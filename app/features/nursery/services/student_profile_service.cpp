/*
 * Reads, creates, edits, deletes and restores student profiles through SchoolQueries. Creating and
 * editing first turn the form's values into a companion row, and both pass the pickup persons
 * through joinPickup, which packs the list into one text column. The reads return stored rows;
 * toStudent and getPickupAuthorizedPersons unpack that column again, so the two directions must
 * agree on the "|" separator. After an edit that carries a first name, the linked contact's name
 * is synced as a separate step.
 */
#include "app/features/nursery/services/student_profile_service.h"

#include "app/features/nursery/services/logged_calls.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/data/queries/school_queries.h"
#include "app/features/contacts/services/contact_role_linking_service.h"
#include "app/models/business_rule_error.h"

namespace orvo {

namespace {

// Sets the slot only when the field was given, none included.
template <typename Slot, typename T>
void put(Slot& slot, const std::optional<T>& given)
{
    // When T is itself an optional, a given value holding none empties the column, while a value
    // not given leaves the slot unset and the column as it was.
    if (given) slot = *given;
}

// Builds a partial row: just the id, the given fields, the update time and the push flag are set.
db::StudentsCompanion changesCompanion(qint64 id, const StudentChanges& c)
{
    db::StudentsCompanion row;
    row.id = id;
    put(row.studentId, c.studentId);
    put(row.firstName, c.firstName);
    put(row.lastName, c.lastName);
    put(row.dateOfBirth, c.dateOfBirth);
    put(row.gender, c.gender);
    put(row.bloodType, c.bloodType);
    put(row.nationality, c.nationality);
    put(row.photo, c.photo);
    put(row.parentName, c.parentName);
    put(row.parentPhone, c.parentPhone);
    put(row.parentEmail, c.parentEmail);
    put(row.parentAddress, c.parentAddress);
    put(row.parentOccupation, c.parentOccupation);
    put(row.emergencyContactName, c.emergencyContactName);
    put(row.emergencyContactPhone, c.emergencyContactPhone);
    put(row.emergencyContactRelation, c.emergencyContactRelation);
    put(row.medicalInfo, c.medicalInfo);
    put(row.allergies, c.allergies);
    put(row.medications, c.medications);
    put(row.dietaryRestrictions, c.dietaryRestrictions);
    put(row.doctorName, c.doctorName);
    put(row.doctorPhone, c.doctorPhone);
    // Needs its own line because the list must become text first. A given but empty list turns
    // into none and clears the column. joinPickup can throw here, which is before the update query
    // runs.
    if (c.pickupAuthorizedPersons) row.pickupAuthorizedPersons = StudentProfileService::joinPickup(*c.pickupAuthorizedPersons);
    put(row.classGroupId, c.classGroupId);
    put(row.status, c.status);
    put(row.notes, c.notes);
    put(row.parentContactId, c.parentContactId);
    // Stamped whether or not a field was given, so even an edit without changes marks the row as
    // updated and not pushed.
    row.updatedAt = sql::DateTime::currentDateTime();
    row.isPushed = false;
    return row;
}

// The values that insert() takes are the ones a new row cannot do without; the rest are optional
// columns. A pickup name holding the separator throws here, before anything is inserted.
db::StudentsCompanion newCompanion(const NewStudent& s)
{
    auto row = db::StudentsCompanion::insert(s.firstName, s.lastName, s.dateOfBirth, s.parentName, s.parentPhone,
                                             s.emergencyContactName, s.emergencyContactPhone);
    row.gender = s.gender;
    row.bloodType = s.bloodType;
    row.nationality = s.nationality;
    // Without a photo the slot stays as insert() left it instead of being set to none; the status
    // below is treated the same way.
    if (s.photo) row.photo = s.photo;
    row.parentContactId = s.parentContactId;
    row.parentEmail = s.parentEmail;
    row.parentAddress = s.parentAddress;
    row.parentOccupation = s.parentOccupation;
    row.emergencyContactRelation = s.emergencyContactRelation;
    row.medicalInfo = s.medicalInfo;
    row.allergies = s.allergies;
    row.medications = s.medications;
    row.dietaryRestrictions = s.dietaryRestrictions;
    row.doctorName = s.doctorName;
    row.doctorPhone = s.doctorPhone;
    row.pickupAuthorizedPersons = StudentProfileService::joinPickup(s.pickupAuthorizedPersons);
    row.classGroupId = s.classGroupId;
    if (s.status) row.status = *s.status;
    row.notes = s.notes;
    return row;
}

}  // namespace

// An empty list can also mean that the read failed, as with the other two list reads here; the
// failure is then in the log.
std::vector<db::Student> StudentProfileService::getAllStudents() const
{
    return readOrEmpty(QStringLiteral("Error getting all students"),
                       [&] { return SchoolQueries(db_).getAllStudents(); });
}

std::vector<db::Student> StudentProfileService::searchStudents(const QString& query) const
{
    return readOrEmpty(QStringLiteral("Error searching students with query: ") + query,
                       [&] { return SchoolQueries(db_).searchStudents(query); });
}

std::vector<db::Student> StudentProfileService::getStudentsByClassGroupId(qint64 groupId) const
{
    return readOrEmpty(QStringLiteral("Error getting students by class group ID %1").arg(groupId),
                       [&] { return SchoolQueries(db_).getStudentsByClassGroupId(groupId); });
}

qint64 StudentProfileService::createStudent(const NewStudent& student)
{
    // The companion is built inside the lambda, so a rejected pickup name is logged along with
    // database failures before it reaches the caller.
    return logFailure(QStringLiteral("Error creating student profile"), [&] {
        AppLogger::i(QStringLiteral("Creating student profile"));
        const qint64 id = SchoolQueries(db_).addStudent(newCompanion(student));
        AppLogger::i(QStringLiteral("Successfully created student profile with ID: %1").arg(id));
        return id;
    });
}

// Returns false for an unknown id and throws on a failed write. The result speaks for the student
// row alone, not for the contact sync that may follow.
bool StudentProfileService::updateStudent(qint64 id, const StudentChanges& changes)
{
    return logFailure(QStringLiteral("Error updating student profile with ID: %1").arg(id), [&] {
        AppLogger::i(QStringLiteral("Updating student profile with ID: %1").arg(id));
        if (!SchoolQueries(db_).updateStudent(changesCompanion(id, changes))) {
            AppLogger::w(QStringLiteral("No student found with ID: %1 for update").arg(id));
            return false;
        }
        AppLogger::i(QStringLiteral("Successfully updated student profile with ID: %1").arg(id));
        if (changes.firstName) {
            // The student row is already stored at this point, so a failing sync is logged as a
            // warning and the method still returns true. It has to come after the update, as it
            // gets only the id and not the new name.
            try {
                ContactRoleLinkingService(db_).syncStudentNameToContact(id);
            } catch (const std::exception& error) {
                AppLogger::w(QStringLiteral("Failed to sync student name to contact (non-fatal): ") +
                             QString::fromUtf8(error.what()));
            }
        }
        return true;
    });
}

bool StudentProfileService::deleteStudent(qint64 id)
{
    return archive(id, true);
}

bool StudentProfileService::restoreStudent(qint64 id)
{
    return archive(id, false);
}

// Deleting and restoring differ in the query and the words of the log only.
bool StudentProfileService::archive(qint64 id, bool deleting)
{
    // Four forms of the same verb for the log texts. For id 5, a deletion logs "Deleting student
    // profile with ID: 5" and, if no row changed, "No student found with ID: 5 for deletion".
    const QLatin1String doing(deleting ? "Deleting" : "Restoring");
    const QLatin1String failing(deleting ? "deleting" : "restoring");
    const QLatin1String done(deleting ? "deleted" : "restored");
    const QLatin1String what(deleting ? "deletion" : "restoration");
    return logFailure(QStringLiteral("Error %1 student profile with ID: %2").arg(failing).arg(id), [&] {
        AppLogger::i(QStringLiteral("%1 student profile with ID: %2").arg(doing).arg(id));
        SchoolQueries queries(db_);
        // False means that no row was changed; it is logged as a warning and returned, not thrown.
        const bool changed = deleting ? queries.deleteStudent(id) : queries.restoreStudent(id);
        if (changed) AppLogger::i(QStringLiteral("Successfully %1 student profile with ID: %2").arg(done).arg(id));
        else AppLogger::w(QStringLiteral("No student found with ID: %1 for %2").arg(id).arg(what));
        return changed;
    });
}

// Splits the stored text and drops blank entries, but returns the others untrimmed: "Ana| |Ben "
// gives "Ana" and "Ben ". A null column gives an empty list.
QStringList StudentProfileService::getPickupAuthorizedPersons(const db::Student& row)
{
    QStringList out;
    if (!row.pickupAuthorizedPersons) return out;
    for (const QString& entry : row.pickupAuthorizedPersons->split(QLatin1Char('|')))
        if (!entry.trimmed().isEmpty()) out << entry;
    return out;
}

// The counterpart of getPickupAuthorizedPersons: "Ana" and "Ben" become "Ana|Ben". A missing list
// and an empty one both give none, so they cannot be told apart once stored.
std::optional<QString> StudentProfileService::joinPickup(const std::optional<QStringList>& persons)
{
    if (!persons || persons->isEmpty()) return std::nullopt;
    // The stored entries are split on "|": a name holding one would read back as two people.
    for (const QString& person : *persons)
        if (person.contains(QLatin1Char('|')))
            throw BusinessRuleError(QStringLiteral("A pickup person's name cannot contain \"|\": ") + person);
    return persons->join(QLatin1Char('|'));
}

// Leaves the shared fields to ContactRoleLinkingService and then sets the pickup persons with this
// class's own splitting, so they match what joinPickup wrote. With a null column the value from
// that service stays.
Student StudentProfileService::toStudent(const db::Student& row)
{
    Student s = ContactRoleLinkingService::toStudent(row);
    if (row.pickupAuthorizedPersons) s.pickupAuthorizedPersons = getPickupAuthorizedPersons(row);
    return s;
}

}  // namespace orvo
