/*
 * Adds small parent rows for the school and attendance tests to the file the caller passes in, and
 * hands back the key of each new row. The keys feed one another: addEvent gives the event for
 * addStats, and both keys go into addAlert, while addSubscription creates its own parents. Alerts
 * and aggregates are written in plain SQL, the rest through companions.
 */
#include "tests/data/tables/school_parents.h"
#include "app/data/tables/attendance_tables.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/school_tables.h"

namespace orvo::test {

sql::DateTime schoolDay(int d)
{
    // Month and year are fixed, so schoolDay(4) is 4 March 2024, 00:00 local time.
    return sql::DateTime::fromLocal(2024, 3, d);
}

qint64 addEvent(LocalBusinessFile& f, const QString& name)
{
    return f.db().attendanceEvents().insert(db::AttendanceEventsCompanion::insert(name));
}

qint64 addSubject(LocalBusinessFile& f)
{
    return f.db().attendanceSubjects().insert(db::AttendanceSubjectsCompanion::insert());
}

qint64 addStats(LocalBusinessFile& f, qint64 eventId)
{
    // The figures agree with each other: 7 + 3 = 10 members, and 7 of 10 is 70.0 percent.
    return f.db().groupAttendanceStats().insert(
        db::GroupAttendanceStatsCompanion::insert(eventId, schoolDay(4), 10, 7, 3, 70.0));
}

qint64 addAlert(LocalBusinessFile& f, qint64 statsId, qint64 eventId)
{
    f.connection().execute(
        "INSERT INTO group_attendance_alerts (group_stats_id, event_id, alert_type, severity, message, alert_date) "
        "VALUES (?, ?, 'low_attendance', 'warning', 'Below threshold', ?)",
        {statsId, eventId, schoolDay(4)});
    // Has to come straight after the insert on the same connection, since another insert would
    // change the result.
    return f.connection().lastInsertRowId();
}

// An empty studentGroupId makes an aggregate without a group. The sessions add up: 3 + 1 + 1 = 5.
qint64 addAggregate(LocalBusinessFile& f, const std::optional<qint64>& studentGroupId)
{
    // No companion: nothing in the program writes aggregates yet.
    f.connection().execute(
        "INSERT INTO group_attendance_aggregates (student_group_id, period_type, period_start, period_end, "
        "total_sessions, sessions_present, sessions_absent, sessions_partial, average_attendance_rate, "
        "consistency_score, trend, best_attendance_rate, worst_attendance_rate) "
        "VALUES (?, 'week', ?, ?, 5, 3, 1, 1, 72.5, 0.8, 'stable', 100.0, 40.0)",
        {studentGroupId, schoolDay(4), schoolDay(10)});
    return f.connection().lastInsertRowId();
}

qint64 addSubscription(LocalBusinessFile& f)
{
    // Contact and product go first because the subscription names both.
    f.addContact(QStringLiteral("c-sub"));
    f.addProduct(QStringLiteral("p-sub"));
    return f.db().subscriptions().insert(
        db::SubscriptionsCompanion::insert(QStringLiteral("c-sub"), QStringLiteral("p-sub"), schoolDay(1)));
}

db::StudentsCompanion studentWithCode(const QString& firstName, const std::optional<QString>& code)
{
    auto c = db::StudentsCompanion::insert(firstName, QStringLiteral("Lee"), schoolDay(1), QStringLiteral("Parent"),
                                           QStringLiteral("+1"), QStringLiteral("Aunt"), QStringLiteral("+2"));
    // Assigned even when code is empty, which sets the field to null instead of leaving it absent.
    c.studentId = code;
    return c;
}

}  // namespace orvo::test
