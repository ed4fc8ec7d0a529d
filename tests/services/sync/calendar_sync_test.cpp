// Calendars between two devices of one account on the test cluster: the
// default calendar merged instead of doubled, newer-wins against local
// deletions, deletions reaching the server and the other device, and a new
// calendar written once even when its acknowledgement was lost.
#include "app/services/sync/calendar_sync_service.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/table_sync_steps.h"
#include "tests/services/sync/catalogue_test_support.h"

namespace orvo::test {
namespace {

class CalendarSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { account_ = new CatalogueAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override { remoteExec("TRUNCATE public.calendars CASCADE"); }

    static QString remote(const std::string& sql)
    {
        auto c = account_->connect();
        return queryText(*c, sql);
    }
    static void remoteExec(const std::string& sql)
    {
        auto c = account_->connect();
        execute(*c, sql);
    }
    // A run of the registered step over the device's file.
    static void sync(const Device& d)
    {
        SyncServiceRegistry registry;
        addTableSyncSteps(registry);
        d.run([&](AppDatabase& db) {
            const SyncRun run(&db, {});
            ASSERT_NE(registry.service(QStringLiteral("calendars")), nullptr);
            registry.service(QStringLiteral("calendars"))->pullThenPush({}, {});
        });
    }
    static void withCalendars(const Device& d, const std::function<void(CalendarSyncService&)>& work)
    {
        d.run([&](AppDatabase& db) {
            CalendarSyncService service(db);
            work(service);
        });
    }
    static void addCalendar(const Device& d, const QString& name, qint64 updatedAt = nowSecs())
    {
        localExec(d, "INSERT INTO calendars (name, color, updated_at, is_pushed) VALUES (?, 7, ?, 0)",
                  {name, sql::SqlValue(updatedAt)});
    }
    static QString remoteId(const Device& d, const QString& name)
    {
        return localText(d, "SELECT remote_id FROM calendars WHERE name = ?", {name});
    }

    static CatalogueAccount* account_;
};

CatalogueAccount* CalendarSyncTest::account_ = nullptr;

// A second device keeps one default calendar with its own name and colour, linked to the server's.
TEST_F(CalendarSyncTest, DefaultCalendarIsMergedNotDoubled)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    sync(a);
    ASSERT_EQ(remote("SELECT count(*) FROM public.calendars WHERE is_default"), QStringLiteral("1"));
    localExec(b, "UPDATE calendars SET color = 12345 WHERE is_default = 1");
    sync(b);
    sync(a);
    EXPECT_EQ(remote("SELECT count(*) FROM public.calendars"), QStringLiteral("1"));
    EXPECT_EQ(localText(b, "SELECT count(*) FROM calendars"), QStringLiteral("1"));
    EXPECT_EQ(localText(b, "SELECT color FROM calendars WHERE is_default = 1"), QStringLiteral("12345"));
    EXPECT_EQ(localText(b, "SELECT name FROM calendars WHERE is_default = 1"), QStringLiteral("My Calendar"));
    EXPECT_EQ(localText(b, "SELECT remote_id FROM calendars WHERE is_default = 1"),
              remote("SELECT id FROM public.calendars WHERE is_default"));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM calendars"), QStringLiteral("1"));
}

// Pushing the default before any pull links it to the server's default without an insert.
TEST_F(CalendarSyncTest, FirstPushBeforeAnyPullLinksTheDefault)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    sync(a);
    const qint64 id = localText(b, "SELECT id FROM calendars WHERE is_default = 1").toLongLong();
    withCalendars(b, [&](CalendarSyncService& s) { s.pushSingleCalendar(id); });
    EXPECT_EQ(remote("SELECT count(*) FROM public.calendars"), QStringLiteral("1"));
    EXPECT_EQ(localText(b, "SELECT remote_id FROM calendars WHERE is_default = 1"),
              remote("SELECT id FROM public.calendars"));
}

// A local deletion not yet pushed against a remote edit of another field: both are kept on both
// sides, whichever came later (they changed different fields).
TEST_F(CalendarSyncTest, LocalDeletionAgainstRemoteEditBothKept)
{
    struct Case {
        const char* label;
        qint64 deletionOffset;  // seconds from the remote edit
        bool deletionKept;
    };
    for (const Case& c : {Case{"remote edit later", -300, true}, Case{"deletion later", 300, true}}) {
        SCOPED_TRACE(c.label);
        remoteExec("TRUNCATE public.calendars CASCADE");
        const Device a = account_->newDevice();
        const Device b = account_->newDevice();
        addCalendar(a, QStringLiteral("Work"));
        sync(a);
        sync(b);
        const std::string rid = remoteId(b, QStringLiteral("Work")).toStdString();
        ASSERT_NE(rid, "<null>");
        const qint64 deletedAt = nowSecs() + c.deletionOffset;
        localExec(b, "UPDATE calendars SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE name = 'Work'",
                  {sql::SqlValue(deletedAt), sql::SqlValue(deletedAt)});
        remoteExec("UPDATE public.calendars SET description = 'edited remotely' WHERE id = " + rid);
        sync(b);
        sync(a);
        const QString deletedOnB = localText(b, "SELECT deleted_at IS NOT NULL FROM calendars WHERE name = 'Work'");
        EXPECT_EQ(deletedOnB, c.deletionKept ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(remote("SELECT deleted_at IS NOT NULL FROM public.calendars WHERE id = " + rid),
                  c.deletionKept ? QStringLiteral("t") : QStringLiteral("f"));
        EXPECT_EQ(localText(a, "SELECT deleted_at IS NOT NULL FROM calendars WHERE name = 'Work'"), deletedOnB);
        EXPECT_EQ(localText(b, "SELECT description FROM calendars WHERE name = 'Work'"), QStringLiteral("edited remotely"));
    }
}

// Deleted on A: deleted on the server and on B; made and deleted before any push: never sent.
TEST_F(CalendarSyncTest, DeletionsTravelAndUnsentDeletionsStayLocal)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    addCalendar(a, QStringLiteral("Shared"));
    addCalendar(a, QStringLiteral("Scratch"));
    localExec(a, "UPDATE calendars SET deleted_at = updated_at WHERE name = 'Scratch'");
    sync(a);
    sync(b);
    EXPECT_EQ(remote("SELECT count(*) FROM public.calendars WHERE name = 'Scratch'"), QStringLiteral("0"));
    ASSERT_EQ(localText(b, "SELECT deleted_at IS NULL FROM calendars WHERE name = 'Shared'"), QStringLiteral("1"));
    const qint64 later = nowSecs() + 1;
    localExec(a, "UPDATE calendars SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE name = 'Shared'",
              {sql::SqlValue(later), sql::SqlValue(later)});
    sync(a);
    sync(b);
    EXPECT_EQ(remote("SELECT deleted_at IS NOT NULL FROM public.calendars WHERE name = 'Shared'"), QStringLiteral("t"));
    EXPECT_EQ(localText(b, "SELECT deleted_at IS NOT NULL FROM calendars WHERE name = 'Shared'"), QStringLiteral("1"));
}

// A calendar pulled as new goes back once as an identical write: the server's stamp stays, a third run moves nothing.
TEST_F(CalendarSyncTest, PulledCalendarEchoLeavesTheServerStamp)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    addCalendar(a, QStringLiteral("Echo"));
    sync(a);
    const std::string stampSql = "SELECT updated_at::text FROM public.calendars WHERE name = 'Echo'";
    const QString stamp = remote(stampSql);
    sync(b);
    EXPECT_EQ(remote(stampSql), stamp);
    EXPECT_EQ(localText(b, "SELECT is_pushed FROM calendars WHERE name = 'Echo'"), QStringLiteral("1"));
    sync(a);
    sync(b);
    EXPECT_EQ(remote(stampSql), stamp);
    EXPECT_EQ(remote("SELECT count(*) FROM public.calendars"), QStringLiteral("2"));
}

// A pulled change keeps a missing description missing: stored as an empty
// text, the next push would change the server row and restamp it.
TEST_F(CalendarSyncTest, PulledChangeKeepsAMissingDescriptionAndItsEchoChangesNothing)
{
    const Device a = account_->newDevice();
    addCalendar(a, QStringLiteral("Plain"));
    sync(a);
    remoteExec("UPDATE public.calendars SET color = 9 WHERE name = 'Plain'");
    sync(a);
    EXPECT_EQ(localText(a, "SELECT color FROM calendars WHERE name = 'Plain'"), QStringLiteral("9"));
    EXPECT_EQ(localText(a, "SELECT description IS NULL FROM calendars WHERE name = 'Plain'"), QStringLiteral("1"));
    const std::string stampSql = "SELECT updated_at::text FROM public.calendars WHERE name = 'Plain'";
    const QString stamp = remote(stampSql);
    localExec(a, "UPDATE calendars SET is_pushed = 0 WHERE name = 'Plain'");
    sync(a);
    EXPECT_EQ(remote("SELECT description IS NULL FROM public.calendars WHERE name = 'Plain'"), QStringLiteral("t"));
    EXPECT_EQ(remote(stampSql), stamp);
}

// The mark after a remote insert was lost, or the server row went: the next push writes the one row again.
TEST_F(CalendarSyncTest, LostAcknowledgementOrGoneRowGivesOneRemoteRow)
{
    const Device a = account_->newDevice();
    addCalendar(a, QStringLiteral("Once"));
    sync(a);
    const QString rid = remoteId(a, QStringLiteral("Once"));
    ASSERT_EQ(remote("SELECT count(*) FROM public.calendars WHERE name = 'Once'"), QStringLiteral("1"));
    localExec(a, "UPDATE calendars SET is_pushed = 0 WHERE name = 'Once'");  // the mark never made it
    sync(a);
    EXPECT_EQ(remote("SELECT count(*) FROM public.calendars WHERE name = 'Once'"), QStringLiteral("1"));
    EXPECT_EQ(remoteId(a, QStringLiteral("Once")), rid);

    remoteExec("DELETE FROM public.calendars WHERE id = " + rid.toStdString());
    localExec(a, "UPDATE calendars SET color = 99, updated_at = ?, is_pushed = 0 WHERE name = 'Once'",
              {sql::SqlValue(nowSecs() + 1)});
    sync(a);
    EXPECT_EQ(remote("SELECT color FROM public.calendars WHERE id = " + rid.toStdString()), QStringLiteral("99"));
}

// Fetching one calendar by its server id: stored when it exists, nothing and no failure when it does not.
TEST_F(CalendarSyncTest, SingleFetchByRemoteId)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    addCalendar(a, QStringLiteral("Fetched"));
    sync(a);
    const qint64 rid = remoteId(a, QStringLiteral("Fetched")).toLongLong();
    withCalendars(b, [&](CalendarSyncService& s) {
        s.syncSingleCalendarByRemoteId(rid + 1000);
        s.syncSingleCalendarByRemoteId(rid);
    });
    EXPECT_EQ(localText(b, "SELECT count(*) FROM calendars"), QStringLiteral("2"));
    EXPECT_EQ(remoteId(b, QStringLiteral("Fetched")).toLongLong(), rid);
}

}  // namespace
}  // namespace orvo::test
