/*
 * Wraps attendance services in a set of plain functions, so that a caller can read a contact's
 * attendance or link a group without naming those services.
 */
#include "app/features/nursery/services/contact_attendance_reads.h"

#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/generic_attendance_service.h"

namespace orvo {

ContactAttendance attendanceForContacts()
{
    // Built on the first call and shared by later ones. The lambdas capture nothing and take the
    // database as an argument, so no database is tied to the shared object.
    static const ContactAttendance port = std::make_shared<const ContactAttendancePort>(ContactAttendancePort{
        .statsForContact =
            [](AppDatabase& db, const QString& contactId, const QDateTime& from, const QDateTime& to) {
                return GenericAttendanceService(db).getAttendanceStatsForContact(contactId, from, to);
            },
        .eventCountForContact =
            [](AppDatabase& db, const QString& contactId) {
                return qint64(GenericAttendanceService(db).getEventIdsForContact(contactId).size());
            },
        .linkGroupMembersToEvent =
            [](AppDatabase& db, qint64 eventId, qint64 groupId) {
                return AttendanceSubjectService(db).autoLinkGroupMembersToEvent(eventId, groupId);
            },
    });
    return port;
}

}  // namespace orvo
