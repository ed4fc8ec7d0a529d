/*
 * Turns the attendance records of one event and local day into figures for a group: members
 * present, absent, late and excused, a percentage, and a status judged against the group's
 * settings. The figures are counted and written to group_attendance_stats in one transaction,
 * updating the day's live row or inserting one, and can be read back as a list for the event. A
 * queue runs this work apart from the writes that ask for it: requests gather until one posted
 * flush takes them all and recalculates each group with settings for the event. The queue's
 * pending days, posted flag and user name are touched without a lock, so requests belong on the
 * queue's own thread.
 */
#include "app/features/nursery/services/group_attendance_stats_service.h"

#include "app/features/nursery/services/logged_calls.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/local_day.h"
#include "app/data/tables/app_database_base.h"
#include "app/services/sync/auto_sync_service.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QHash>
#include <QPointer>

#include <stdexcept>

namespace orvo {
namespace {

// The group's own subjects: a class's students' subjects (not their
// parents' or siblings'), a contact group's contacts' subjects of their own.
// A deleted contact is no member: the group's member list leaves it out too.
std::string groupSubjects(const GroupRef& group)
{
    // Either branch has exactly one placeholder, bound with groupKey(group). Both functions choose
    // by the same test, so a group with both ids is treated as a contact group throughout.
    return group.groupId ? "SELECT id FROM attendance_subjects WHERE deleted_at IS NULL AND student_id IS NULL AND "
                           "individual_contact_id IN (SELECT id FROM contacts WHERE group_id = ? AND deleted_at IS NULL)"
                         : "SELECT id FROM attendance_subjects WHERE deleted_at IS NULL AND student_id IN (SELECT id "
                           "FROM students WHERE class_group_id = ? AND deleted_at IS NULL)";
}

// Dereferences studentGroupId when groupId is empty, so callers must first rule out a group with
// neither id.
qint64 groupKey(const GroupRef& group) { return group.groupId ? *group.groupId : *group.studentGroupId; }

// An empty id is stored as SQL NULL, which leaves the column of the other kind of group blank.
sql::SqlValue nullableId(const std::optional<qint64>& value) { return value ? sql::SqlValue(*value) : sql::SqlValue(); }

std::optional<qint64> integerOrNone(const sql::SqlValue& value)
{
    return value.isNull() ? std::nullopt : std::optional(value.integer());
}

}  // namespace

// The denominator of the percentage. Members without a subject or a record count too: 20 students
// of whom 15 have arrived make 75 %, not 100 %.
qint64 GroupAttendanceStatsService::memberCount(const GroupRef& group) const
{
    return readOrEmpty(QStringLiteral("Error getting group member count"), [&] {
        if (!group.groupId && !group.studentGroupId) return qint64(0);
        return db_.connection()
            .queryValue(group.groupId ? "SELECT COUNT(*) FROM contacts WHERE group_id = ? AND deleted_at IS NULL"
                                      : "SELECT COUNT(*) FROM students WHERE class_group_id = ? AND deleted_at IS NULL",
                        {groupKey(group)})
            ->integer();
    });
}

// The inner query picks the highest live id per subject within the day, the outer one joins back
// to find whose subject it is, and the loop then folds subjects into members before anything is
// counted.
GroupDayCounts GroupAttendanceStatsService::attendanceCounts(QDate day, qint64 eventId, const GroupRef& group) const
{
    GroupDayCounts counts;
    return readOrEmpty(QStringLiteral("Error getting attendance counts"), [&] {
        if (!group.groupId && !group.studentGroupId) return counts;
        // The range is half-open, so a record stamped at the next midnight belongs to the next
        // day. The group key is bound last because the placeholder of groupSubjects comes after
        // the event and the two day bounds.
        const LocalDay range = LocalDay::of(day);
        // The newest record of each subject, as the day's record; then one
        // status a member: a contact who attends both in person and by a
        // subscription has two subjects, and was counted twice (over 100 %).
        const auto rows = db_.connection().query(
            std::string("SELECT r.status, ") + (group.groupId ? "s.individual_contact_id" : "s.student_id") +
                " FROM attendance_records r JOIN attendance_subjects s ON s.id = r.subject_id WHERE r.id IN (SELECT "
                "MAX(id) FROM attendance_records WHERE event_id = ? AND deleted_at IS NULL AND attendance_date >= ? AND "
                "attendance_date < ? AND subject_id IN (" +
                groupSubjects(group) + ") GROUP BY subject_id)",
            {eventId, range.start, range.end, groupKey(group)});
        // Decides which status stands for a member with several subjects: the higher rank wins.
        // Absent on one (1) and late on the other (3) gives late. An unknown status ranks 0, so a
        // known one replaces it.
        const auto rank = [](const QString& status) {
            if (status == "present" || status == "half_day") return 4;
            if (status == "late") return 3;
            if (status == "excused" || status == "sick") return 2;
            if (status == "absent") return 1;
            return 0;
        };
        QHash<QString, QString> byMember;
        for (const auto& row : rows) {
            const QString status = row.valueAt(0).isNull() ? QString() : row.valueAt(0).text();
            const sql::SqlValue& key = row.valueAt(1);
            // Student ids are integers while contact ids can be text, so both become strings to
            // share one hash.
            const QString member = key.type() == sql::SqlValue::Type::integer ? QString::number(key.integer())
                                   : key.type() == sql::SqlValue::Type::text  ? key.text()
                                                                               : QString();
            const auto it = byMember.find(member);
            // On equal rank the status found first stays, which changes nothing: known statuses of
            // the same rank go to the same counter below.
            if (it == byMember.end()) byMember.insert(member, status);
            else if (rank(status) > rank(*it)) *it = status;
        }
        // Late is a part of present, not beside it: 3 present, 2 late and 1 absent give present 5,
        // late 2, absent 1. A member with no record or an unknown status is in none of the
        // counters, so they need not add up to the member count.
        for (const QString& status : byMember) {
            if (status == "present" || status == "half_day") ++counts.present;
            else if (status == "late") ++counts.late, ++counts.present;
            else if (status == "absent") ++counts.absent;
            else if (status == "excused" || status == "sick") ++counts.excused;
        }
        return counts;
    });
}

// Returns the id of the row written, whether updated or new. A group with neither id is an error
// here, while the two counting methods answer it with zeros.
qint64 GroupAttendanceStatsService::calculateGroupStats(const QDateTime& date, qint64 eventId, const GroupRef& group)
{
    AppLogger::i(QStringLiteral("Calculating group stats for event %1 on %2").arg(eventId).arg(date.toString(Qt::ISODate)));
    return logFailure(QStringLiteral("Error calculating group stats"), [&] {
        if (!group.groupId && !group.studentGroupId)
            throw std::invalid_argument("Either groupId or studentGroupId must be provided");
        const auto settings = EventGroupSettingsService(db_).getSettingsForGroup(eventId, group);
        sql::Connection& c = db_.connection();
        // Opened before counting, so that the figures and the search for an existing row rest on
        // the same state of the tables as the write.
        sql::Transaction transaction(c);
        const qint64 members = memberCount(group);
        const GroupDayCounts counts = attendanceCounts(date.date(), eventId, group);
        // An empty group gives 0 instead of a division by zero. With 5 present of 8 members the
        // result is 62.5.
        const double pct = members < 1 ? 0.0 : double(counts.present) / double(members) * 100.0;
        const QString type = settings ? settings->thresholdType : QStringLiteral("none");
        const auto percent = settings ? settings->percentageThreshold : std::nullopt;
        const auto minimum = settings ? settings->minimumCountThreshold : std::nullopt;
        const QString status =
            EventGroupSettingsService::determineGroupStatus(type, counts.present, members, percent, minimum);
        // Three values: met, not met, or NULL when the group has no settings and there is no
        // threshold to judge.
        const sql::SqlValue meets =
            settings ? sql::SqlValue(EventGroupSettingsService::meetsThreshold(type, counts.present, members, percent,
                                                                               minimum))
                     : sql::SqlValue();
        const LocalDay range = LocalDay::of(date.date());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // MAX over no rows still yields one row holding NULL, hence the test for NULL besides the
        // one for a missing value.
        const auto existing = c.queryValue(
            std::string("SELECT MAX(id) FROM group_attendance_stats WHERE event_id = ? AND deleted_at IS NULL AND "
                        "attendance_date >= ? AND attendance_date < ? AND ") +
                (group.groupId ? "group_id = ?" : "student_group_id = ?"),
            {eventId, range.start, range.end, groupKey(group)});
        qint64 id = 0;
        if (existing && !existing->isNull()) {
            id = existing->integer();
            // is_pushed goes back to 0, as in a new row, because the figures may differ from those
            // pushed before.
            c.execute("UPDATE group_attendance_stats SET total_members = ?, present_count = ?, absent_count = ?, "
                      "late_count = ?, excused_count = ?, present_percentage = ?, group_status = ?, meets_threshold = ?, "
                      "updated_at = ?, is_pushed = 0 WHERE id = ?",
                      {members, counts.present, counts.absent, counts.late, counts.excused, pct, status, meets, now, id});
            AppLogger::i(QStringLiteral("Updated existing group stats with ID: %1").arg(id));
        } else {
            // The date stored is the start of the day, not the time passed in, so the next
            // calculation finds this row within its day range and updates it.
            c.execute("INSERT INTO group_attendance_stats (event_id, attendance_date, group_id, student_group_id, "
                      "total_members, present_count, absent_count, late_count, excused_count, present_percentage, "
                      "group_status, meets_threshold, created_at, updated_at, is_pushed) VALUES (?, ?, ?, ?, ?, ?, ?, "
                      "?, ?, ?, ?, ?, ?, ?, 0)",
                      {eventId, range.start, nullableId(group.groupId), nullableId(group.studentGroupId), members,
                       counts.present, counts.absent, counts.late, counts.excused, pct, status, meets, now, now});
            id = c.lastInsertRowId();
            AppLogger::i(QStringLiteral("Created new group stats with ID: %1").arg(id));
        }
        transaction.commit();
        return id;
    });
}

// Only groups with settings for the event are recalculated. Each group commits in its own
// transaction.
void GroupAttendanceStatsService::autoUpdateGroupStats(qint64 eventId, const QDateTime& date)
{
    AppLogger::i(QStringLiteral("Auto-updating group stats for event %1 on %2").arg(eventId).arg(date.toString(Qt::ISODate)));
    logFailure(QStringLiteral("Error auto-updating group stats"), [&] {
        const auto settings = EventGroupSettingsService(db_).getSettingsForEvent(eventId);
        // Settings that carry both ids are passed on as a contact group only, so the stored row
        // names one group.
        for (const EventGroupSettings& s : settings)
            calculateGroupStats(date, eventId, {s.groupId, s.groupId ? std::nullopt : s.studentGroupId});
        AppLogger::i(QStringLiteral("Auto-updated stats for %1 groups").arg(settings.size()));
    });
}

std::vector<GroupAttendanceStat> GroupAttendanceStatsService::getGroupStatsForEvent(qint64 eventId,
                                                                                   const QDateTime& date) const
{
    // A failure is logged and gives an empty list, the same answer as a day without figures.
    try {
        const LocalDay range = LocalDay::of(date.date());
        std::vector<GroupAttendanceStat> list;
        for (const auto& row : db_.connection().query(
                 "SELECT id, event_id, attendance_date, group_id, student_group_id, total_members, present_count, "
                 "absent_count, late_count, excused_count, present_percentage, group_status, meets_threshold FROM "
                 "group_attendance_stats WHERE event_id = ? AND deleted_at IS NULL AND attendance_date >= ? AND "
                 "attendance_date < ? ORDER BY id",
                 {eventId, range.start, range.end})) {
            GroupAttendanceStat s;
            s.id = row.valueAt(0).integer();
            s.eventId = row.valueAt(1).integer();
            s.attendanceDate = QDateTime::fromSecsSinceEpoch(row.valueAt(2).integer());
            s.groupId = integerOrNone(row.valueAt(3));
            s.studentGroupId = integerOrNone(row.valueAt(4));
            s.totalMembers = row.valueAt(5).integer();
            s.presentCount = row.valueAt(6).integer();
            s.absentCount = row.valueAt(7).integer();
            s.lateCount = integerOrNone(row.valueAt(8)).value_or(0);
            s.excusedCount = integerOrNone(row.valueAt(9)).value_or(0);
            s.presentPercentage = row.valueAt(10).isNull() ? 0.0 : row.valueAt(10).real();
            s.groupStatus = row.valueAt(11).isNull() ? QString() : row.valueAt(11).text();
            // NULL, written for a group without settings, leaves the field as constructed instead
            // of reading as not met.
            if (!row.valueAt(12).isNull()) s.meetsThreshold = row.valueAt(12).integer() != 0;
            list.push_back(std::move(s));
        }
        return list;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting group stats for event"), error);
        return {};
    }
}

namespace {
QPointer<GroupStatsQueue> applicationQueue;
}  // namespace

GroupStatsQueue::~GroupStatsQueue()
{
    // QPointer would clear itself only in the QObject destructor, after this class's part is gone;
    // clearing here keeps current() from handing out a half-destroyed queue. The comparison leaves
    // another queue that has since been set in place.
    if (applicationQueue == this) applicationQueue = nullptr;
}

GroupStatsQueue* GroupStatsQueue::current() { return applicationQueue.data(); }

void GroupStatsQueue::setCurrent(GroupStatsQueue* queue) { applicationQueue = queue; }

// Returns without calculating. Requests made before the flush runs share that one flush.
void GroupStatsQueue::enqueue(qint64 eventId, QDate day)
{
    // Without a fixed database the file is looked up at flush time, so the pending days must be
    // tied to the user they were asked for.
    if (!db_) {
        // Days asked for in another user's file are of no use in this one.
        const auto user = AppDatabase::currentUsername();
        // posted_ stays as it is: if a flush is already on its way, it finds the new user's days
        // and works on those.
        if (user != user_) pending_.clear();
        user_ = user;
    }
    pending_.insert({eventId, day});
    if (posted_) return;
    posted_ = true;
    // The queued connection waits for the event loop even on the same thread, so the asking write
    // returns first. With this as context, the call is dropped if the queue is destroyed before it
    // runs.
    QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
}

void GroupStatsQueue::flush()
{
    // Cleared before the work, so that a day enqueued from now on posts a flush of its own.
    posted_ = false;
    // Taking the days out leaves pending_ empty and lets the loop run over its own copy, which
    // later inserts cannot disturb.
    auto work = std::exchange(pending_, {});
    db::AppDatabaseBase* db = db_;
    if (!db) {
        // The user changed after the last request: the days already taken out are dropped, not
        // calculated in the wrong file. The same happens below when no database is open.
        if (AppDatabase::currentUsername() != user_) return;
        try {
            db = &signedInFile_();
        } catch (const NoOpenDatabaseError&) {
            return;
        }
    }
    for (const auto& [eventId, day] : work) {
        // Caught per day, so one failure does not keep the remaining days from being calculated.
        try {
            GroupAttendanceStatsService(*db).autoUpdateGroupStats(eventId, LocalDay::startOf(day));
        } catch (const std::exception&) {
            // Logged where it failed; the write that asked has long returned.
        }
    }
}

}  // namespace orvo
