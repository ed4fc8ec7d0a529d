// Attendance events between two devices of one account on the test cluster,
// west and east of UTC: calendar days travel as dates, times as instants,
// the newer edit wins everywhere, and a lost acknowledgement writes no
// second server row.
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/attendance_event_sync_services.h"
#include "tests/services/sync/school_test_support.h"
#include "tests/support/temp_env.h"

#include <ctime>

namespace orvo::test {
namespace {

using AttendanceEventsSyncTest = SchoolSyncTest;

// The process's local zone for the scope; the C library's zone is read again at both ends.
class EventZoneScope {
public:
    explicit EventZoneScope(const char* zone) : env_("TZ", zone) { tzset(); }

private:
    struct Reread {
        ~Reread() { tzset(); }
    } reread_;
    ScopedEnv env_;
};

qint64 eventSecs(const QDate& day, const QTime& time)
{
    return QDateTime(day, time, Qt::LocalTime).toSecsSinceEpoch();
}

qint64 addEvent(const Device& d, const QString& name, const QDate& day)
{
    qint64 id = 0;
    d.run([&](AppDatabase& db) {
        db.connection().execute("INSERT INTO attendance_events (name, event_type, event_date, start_time, updated_at, "
                                "is_pushed) VALUES (?, 'one_time', ?, ?, ?, 0)",
                                {name, sql::SqlValue(eventSecs(day, QTime(0, 0))),
                                 sql::SqlValue(eventSecs(day, QTime(8, 15))), sql::SqlValue(nowSecs())});
        id = db.connection().lastInsertRowId();
    });
    return id;
}

// An event on a summer and a winter day in two zones (and one in the year 987): the server has
// the day as it was and the start in UTC; after A -> B -> A both devices read that day and 08:15.
TEST_F(AttendanceEventsSyncTest, EventDaysAndTimesInTwoZones)
{
    struct Case {
        const char* zone;
        QDate day;
        const char* utcStart;
    };
    const Case cases[] = {{"Asia/Beirut", QDate(2025, 7, 1), "05:15"},
                          {"Asia/Beirut", QDate(2025, 1, 15), "06:15"},
                          {"America/Los_Angeles", QDate(2025, 3, 5), "16:15"},
                          {"America/Los_Angeles", QDate(2025, 7, 1), "15:15"},
                          {"America/Los_Angeles", QDate(987, 3, 5), nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.day.toString(Qt::ISODate).toStdString());
        const EventZoneScope zone(c.zone);
        remoteExec("TRUNCATE public.attendance_events CASCADE");
        const Device a = account_->newDevice();
        const Device b = account_->newDevice();
        addEvent(a, QStringLiteral("Morning circle"), c.day);
        const QString day = QStringLiteral("%1-%2-%3")
                                .arg(c.day.year(), 4, 10, QLatin1Char('0'))
                                .arg(c.day.month(), 2, 10, QLatin1Char('0'))
                                .arg(c.day.day(), 2, 10, QLatin1Char('0'));
        const char* remoteDay = "SELECT to_char(event_date AT TIME ZONE 'UTC', 'YYYY-MM-DD') FROM public.attendance_events";
        for (int round = 0; round < 2; ++round) {
            sync(a, "attendance_events");
            EXPECT_EQ(remote(remoteDay), day) << "round " << round;
            sync(b, "attendance_events");
            sync(a, "attendance_events");
        }
        if (c.utcStart) {
            EXPECT_EQ(remote("SELECT to_char(start_time AT TIME ZONE 'UTC', 'HH24:MI') FROM public.attendance_events"),
                      QString::fromLatin1(c.utcStart));
        }
        for (const Device* d : {&a, &b}) {
            const qint64 stored = localText(*d, "SELECT event_date FROM attendance_events").toLongLong();
            EXPECT_EQ(QDateTime::fromSecsSinceEpoch(stored).date(), c.day);
        }
        if (c.utcStart) {
            const qint64 start = localText(b, "SELECT start_time FROM attendance_events").toLongLong();
            EXPECT_EQ(QDateTime::fromSecsSinceEpoch(start).toString(QStringLiteral("HH:mm")), QStringLiteral("08:15"));
        }
        EXPECT_EQ(remote("SELECT count(*) FROM public.attendance_events"), QStringLiteral("1"));
    }
}

// A server event without a type or open-time flag arrives as a one-time, fixed-time event.
TEST_F(AttendanceEventsSyncTest, PulledEventFillsMissingTypeAndFlags)
{
    remoteExec("TRUNCATE public.attendance_events CASCADE");
    remoteExec("INSERT INTO public.attendance_events (name, event_type, is_open_time, requires_checkout) "
               "VALUES ('Trip', NULL, NULL, NULL)");
    const Device b = account_->newDevice();
    sync(b, "attendance_events");
    EXPECT_EQ(localText(b, "SELECT name || ':' || event_type || ':' || is_open_time || ':' || requires_checkout || ':' "
                           "|| is_pushed FROM attendance_events"),
              QStringLiteral("Trip:one_time:0:0:1"));
}

// A edits an event, B edits it two seconds later; each syncs twice: B's edit is everywhere, and a third round
// sends nothing.
TEST_F(AttendanceEventsSyncTest, LaterEditWinsOnBothDevices)
{
    const EventZoneScope zone("America/Los_Angeles");
    remoteExec("TRUNCATE public.attendance_events CASCADE");
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    addEvent(a, QStringLiteral("Swim"), QDate(2025, 3, 5));
    sync(a, "attendance_events");
    sync(b, "attendance_events");
    const qint64 t = nowSecs() + 10;
    localExec(a, "UPDATE attendance_events SET name = 'Swim A', updated_at = ?, is_pushed = 0", {sql::SqlValue(t)});
    localExec(b, "UPDATE attendance_events SET name = 'Swim B', updated_at = ?, is_pushed = 0", {sql::SqlValue(t + 2)});
    for (int round = 0; round < 2; ++round) {
        sync(a, "attendance_events");
        sync(b, "attendance_events");
    }
    EXPECT_EQ(remote("SELECT name FROM public.attendance_events"), QStringLiteral("Swim B"));
    for (const Device* d : {&a, &b})
        EXPECT_EQ(localText(*d, "SELECT name || ':' || is_pushed FROM attendance_events"), QStringLiteral("Swim B:1"));
    const QString stamp = remote("SELECT updated_at::text FROM public.attendance_events");
    sync(a, "attendance_events");
    sync(b, "attendance_events");
    EXPECT_EQ(remote("SELECT updated_at::text FROM public.attendance_events"), stamp) << "the third round sent nothing";
}

// The acknowledgement of a first insert is lost: the next run writes the same server row again.
TEST_F(AttendanceEventsSyncTest, LostAcknowledgementAfterInsert)
{
    remoteExec("TRUNCATE public.attendance_events CASCADE");
    const Device a = account_->newDevice();
    addEvent(a, QStringLiteral("Music"), QDate(2025, 3, 5));
    AttendanceEventSyncService::setAfterRemoteWriteForTesting([] { throw std::runtime_error("power cut"); });
    EXPECT_THROW(sync(a, "attendance_events"), std::runtime_error);
    AttendanceEventSyncService::setAfterRemoteWriteForTesting({});
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM attendance_events"), QStringLiteral("0"));
    localExec(a, "UPDATE attendance_events SET name = 'Music 2', updated_at = ?", {sql::SqlValue(nowSecs() + 1)});
    sync(a, "attendance_events");
    EXPECT_EQ(remote("SELECT count(*) || ':' || min(name) FROM public.attendance_events"), QStringLiteral("1:Music 2"));
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM attendance_events"), QStringLiteral("1"));
}

// Signed out: the run only warns; nothing is written on either side.
TEST_F(AttendanceEventsSyncTest, SignedOutRunSkips)
{
    remoteExec("TRUNCATE public.attendance_events CASCADE");
    const Device a = account_->newDevice();
    addEvent(a, QStringLiteral("Art"), QDate(2025, 3, 5));
    LogCapture log;
    PostgresService::instance().logout();
    a.run([](AppDatabase& db) {
        SyncServiceRegistry registry;
        addTableSyncSteps(registry);
        const SyncRun run(&db, {});
        registry.service(QStringLiteral("attendance_events"))->pullThenPush({}, {});
    });
    ASSERT_TRUE(PostgresService::instance()
                    .authenticateUserWithDetails(QStringLiteral("syncer"), QStringLiteral("sync-secret-1"), {},
                                                 PostgresService::AccountSetup::credentialsOnly)
                    .success);
    EXPECT_TRUE(log.text().contains(QStringLiteral("Skipping attendance events sync: no user logged in")));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM sync_states"), QStringLiteral("0"));
    EXPECT_EQ(localText(a, "SELECT is_pushed || ':' || ifnull(remote_id, '-') FROM attendance_events"),
              QStringLiteral("0:-"));
    EXPECT_EQ(remote("SELECT count(*) FROM public.attendance_events"), QStringLiteral("0"));
}

}  // namespace
}  // namespace orvo::test
