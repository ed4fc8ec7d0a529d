/*
 * Finds a contact's own attendance subjects with one shared SQL subselect and reads two things
 * through it: status counts for a period and the ids of linked events. Both methods run a single
 * query and hold no state between calls. A failed read is logged and answered with zeros or an
 * empty list, so a caller can't tell it from a contact without records.
 */
#include "app/features/contacts/services/generic_attendance_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"

namespace orvo {

namespace {

// Spliced into an outer IN (...), so its one placeholder takes its place in the outer statement's
// parameter order.
constexpr const char* kContactSubjects =
    "SELECT id FROM attendance_subjects WHERE individual_contact_id = ? AND student_id IS NULL "
    "AND deleted_at IS NULL";

}  // namespace

QMap<QString, int> GenericAttendanceService::getAttendanceStatsForContact(const QString& contactId,
                                                                          const QDateTime& start,
                                                                          const QDateTime& end) const
{
    // Seeded so that the five usual keys exist even when no record matches.
    QMap<QString, int> stats{{QStringLiteral("present"), 0},
                             {QStringLiteral("absent"), 0},
                             {QStringLiteral("late"), 0},
                             {QStringLiteral("excused"), 0},
                             {QStringLiteral("total"), 0}};
    try {
        // The values bind in the order of the placeholders: start, end, then the subselect's
        // contact id.
        const auto rows = db_.connection().query(
            std::string("SELECT status FROM attendance_records WHERE deleted_at IS NULL AND attendance_date >= ? "
                        "AND attendance_date <= ? AND subject_id IN (") +
                kContactSubjects + ")",
            {start.toSecsSinceEpoch(), end.toSecsSinceEpoch(), contactId});
        for (const auto& row : rows) {
            stats[QStringLiteral("total")] += 1;
            // operator[] starts an unseen status at 0, so "Present" and "present" count under one
            // key and a new status gets its own.
            stats[row.valueAt(0).text().toLower()] += 1;
        }
        return stats;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting attendance stats for contact"), error);
        // A fresh map, so counts gathered before the failure are dropped.
        QMap<QString, int> zero;
        for (const char* key : {"present", "absent", "late", "excused", "total"}) zero[QString::fromLatin1(key)] = 0;
        return zero;
    }
}

std::vector<qint64> GenericAttendanceService::getEventIdsForContact(const QString& contactId) const
{
    try {
        std::vector<qint64> ids;
        // DISTINCT because several subjects of the contact may be linked to the same event.
        for (const auto& row : db_.connection().query(
                 std::string("SELECT DISTINCT event_id FROM event_subject_links WHERE deleted_at IS NULL AND "
                             "subject_id IN (") +
                     kContactSubjects + ") ORDER BY event_id",
                 {contactId}))
            ids.push_back(row.valueAt(0).integer());
        return ids;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting event IDs for contact"), error);
        return {};
    }
}

}  // namespace orvo
