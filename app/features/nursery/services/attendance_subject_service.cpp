#include "app/features/nursery/services/attendance_subject_service.h"

#include "app/core/app_logger.h"
#include "app/data/queries/local_day.h"
#include "app/data/tables/app_database_base.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

namespace orvo {
namespace {

std::optional<qint64> firstId(sql::Connection& c, const char* sql, const sql::Args& args)
{
    const auto value = c.queryValue(sql, args);
    if (!value || value->isNull()) return std::nullopt;
    return value->integer();
}

}  // namespace

qint64 AttendanceSubjectService::createIndividualSubject(const std::optional<QString>& contactId,
                                                         std::optional<qint64> studentId,
                                                         std::optional<qint64> subscriptionId)
{
    QString line = QStringLiteral("Creating individual attendance subject");
    if (contactId) line += QStringLiteral(" for contact ") + *contactId;
    if (studentId) line += QStringLiteral(" (student %1)").arg(*studentId);
    AppLogger::i(line);
    try {
        sql::Connection& c = db_.connection();
        sql::Transaction transaction(c);
        std::optional<qint64> found;
        if (studentId) {
            found = firstId(c, "SELECT id FROM attendance_subjects WHERE student_id = ? AND deleted_at IS NULL "
                               "ORDER BY id LIMIT 1", {*studentId});
        } else if (subscriptionId) {
            // The subscription's own subject, so its sessions are counted
            // against it; the customer's plain contact subject does not do.
            found = firstId(c, "SELECT id FROM attendance_subjects WHERE subscription_id = ? AND deleted_at IS NULL "
                               "ORDER BY id LIMIT 1", {*subscriptionId});
        } else if (contactId) {
            found = firstId(c, "SELECT id FROM attendance_subjects WHERE individual_contact_id = ? AND student_id IS "
                               "NULL AND deleted_at IS NULL ORDER BY id LIMIT 1", {*contactId});
        }
        if (found) {
            AppLogger::i(QStringLiteral("Found existing subject %1").arg(*found));
            return *found;
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        c.execute("INSERT INTO attendance_subjects (subject_type, individual_contact_id, student_id, subscription_id, "
                  "created_at, updated_at, is_pushed) VALUES ('individual', ?, ?, ?, ?, ?, 0)",
                  {contactId ? sql::SqlValue(*contactId) : sql::SqlValue(),
                   studentId ? sql::SqlValue(*studentId) : sql::SqlValue(),
                   subscriptionId ? sql::SqlValue(*subscriptionId) : sql::SqlValue(), now, now});
        const qint64 id = c.lastInsertRowId();
        transaction.commit();
        AppLogger::i(QStringLiteral("Successfully created attendance subject with ID: %1").arg(id));
        AutoSyncService::instance().triggerAttendanceSync();
        return id;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating individual subject"), error);
        throw;
    }
}

qint64 AttendanceSubjectService::linkSubjectToEvent(qint64 eventId, qint64 subjectId,
                                                    std::optional<QDateTime> startingDate)
{
    AppLogger::i(QStringLiteral("Linking subject %1 to event %2").arg(subjectId).arg(eventId));
    try {
        if (!startingDate) {
            const QDate today = QDate::currentDate();
            startingDate = AttendanceEventService(db_).getFirstEventOccurrenceFromDate(eventId, today);
            if (!startingDate) {
                AppLogger::w(QStringLiteral("Could not calculate first occurrence for event %1, using today as "
                                            "starting date").arg(eventId));
                startingDate = LocalDay::startOf(today);
            }
        }
        sql::Connection& c = db_.connection();
        sql::Transaction transaction(c);
        if (const auto live = firstId(c, "SELECT id FROM event_subject_links WHERE event_id = ? AND subject_id = ? "
                                         "AND deleted_at IS NULL ORDER BY id DESC LIMIT 1", {eventId, subjectId})) {
            AppLogger::i(QStringLiteral("Subject already linked to event with ID: %1").arg(*live));
            return *live;
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        c.execute("INSERT INTO event_subject_links (event_id, subject_id, starting_date, created_at, updated_at, "
                  "is_pushed) VALUES (?, ?, ?, ?, ?, 0)",
                  {eventId, subjectId, startingDate->toSecsSinceEpoch(), now, now});
        const qint64 id = c.lastInsertRowId();
        transaction.commit();
        AppLogger::i(QStringLiteral("Successfully linked subject to event with ID: %1, starting date: %2")
                         .arg(id)
                         .arg(startingDate->toString(Qt::ISODate)));
        AutoSyncService::instance().triggerAttendanceSync();
        return id;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error linking subject to event"), error);
        throw;
    }
}

void AttendanceSubjectService::unlinkSubjectFromEvent(qint64 eventId, qint64 subjectId)
{
    AppLogger::i(QStringLiteral("Unlinking subject %1 from event %2").arg(subjectId).arg(eventId));
    try {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const int changed = db_.connection().execute(
            "UPDATE event_subject_links SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE event_id = ? AND "
            "subject_id = ? AND deleted_at IS NULL",
            {now, now, eventId, subjectId});
        if (changed == 0) {
            AppLogger::w(QStringLiteral("No link found between subject %1 and event %2").arg(subjectId).arg(eventId));
            return;
        }
        AppLogger::i(QStringLiteral("Successfully unlinked subject %1 from event %2").arg(subjectId).arg(eventId));
        AutoSyncService::instance().triggerAttendanceSync();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error unlinking subject from event"), error);
        throw;
    }
}

std::vector<qint64> AttendanceSubjectService::getSubjectIdsForEvent(qint64 eventId) const
{
    try {
        std::vector<qint64> ids;
        for (const auto& row : db_.connection().query(
                 "SELECT s.id FROM attendance_subjects s WHERE s.deleted_at IS NULL AND EXISTS (SELECT 1 FROM "
                 "event_subject_links l WHERE l.subject_id = s.id AND l.event_id = ? AND l.deleted_at IS NULL) "
                 "ORDER BY s.id",
                 {eventId}))
            ids.push_back(row.valueAt(0).integer());
        return ids;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting subjects for event"), error);
        return {};
    }
}

QMap<qint64, QDateTime> AttendanceSubjectService::getStartingDatesForEvent(qint64 eventId) const
{
    try {
        QMap<qint64, QDateTime> dates;
        for (const auto& row : db_.connection().query(
                 "SELECT subject_id, starting_date FROM event_subject_links WHERE event_id = ? AND deleted_at IS "
                 "NULL ORDER BY id",
                 {eventId})) {
            const auto start = row.valueAt(1);
            dates[row.valueAt(0).integer()] =
                start.isNull() ? QDateTime() : QDateTime::fromSecsSinceEpoch(start.integer());
        }
        return dates;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting starting dates for event"), error);
        return {};
    }
}

}  // namespace orvo
