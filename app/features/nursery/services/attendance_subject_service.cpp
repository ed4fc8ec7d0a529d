/*
 * Records who is expected at which event in two tables: attendance_subjects holds the people and
 * groups, event_subject_links ties them to events with a starting date. Whole subjects come from
 * resolveSubjects, which is handed a condition from here, while ids and dates are queried
 * directly. Linking a group runs from its member list through createIndividualSubject to
 * linkSubjectToEvent, because a link needs a subject's id. A row is live while deleted_at is NULL,
 * and the lookups made before a write see live rows only, so an archived row is never revived.
 */
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/attendance_subject_reading.h"
#include "app/features/nursery/services/logged_calls.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/contact_queries.h"
#include "app/data/queries/local_day.h"
#include "app/data/tables/app_database_base.h"
#include "app/features/contacts/services/group_service.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/student_group_service.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/features/recurring/services/subscription_service.h"
#include "app/models/business_rule_error.h"
#include "app/services/sync/auto_sync_service.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/statement.h"
#include "base/sqlite/transaction.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace orvo {
namespace {

// No row and a NULL value both come back as none, so callers test one optional to choose between
// reusing a row and inserting one. The lookups that can meet several matches end in ORDER BY and
// LIMIT 1, and that order decides which match wins.
std::optional<qint64> firstId(sql::Connection& c, const char* sql, const sql::Args& args)
{
    const auto value = c.queryValue(sql, args);
    if (!value || value->isNull()) return std::nullopt;
    return value->integer();
}

}  // namespace

std::vector<AttendanceSubject> AttendanceSubjectService::getAllSubjects() const
{
    return readOrEmpty(QStringLiteral("Error getting all subjects"),
                       [&] { return subject_reading::resolveSubjects(db_, {}, {}); });
}

std::optional<AttendanceSubject> AttendanceSubjectService::getSubjectById(qint64 subjectId) const
{
    // The return type is spelled out because the two returns differ, nullopt and an
    // AttendanceSubject, and a lambda cannot deduce one type from both.
    return readOrEmpty(QStringLiteral("Error getting subject by ID"), [&]() -> std::optional<AttendanceSubject> {
        // The condition opens with AND and uses the alias s, so it depends on the resolver's query
        // having a condition to continue and giving its subject table that alias.
        auto found = subject_reading::resolveSubjects(db_, " AND s.id = ?", {subjectId});
        if (found.empty()) return std::nullopt;
        return std::move(found.front());
    });
}

std::vector<AttendanceSubject> AttendanceSubjectService::getSubjectsForEvent(qint64 eventId) const
{
    // The count takes in archived links too, so it is an upper bound used for sizing and not a
    // result: five links with two archived size the list for five and give at most three subjects.
    // A missing count becomes 0, the resolver's default, and the clamp at 0 keeps a negative
    // number from turning into a huge size_t.
    return readOrEmpty(QStringLiteral("Error getting subjects for event"), [&] {
        // At most one subject per link: counted from the event's index alone.
        const auto links = db_.connection().queryValue("SELECT COUNT(*) FROM event_subject_links WHERE event_id = ?",
                                                       {eventId});
        // From the event's links to their subjects (a correlated EXISTS walked every subject of the file).
        return subject_reading::resolveSubjects(db_,
                               " AND s.id IN (SELECT l.subject_id FROM event_subject_links l WHERE l.event_id = ? AND "
                               "l.deleted_at IS NULL)",
                               {eventId}, links && !links->isNull() ? std::size_t(std::max<qint64>(0, links->integer())) : 0);
    });
}

qint64 AttendanceSubjectService::createSubjectFromSubscription(qint64 subscriptionId)
{
    return logFailure(QStringLiteral("Error creating subject from subscription"), [&] {
        // The list is walked to learn the customer's id. Passing no student makes
        // createIndividualSubject search by subscription, and the customer's contact is only
        // stored if a new row has to be made.
        for (const Subscription& subscription : SubscriptionService(db_).getAllSubscriptions()) {
            if (subscription.id == subscriptionId)
                return createIndividualSubject(subscription.customerId, std::nullopt, subscriptionId);
        }
        // Thrown inside the lambda, so an unknown id is logged and passed on in the same way as a
        // database error.
        throw BusinessRuleError(QStringLiteral("Subscription not found"));
    });
}

// One id is the search key: the student if given, else the subscription, else the contact. The
// others only fill a new row. With contact A and student 7, the search is for student_id 7 alone,
// and a row found that way is returned even if it holds another contact, which is left unchanged.
qint64 AttendanceSubjectService::createIndividualSubject(const std::optional<QString>& contactId,
                                                         std::optional<qint64> studentId,
                                                         std::optional<qint64> subscriptionId)
{
    QString line = QStringLiteral("Creating individual attendance subject");
    if (contactId) line += QStringLiteral(" for contact ") + *contactId;
    if (studentId) line += QStringLiteral(" (student %1)").arg(*studentId);
    AppLogger::i(line);
    return logFailure(QStringLiteral("Error creating individual subject"), [&] {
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
            // A student's subject can carry the parent's contact id. Without the test for a NULL
            // student_id, a parent attending in person could be given the child's subject.
            found = firstId(c, "SELECT id FROM attendance_subjects WHERE individual_contact_id = ? AND student_id IS "
                               "NULL AND deleted_at IS NULL ORDER BY id LIMIT 1", {*contactId});
        }
        // Returns without a commit because nothing has been written on this path.
        if (found) {
            AppLogger::i(QStringLiteral("Found existing subject %1").arg(*found));
            return *found;
        }
        // One clock reading serves both columns, so a new row has equal created and updated times.
        // Ids not given are stored as NULL, which the contact lookup above and the twin matching
        // in getSameSubjectIds test for.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        c.execute("INSERT INTO attendance_subjects (subject_type, individual_contact_id, student_id, subscription_id, "
                  "created_at, updated_at, is_pushed) VALUES ('individual', ?, ?, ?, ?, ?, 0)",
                  {contactId ? sql::SqlValue(*contactId) : sql::SqlValue(),
                   studentId ? sql::SqlValue(*studentId) : sql::SqlValue(),
                   subscriptionId ? sql::SqlValue(*subscriptionId) : sql::SqlValue(), now, now});
        // Read straight after the insert, since a further insert on this connection would replace
        // the value.
        const qint64 id = c.lastInsertRowId();
        transaction.commit();
        AppLogger::i(QStringLiteral("Successfully created attendance subject with ID: %1").arg(id));
        return id;
    });
}

// A starting date passed in is stored to the second, without being moved to midnight. It does not
// change a link that already exists; updateStartingDateForLink does that.
qint64 AttendanceSubjectService::linkSubjectToEvent(qint64 eventId, qint64 subjectId,
                                                    std::optional<QDateTime> startingDate)
{
    AppLogger::i(QStringLiteral("Linking subject %1 to event %2").arg(subjectId).arg(eventId));
    return logFailure(QStringLiteral("Error linking subject to event"), [&] {
        // The date is settled before the transaction opens, so the event is looked up outside it.
        // The result goes unused when the pair turns out to be linked already.
        if (!startingDate) {
            const QDate today = QDate::currentDate();
            // If the event next takes place on Wednesday, linking on Monday stores Wednesday as
            // the start.
            startingDate = AttendanceEventService(db_).getFirstEventOccurrenceFromDate(eventId, today);
            // An event with no occurrence found is still linked, with today as its start, and
            // leaves a warning in the log.
            if (!startingDate) {
                AppLogger::w(QStringLiteral("Could not calculate first occurrence for event %1, using today as "
                                            "starting date").arg(eventId));
                startingDate = LocalDay::startOf(today);
            }
        }
        sql::Connection& c = db_.connection();
        sql::Transaction transaction(c);
        // With several live links of the pair, the highest id is taken, the same one
        // updateStartingDateForLink edits.
        if (const auto live = firstId(c, "SELECT id FROM event_subject_links WHERE event_id = ? AND subject_id = ? "
                                         "AND deleted_at IS NULL ORDER BY id DESC LIMIT 1", {eventId, subjectId})) {
            AppLogger::i(QStringLiteral("Subject already linked to event with ID: %1").arg(*live));
            return *live;
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Archived links of the pair stay as they are, so linking again after an unlink adds a
        // second row with its own starting date.
        c.execute("INSERT INTO event_subject_links (event_id, subject_id, starting_date, created_at, updated_at, "
                  "is_pushed) VALUES (?, ?, ?, ?, ?, 0)",
                  {eventId, subjectId, startingDate->toSecsSinceEpoch(), now, now});
        const qint64 id = c.lastInsertRowId();
        transaction.commit();
        AppLogger::i(QStringLiteral("Successfully linked subject to event with ID: %1, starting date: %2")
                         .arg(id)
                         .arg(startingDate->toString(Qt::ISODate)));
        return id;
    });
}

void AttendanceSubjectService::unlinkSubjectFromEvent(qint64 eventId, qint64 subjectId)
{
    AppLogger::i(QStringLiteral("Unlinking subject %1 from event %2").arg(subjectId).arg(eventId));
    logFailure(QStringLiteral("Error unlinking subject from event"), [&] {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // A single statement needs no explicit transaction. The test on deleted_at leaves links
        // archived earlier with their first archive time, and is_pushed returns to 0 as it does
        // for a new row.
        const int changed = db_.connection().execute(
            "UPDATE event_subject_links SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE event_id = ? AND "
            "subject_id = ? AND deleted_at IS NULL",
            {now, now, eventId, subjectId});
        if (changed == 0) {
            AppLogger::w(QStringLiteral("No link found between subject %1 and event %2").arg(subjectId).arg(eventId));
            return;
        }
        AppLogger::i(QStringLiteral("Successfully unlinked subject %1 from event %2").arg(subjectId).arg(eventId));
    });
}

std::vector<qint64> AttendanceSubjectService::getSubjectIdsForEvent(qint64 eventId) const
{
    try {
        std::vector<qint64> ids;
        // EXISTS gives a subject with two live links once, where a plain join would repeat it. The
        // subject's own deleted_at is tested too, so a live link to an archived subject yields no
        // id.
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
    return readOrEmpty(QStringLiteral("Error getting starting dates for event"), [&] {
        QMap<qint64, QDateTime> dates;
        // The ascending order matters because a later row overwrites an earlier one: live links 4
        // and 9 of one subject leave the date of 9, matching the newest link chosen by the writes.
        for (const auto& row : db_.connection().query(
                 "SELECT subject_id, starting_date FROM event_subject_links WHERE event_id = ? AND deleted_at IS "
                 "NULL ORDER BY id",
                 {eventId})) {
            // A link without a date still gets an entry, holding an invalid QDateTime, so a caller
            // can tell it from a subject that is not linked.
            const auto start = row.valueAt(1);
            dates[row.valueAt(0).integer()] =
                start.isNull() ? QDateTime() : QDateTime::fromSecsSinceEpoch(start.integer());
        }
        return dates;
    });
}

QMap<QPair<qint64, qint64>, QDateTime> AttendanceSubjectService::getStartingDatesForSubjects(
    const std::vector<qint64>& subjectIds) const
{
    if (subjectIds.empty()) return {};
    return readOrEmpty(QStringLiteral("Error getting starting dates for subjects"), [&] {
        std::string marks;
        sql::Args args;
        // Only placeholders go into the SQL text and the ids are bound: three ids give "?, ?, ?"
        // and three arguments in the same order.
        for (const qint64 id : subjectIds) {
            marks += marks.empty() ? "?" : ", ?";
            args.push_back(id);
        }
        QMap<QPair<qint64, qint64>, QDateTime> dates;
        // One instance serves the whole list, so the offset found for one row carries over to the
        // next. The dates come back with a fixed UTC offset, unlike those of
        // getStartingDatesForEvent, though they name the same instants.
        subject_reading::ZoneOffsets zone(QTimeZone::systemTimeZone());
        for (const auto& row : db_.connection().query(
                 "SELECT subject_id, event_id, starting_date FROM event_subject_links WHERE deleted_at IS NULL AND "
                 "subject_id IN (" + marks + ") ORDER BY id",
                 args))
            dates[qMakePair(row.valueAt(0).integer(), row.valueAt(1).integer())] =
                subject_reading::optionalTime(row.valueAt(2), zone).value_or(QDateTime());
        return dates;
    });
}

std::vector<qint64> AttendanceSubjectService::getSameSubjectIds(const std::vector<qint64>& subjectIds) const
{
    // The result starts as a copy of the input, so the given ids keep their order and stay in it
    // even when they match nothing or the query fails.
    std::vector<qint64> ids = subjectIds;
    if (subjectIds.empty()) return ids;
    try {
        std::string marks;
        sql::Args args;
        for (const qint64 id : subjectIds) {
            marks += marks.empty() ? "?" : ", ?";
            args.push_back(id);
        }
        // The same keys as the filter's tiles: a contact group first, then a
        // student class for groups; a student first, then a contact.
        const std::string sameOne =
            "(s.subject_type = 'group' AND t.subject_type = 'group' AND ("
            "(s.group_id IS NOT NULL AND t.group_id = s.group_id) OR (s.group_id IS NULL AND t.group_id IS NULL AND "
            "s.student_group_id IS NOT NULL AND t.student_group_id = s.student_group_id))) OR "
            "(s.subject_type <> 'group' AND t.subject_type <> 'group' AND ("
            "(s.student_id IS NOT NULL AND t.student_id = s.student_id) OR (s.student_id IS NULL AND t.student_id IS NULL "
            "AND s.individual_contact_id IS NOT NULL AND t.individual_contact_id = s.individual_contact_id)))";
        // Only the twin t has to be live; a given id that is archived still finds its live twins.
        // DISTINCT is needed because two given subjects may share a twin. For input 5, 2 where 9
        // is a twin of 5, the rows are 2, 5, 9 and the result is 5, 2, 9, provided 2 and 5 are
        // live and have a key.
        for (const auto& row : db_.connection().query(
                 "SELECT DISTINCT t.id FROM attendance_subjects s JOIN attendance_subjects t ON t.deleted_at IS NULL AND (" +
                     sameOne + ") WHERE s.id IN (" + marks + ") ORDER BY t.id",
                 args)) {
            const qint64 id = row.valueAt(0).integer();
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting the twins of subjects"), error);
    }
    return ids;
}

bool AttendanceSubjectService::updateStartingDateForLink(qint64 eventId, const QDateTime& date, qint64 subjectId)
{
    AppLogger::i(QStringLiteral("Updating starting date for subject %1 in event %2 to %3")
                     .arg(subjectId)
                     .arg(eventId)
                     .arg(date.toString(Qt::ISODate)));
    return logFailure(QStringLiteral("Error updating starting date for link"), [&] {
        sql::Connection& c = db_.connection();
        sql::Transaction transaction(c);
        // A file with two live links of the pair reads as its newest.
        const auto live = firstId(c, "SELECT id FROM event_subject_links WHERE event_id = ? AND subject_id = ? AND "
                                     "deleted_at IS NULL ORDER BY id DESC LIMIT 1", {eventId, subjectId});
        if (!live) {
            AppLogger::w(QStringLiteral("No link found between subject %1 and event %2").arg(subjectId).arg(eventId));
            return false;
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Updating by id leaves an older live link of the pair untouched; readers still see the
        // new date because the newest link wins there. A date of 5 March 17:30 is stored as the
        // start of 5 March.
        c.execute("UPDATE event_subject_links SET starting_date = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                  {LocalDay::startOf(date.date()).toSecsSinceEpoch(), now, *live});
        transaction.commit();
        AppLogger::i(
            QStringLiteral("Successfully updated starting date for subject %1 in event %2").arg(subjectId).arg(eventId));
        return true;
    });
}

// There is no transaction around the loop, as each member's subject and link are committed
// separately. Running it again after a failure therefore adds only the links still absent.
int AttendanceSubjectService::linkMembers(qint64 eventId, const std::vector<MemberKey>& members)
{
    int linked = 0;
    for (const MemberKey& member : members) {
        const qint64 subject = createIndividualSubject(member.contactId, member.studentId);
        // linkSubjectToEvent returns an id for old and new links alike, so the count needs this
        // check first. It also spares linked members the search for a first occurrence. Three
        // members with one already linked give 2, and two members sharing a subject count once.
        if (firstId(db_.connection(), "SELECT id FROM event_subject_links WHERE event_id = ? AND subject_id = ? AND "
                                      "deleted_at IS NULL LIMIT 1", {eventId, subject}))
            continue;
        linkSubjectToEvent(eventId, subject);
        ++linked;
    }
    return linked;
}

int AttendanceSubjectService::autoLinkMembers(qint64 eventId, const QString& kind, qint64 groupId,
                                              const std::function<std::vector<MemberKey>()>& read)
{
    AppLogger::i(QStringLiteral("Auto-linking %1 %2 members to event %3").arg(kind).arg(groupId).arg(eventId));
    return logFailure(QStringLiteral("Error auto-linking %1 members to event").arg(kind), [&] {
        // The member list is read inside the logged call, so a failure to read it is reported
        // under the same message as a failure to link.
        const int linked = linkMembers(eventId, read());
        AppLogger::i(QStringLiteral("Auto-linked %1 %2 members to event %3").arg(linked).arg(kind).arg(eventId));
        return linked;
    });
}

int AttendanceSubjectService::autoLinkGroupMembersToEvent(qint64 eventId, qint64 groupId)
{
    // Members carry no student, so each is matched to a subject by contact alone.
    return autoLinkMembers(eventId, QStringLiteral("group"), groupId, [&] {
        std::vector<MemberKey> members;
        // A deleted contact is no member any more: the group's list leaves it out.
        for (const db::Contact& row : ContactQueries(db_).getContactsByGroupId(groupId))
            if (!row.deletedAt) members.push_back({row.id, std::nullopt});
        return members;
    });
}

int AttendanceSubjectService::autoLinkStudentGroupMembersToEvent(qint64 eventId, qint64 studentGroupId)
{
    // The student id is the search key and the parent's contact is only stored on a new subject,
    // so two siblings with one parent get two subjects.
    return autoLinkMembers(eventId, QStringLiteral("student group"), studentGroupId, [&] {
        std::vector<MemberKey> members;
        for (const db::Student& row : StudentProfileService(db_).getStudentsByClassGroupId(studentGroupId))
            members.push_back({row.parentContactId, row.id});
        return members;
    });
}

}  // namespace orvo
