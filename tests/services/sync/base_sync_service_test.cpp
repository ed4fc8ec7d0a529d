/*
 * Runs the expenses sync end to end, with temporary devices on local SQLite databases and one
 * shared PostgreSQL account, and compares what both sides hold afterwards. A device's work goes
 * through its run callback on a worker thread; the test thread then looks at the server over
 * separate connections. Faults are injected from inside a run, by throwing or by ending the server
 * backend at a checkpoint, and a later plain sync has to make up for what was lost. The account
 * outlives the single tests and is reset before each of them, so a test that alters the server's
 * schema must undo that itself. Two tests stay off the server: one checks how batch sizes are
 * chosen, the other how a push statement binds time stamps.
 */
#include "app/services/sync/base_sync_service.h"

#include "app/services/sync/push_batch.h"
#include "app/services/sync/push_mark.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/watermark_store.h"
#include "tests/services/sync/sync_test_env.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QUuid>

#include <gtest/gtest.h>
#include <pqxx/nontransaction>

#include <atomic>
#include <thread>

#include <sqlite3.h>

namespace orvo::test {
namespace {

// PostgreSQL prints a uuid without braces, so the local id text has to leave them out for
// localRows and remoteRows to be comparable.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
// Whole seconds: two edits in the same second carry equal stamps. Tests that need a clear winner
// add offsets such as now() + 2 instead of sleeping.
qint64 now() { return QDateTime::currentSecsSinceEpoch(); }

// A whole picture of one side, for "equal row by row".
QString remoteRows(SyncAccount& account)
{
    // A live row reads as id|title|-, and rows are joined by commas in id order. A deleted row
    // shows its time stamp here but the letter d in localRows, so the two pictures can match only
    // while no row is deleted.
    auto c = account.connect();
    return queryText(*c, "SELECT string_agg(id::text || '|' || title || '|' || coalesce(deleted_at::text, '-'), ',' "
                         "ORDER BY id) FROM public.expenses");
}

// Builds the same text as remoteRows from the device's database. Deletion is reduced to a flag, d
// or -, so two devices compare equal even if their deletion times differ.
QString localRows(const Device& device)
{
    // Filled by reference from inside the run callback; the return below relies on run coming back
    // only after the callback has finished.
    QString out;
    device.run([&](AppDatabase& db) {
        QStringList rows;
        for (const auto& r : db.connection().query("SELECT id, title, deleted_at FROM expenses ORDER BY id"))
            rows << r.value(QStringLiteral("id")).text() + QLatin1Char('|') + r.value(QStringLiteral("title")).text() +
                        QLatin1Char('|') + (r.value(QStringLiteral("deleted_at")).isNull() ? QStringLiteral("-") : QStringLiteral("d"));
        out = rows.join(QLatin1Char(','));
    });
    return out;
}

// A service whose run can be cut at its checkpoints.
class FaultyService : public BaseSyncService {
public:
    using Fault = std::function<void(Checkpoint, int, pqxx::connection&)>;
    // The fault comes before the config, so that most tests can leave the config out and get the
    // standard expenses setup; a test that needs its own error hook passes a third argument.
    FaultyService(AppDatabase& db, Fault fault, SyncTableConfig config = expensesConfig())
        : BaseSyncService(db, QStringLiteral("expenses"), std::move(config)), fault_(std::move(fault))
    {
    }
    using BaseSyncService::Checkpoint;

protected:
    // Runs in the middle of the service's work, so an exception thrown by the fault ends that run.
    // The count depends on the point: the tests compare it with a number of pages after a pull
    // page, and with a number of rows after a push batch.
    void checkpoint(Checkpoint point, int count, pqxx::connection& remote) override { fault_(point, count, remote); }

private:
    // Must hold a callable, since checkpoint calls it without looking; an empty std::function
    // would throw std::bad_function_call.
    Fault fault_;
};

// Shares one server account among the tests of the suite and gives them two helpers that open
// their own connections. What they see is therefore committed state, not something still pending
// in the service's transaction.
class BaseSyncServiceTest : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite, so the account is set up a
    // single time rather than for each test.
    static void SetUpTestSuite() { account_ = new SyncAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        // Cleared so that a suite run again in the same process starts from null and not from a
        // dangling pointer.
        account_ = nullptr;
    }
    // Reset before a test rather than after it, so a test that failed halfway cannot leave rows
    // behind for the next one.
    void SetUp() override { account_->reset(); }

    // Ends the server backend with the given process id, as a dropped connection would look to the
    // service. It needs a connection of its own, because the one being cut is in use by the run;
    // the 10000 is the longest wait, in milliseconds.
    void terminate(int pid)
    {
        auto admin = account_->connect();
        // Waits until the backend is gone: without the wait, work already sent on
        // the cut connection (the next push batch) could still commit.
        execute(*admin, "SELECT pg_terminate_backend(" + std::to_string(pid) + ", 10000)");
    }
    // The condition is pasted into the SQL as it stands, so it must be a valid boolean expression.
    // The default counts every row, soft-deleted ones included.
    long long remoteCount(const std::string& where = "true")
    {
        auto c = account_->connect();
        return queryNumber(*c, "SELECT count(*) FROM public.expenses WHERE " + where);
    }

    // Static because the suite-level setup and teardown are static functions and have no fixture
    // object to store it in.
    static SyncAccount* account_;
};

SyncAccount* BaseSyncServiceTest::account_ = nullptr;

// The first three syncs bring both devices level; the runs after the marks are read must then
// leave the server untouched.
TEST_F(BaseSyncServiceTest, TwoDevicesMeetAndAThirdRunMovesNothing)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    for (int i = 0; i < 3; ++i) a.putExpense(newId(), QStringLiteral("row %1").arg(i), now());
    a.sync();
    b.sync();
    EXPECT_EQ(b.count(), 3);
    EXPECT_EQ(b.count(QStringLiteral("is_pushed = 1")), 3);  // received rows are not sent back
    EXPECT_EQ(localRows(a), localRows(b));
    a.sync();
    auto c = account_->connect();
    // Joins each row's change mark and time stamp in id order. A row written again would show here
    // when either value moved, even though the row count and the titles stayed the same.
    const QString marks = queryText(*c, "SELECT string_agg(sync_xid::text || updated_at::text, ',' ORDER BY id) FROM public.expenses");
    a.sync();
    b.sync();
    // Equal text before and after means that neither device sent back rows it had received or had
    // already sent.
    EXPECT_EQ(queryText(*c, "SELECT string_agg(sync_xid::text || updated_at::text, ',' ORDER BY id) FROM public.expenses"), marks);
    EXPECT_EQ(remoteCount(), 3);
}

// One UPDATE statement gives the 12000 rows the same change mark. A pull that remembered only the
// mark would skip the rest of them after its first page, so its position has to include the id as
// well.
TEST_F(BaseSyncServiceTest, TwelveThousandRowsOfOneTransactionAllArrive)
{
    auto c = account_->connect();
    {
        const Device probe = account_->newDevice();
        probe.sync();  // installs the change marks
    }
    // The rows are dated a day back, so a pull that chose rows by updated_at could also lose them.
    execute(*c, "INSERT INTO public.expenses (title, description, color, amount, category, date_time, updated_at) "
                "SELECT 'r' || g, 'd', 1, g, 'c', now(), now() - interval '1 day' FROM generate_series(1, 12000) g");
    // The added exclamation mark tells the updated version of a row from the inserted one, so the
    // final count proves that the current text arrived.
    execute(*c, "UPDATE public.expenses SET title = title || '!'");
    const Device b = account_->newDevice();
    b.sync();
    EXPECT_EQ(b.count(QStringLiteral("title LIKE '%!'")), 12000);
}

// Statistics taken while the table was empty made every page a scan and sort
// of the whole table (a pull growing with the square of its rows): the pages
// walk the (sync_xid, id) index whatever the statistics say.
TEST_F(BaseSyncServiceTest, PagesWalkTheMarkIndexWhenTheStatisticsSayTheTableIsEmpty)
{
    auto c = account_->connect();
    // A backend reports its scans as it ends, before it leaves pg_stat_activity.
    const auto scans = [&] {
        const QDeadlineTimer deadline(10'000);
        // Waits until no other backend is connected to this database, because scans not yet
        // reported would be missing from the counters. The ten-second deadline keeps a lingering
        // connection from hanging the test.
        while (queryNumber(*c, "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                               "AND pid <> pg_backend_pid()") > 0 &&
               !deadline.hasExpired())
            std::this_thread::yield();
        // Drops the statistics this session may have cached, so that the two reads below fetch
        // current values.
        execute(*c, "SELECT pg_stat_clear_snapshot()");
        return std::pair(queryNumber(*c, "SELECT seq_scan FROM pg_stat_user_tables WHERE relid = 'public.expenses'::regclass"),
                         queryNumber(*c, "SELECT idx_scan FROM pg_stat_user_tables WHERE relid = 'public.expenses'::regclass"));
    };
    {
        const Device probe = account_->newDevice();
        probe.sync();  // installs the change marks
    }
    // The order matters: analysing before the insert records an empty table, and the 3000 rows
    // added next leave those statistics out of date, which is the state under test.
    execute(*c, "ANALYZE public.expenses");
    execute(*c, "INSERT INTO public.expenses (title, description, color, amount, category, date_time) "
                "SELECT 'r' || g, 'd', 1, g, 'c', now() FROM generate_series(1, 3000) g");
    // The counters are cumulative, so only the difference between two readings belongs to the pull
    // in between.
    const auto before = scans();
    const Device b = account_->newDevice();
    // Calls pull alone rather than a full sync, so that a push does not add scans of its own to
    // the counters.
    b.run([](AppDatabase& db) { BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()).pull(); });
    EXPECT_EQ(b.count(), 3000);
    const auto after = scans();
    EXPECT_EQ(after.first - before.first, 0) << "pages read by scanning the table";
    // At least four index scans, one for each page: 200 + 1000 + 1000 + 800 makes the 3000 rows.
    // More are allowed, since other lookups may use an index too.
    EXPECT_GE(after.second - before.second, 4) << "pages of 200, 1000, 1000 and 800 rows";
}

// The transaction that writes first commits last. A pull that moved its position past the other,
// already committed row would never come back for the late one.
TEST_F(BaseSyncServiceTest, InsertCommittedAfterAPullReadPastItComesNext)
{
    const Device b = account_->newDevice();
    b.sync();
    auto writer = account_->connect();
    // The transaction stays open across the first pull; its row is invisible to other connections
    // until the commit below.
    pqxx::work open(*writer);
    open.exec("INSERT INTO public.expenses (title, description, color, amount, category, date_time) VALUES ('late', 'd', 1, 1, 'c', now())");
    auto other = account_->connect();
    execute(*other, "INSERT INTO public.expenses (title, description, color, amount, category, date_time) VALUES ('early', 'd', 1, 1, 'c', now())");
    b.sync();
    // The committed row arrives although an older transaction is still open: the pull does not
    // wait for it, and does not see its row either.
    EXPECT_EQ(b.count(), 1);
    open.commit();
    b.sync();
    EXPECT_EQ(b.count(QStringLiteral("title = 'late'")), 1);
}

// Rows dated an hour ago reach the server after another device has already pulled a fresh row.
// They must be found by when the server received them, not by their own updated_at, which lies
// before everything that device has seen.
TEST_F(BaseSyncServiceTest, OfflineRowsDatedBeforeAnotherDevicesPullArrive)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const Device c = account_->newDevice();
    c.putExpense(newId(), QStringLiteral("fresh"), now());
    c.sync();
    b.sync();
    // Written directly in SQL with is_pushed = 0 and an old stamp, as if the device had been
    // offline for the last hour.
    a.run([](AppDatabase& db) {
        for (int i = 0; i < 500; ++i)
            db.connection().execute("INSERT INTO expenses (id, title, description, amount, category, expense_date_time, "
                                    "color, updated_at, is_pushed) VALUES (?, 'offline', 'd', 1, 'c', 1, 1, ?, 0)",
                                    {newId(), sql::SqlValue(now() - 3600)});
    });
    a.sync();
    b.sync();
    EXPECT_EQ(b.count(QStringLiteral("title = 'offline'")), 500);
}

// Follows one row through competing edits, a soft delete and a restore. The stamps rise from now()
// to now() + 6, so each step has a clear winner without any waiting.
TEST_F(BaseSyncServiceTest, LastWriteWinsAndSoftDeletesTravel)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString id = newId();
    a.putExpense(id, QStringLiteral("first"), now());
    a.sync();
    b.sync();
    // A edits and syncs; B edits two seconds later: B's row wins everywhere.
    a.putExpense(id, QStringLiteral("from A"), now());
    a.sync();
    // B has not pulled A's edit yet, so this is a real conflict; the two seconds make B's version
    // the later one.
    b.putExpense(id, QStringLiteral("from B"), now() + 2);
    // In the first round B's row goes up and A fetches it; the second round shows that the result
    // is stable and that A's older version does not come back.
    for (int i = 0; i < 2; ++i) {
        b.sync();
        a.sync();
    }
    EXPECT_EQ(a.title(id), QStringLiteral("from B"));
    EXPECT_EQ(b.title(id), QStringLiteral("from B"));
    EXPECT_TRUE(remoteRows(*account_).contains(QStringLiteral("from B")));
    // Both edit, then sync, each twice: all three equal.
    a.putExpense(id, QStringLiteral("A again"), now() + 3);
    // A syncs first this time, so the server briefly holds the older text, and B's stamp of + 4
    // has to beat A's + 3 there.
    b.putExpense(id, QStringLiteral("B again"), now() + 4);
    for (int i = 0; i < 2; ++i) {
        a.sync();
        b.sync();
    }
    EXPECT_EQ(a.title(id), b.title(id));
    EXPECT_TRUE(remoteRows(*account_).contains(a.title(id)));
    // A soft-deletes; B restores later.
    a.run([&](AppDatabase& db) {
        db.connection().execute("UPDATE expenses SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                                {sql::SqlValue(now() + 5), sql::SqlValue(now() + 5), id});
    });
    a.sync();
    b.sync();
    // The deletion arrives as a row with deleted_at set, not as a missing row. That is what lets B
    // restore it below.
    EXPECT_EQ(b.count(QStringLiteral("deleted_at IS NOT NULL")), 1);
    // The restore is an ordinary edit: it clears deleted_at and needs a later stamp, + 6 against +
    // 5, or the deletion would win again.
    b.run([&](AppDatabase& db) {
        db.connection().execute("UPDATE expenses SET deleted_at = NULL, updated_at = ?, is_pushed = 0 WHERE id = ?",
                                {sql::SqlValue(now() + 6), id});
    });
    b.sync();
    a.sync();
    EXPECT_EQ(a.count(QStringLiteral("deleted_at IS NULL")), 1);
    EXPECT_EQ(localRows(a), localRows(b));
}

// Cuts the server connection in the middle of a pull. The device may keep more than three pages,
// but no part of a page, and the next run must continue from there without a gap.
TEST_F(BaseSyncServiceTest, BackendKilledAfterPageThreeKeepsWholePagesAndTheNextRunCompletes)
{
    {
        // A first sync prepares the server table before the rows are inserted, as in the other
        // tests that fill the table from the server side.
        const Device probe = account_->newDevice();
        probe.sync();
    }
    auto c = account_->connect();
    execute(*c, "INSERT INTO public.expenses (title, description, color, amount, category, date_time) "
                "SELECT 'r' || g, 'd', 1, g, 'c', now() FROM generate_series(1, 9500) g");
    const Device b = account_->newDevice();
    EXPECT_ANY_THROW(b.run([&](AppDatabase& db) {
        FaultyService service(db, [&](FaultyService::Checkpoint point, int count, pqxx::connection& remote) {
            if (point == FaultyService::Checkpoint::pullPageCommitted && count == 3) terminate(remote.backendpid());
        });
        service.pull();
    }));
    // Whole pages only: the three written before the cut, and those read
    // ahead of it when they had arrived before the cut (at most four: one
    // waiting for the writer, one being converted, one waiting for the
    // converter, one just fetched).
    const long long kept = b.count();
    // The first page has a size of its own, so it is subtracted before checking for whole pages.
    // With pages of 200 and then 1000 rows, three pages make 2200, and 2200 - 200 divides evenly
    // by 1000.
    EXPECT_EQ((kept - rowsAfterPages(1)) % BaseSyncService::kPullPageSize, 0);
    EXPECT_GE(kept, rowsAfterPages(3));
    // With the same sizes seven pages are 6200 rows, well short of 9500, so the cut run cannot
    // pass for a completed one.
    EXPECT_LE(kept, rowsAfterPages(7));
    b.sync();
    EXPECT_EQ(b.count(), 9500);
    // Counts rows by their separators: 9500 rows have 9499 commas. This works because the
    // generated titles contain no comma.
    EXPECT_EQ(localRows(b).count(QLatin1Char(',')) + 1, 9500);
}

TEST(PushBatches, EveryRowGoesOnceInBatchesNoLargerThanFull)
{
    // A push of more than one batch starts with a quarter batch; one of a batch or less goes whole.
    struct Case {
        std::size_t rows;
        std::vector<std::size_t> batches;
    };
    // For 2600 rows the first batch is a quarter of 2000, so 500; of the 2100 left a full 2000
    // follows, and then the last 100. With 2001 rows the 1501 left after the first 500 fit into
    // one batch.
    const Case cases[] = {
        {1, {1}},
        {2000, {2000}},
        {2001, {500, 1501}},
        {2600, {500, 2000, 100}},
        {10000, {500, 2000, 2000, 2000, 2000, 1500}},
        {10500, {500, 2000, 2000, 2000, 2000, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        std::vector<std::size_t> batches;
        // The loop feeds back what was sent and what remains, as a push would. A size of zero
        // would make it endless, hence the fatal assertion before the sum is advanced.
        for (std::size_t sent = 0; sent < c.rows;) {
            const std::size_t size = push_batch::rows(sent, c.rows - sent, 2000);
            ASSERT_GT(size, 0u);
            ASSERT_LE(size, 2000u);
            batches.push_back(size);
            sent += size;
        }
        EXPECT_EQ(batches, c.batches);
    }
    // A quarter of 3 rounds down to 0, and a batch of no rows would never finish the push, so the
    // smallest answer is 1.
    EXPECT_EQ(push_batch::rows(0, 5, 3), 1u);  // a batch too small to quarter still moves on
}

TEST_F(BaseSyncServiceTest, BackendKilledAfterTheFirstPushBatchMarksOnlyWhatTheServerHas)
{
    // Two and a half full batches: the cut lands after the first.
    constexpr int rows = BaseSyncService::kPushBatchSize * 5 / 2;
    // Asks the same function the push sizes its batches with, so the expected counts follow if the
    // batch size changes. With 2000 as the full size this is 500 of 5000 rows.
    const int batch = int(push_batch::rows(0, rows, BaseSyncService::kPushBatchSize));
    const Device a = account_->newDevice();
    a.run([&](AppDatabase& db) {
        // Puts the thousands of inserts into one transaction, which saves SQLite a commit for each
        // row.
        sql::Transaction t(db.connection());
        for (int i = 0; i < rows; ++i)
            db.connection().execute("INSERT INTO expenses (id, title, description, amount, category, "
                                    "expense_date_time, color, updated_at, is_pushed) VALUES (?, 'p', 'd', 1, 'c', 1, 1, ?, 0)",
                                    {newId(), sql::SqlValue(now())});
        t.commit();
    });
    EXPECT_ANY_THROW(a.run([&](AppDatabase& db) {
        FaultyService service(db, [&](FaultyService::Checkpoint point, int count, pqxx::connection& remote) {
            // The checkpoint count is compared with the first batch's size, so the connection is
            // cut once, right after those rows were marked.
            if (point == FaultyService::Checkpoint::pushBatchMarked && count == batch) terminate(remote.backendpid());
        });
        service.push();
    }));
    // Server and device must agree on the first batch: a larger remote count would mean rows the
    // device does not know it has sent, a larger local one would mean rows that are lost.
    EXPECT_EQ(remoteCount(), batch);
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 1")), batch);
    // An ordinary sync sends the remaining rows. The equal counts below show that none was left
    // out and none stored twice.
    a.sync();
    EXPECT_EQ(remoteCount(), rows);
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 1")), rows);
    EXPECT_EQ(localRows(a), remoteRows(*account_).replace(QRegularExpression(QStringLiteral("\\|-")), QStringLiteral("|-")));
}

TEST_F(BaseSyncServiceTest, AFailureWhileTheNextBatchIsOnItsWayLosesNoRowAndLeavesNothingUnmarkedOnTheServer)
{
    // More than one batch: the second is on its way while the first is marked.
    constexpr int rows = BaseSyncService::kPushBatchSize + 10;
    // With a full size of 2000 there are 2010 rows: 500 in the first batch and 1510 in the second.
    const int batch = int(push_batch::rows(0, rows, BaseSyncService::kPushBatchSize));
    struct Case {
        const char* name;
        bool refusedRowLast;      // the last row (second batch) holds an id the server refuses
        bool runEndsAtFirstMark;  // the run fails once the first batch is marked
        long long remoteAfterRun;
        QStringList handed;
    };
    // In the first case one row is refused and the rest arrive, giving rows - 1. In the second the
    // run ends after the first batch, so the server must hold that batch alone, although the next
    // one was already being sent.
    const Case cases[] = {
        {"refused row in the batch sent during the marks", true, false, rows - 1, {QStringLiteral("not-a-uuid")}},
        {"run ended while the second batch is on its way", false, true, batch, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account_->reset();
        const Device a = account_->newDevice();
        a.run([&](AppDatabase& db) {
            sql::Transaction t(db.connection());
            for (int i = 0; i < rows; ++i) {
                // The refused id is last both by insertion and by text order, since n sorts after
                // the hex digits of a uuid. It therefore lands in the second batch either way.
                const QString id = c.refusedRowLast && i == rows - 1 ? QStringLiteral("not-a-uuid") : newId();
                db.connection().execute("INSERT INTO expenses (id, title, description, amount, category, "
                                        "expense_date_time, color, updated_at, is_pushed) VALUES (?, 'p', 'd', 1, 'c', 1, 1, ?, 0)",
                                        {id, sql::SqlValue(now())});
            }
            t.commit();
        });
        QStringList handed;
        SyncTableConfig config = expensesConfig();
        // Records which rows reach the hook. Skip leaves the row unsent and lets the run go on, so
        // the list must hold the bad id and none of the good rows that shared its batch.
        config.onPushRecordError = [&](pqxx::connection&, const SyncRow& row, const std::exception&, const QString&) {
            handed << row.value(QStringLiteral("id")).toString();
            return std::optional<PushErrorAction>(PushErrorAction::skip);
        };
        bool failed = false;
        try {
            a.run([&](AppDatabase& db) {
                FaultyService service(
                    db,
                    [&](FaultyService::Checkpoint point, int count, pqxx::connection&) {
                        if (c.runEndsAtFirstMark && point == FaultyService::Checkpoint::pushBatchMarked && count == batch)
                            throw std::runtime_error("run ended");
                    },
                    config);
                service.push();
            });
        } catch (const std::exception&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.runEndsAtFirstMark);
        EXPECT_EQ(handed, c.handed);
        EXPECT_EQ(remoteCount(), c.remoteAfterRun);
        EXPECT_EQ(a.count(QStringLiteral("is_pushed = 1")), c.remoteAfterRun);  // marked is exactly what the server has
        if (c.refusedRowLast) {
            // The refused row stays on the device as unsent. The server can never accept it, so
            // the catch-up sync below, which expects the full count, applies to the other case
            // only.
            EXPECT_EQ(a.count(QStringLiteral("is_pushed = 0 AND id = 'not-a-uuid'")), 1);
            continue;
        }
        a.sync();
        EXPECT_EQ(remoteCount(), rows);
        EXPECT_EQ(a.count(QStringLiteral("is_pushed = 1")), rows);
    }
}

TEST_F(BaseSyncServiceTest, ABatchTheTableCannotTakeByCopyGoesThroughTheUpsertWhole)
{
    // A table that refuses COPY into itself (as row security does for a role
    // it applies to): a batch of new rows takes the upsert, still as one
    // transaction (one change mark), not row by row.
    auto c = account_->connect();
    // A statement-level BEFORE INSERT trigger also fires for COPY, and current_query() gives the
    // text the client sent, so COPY fails while INSERT passes. The NULL it returns is ignored for
    // a statement-level trigger and drops no rows.
    account_->schemaExec("CREATE FUNCTION public.sync_test_no_copy() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "IF current_query() ILIKE 'COPY%' THEN RAISE EXCEPTION 'no COPY here'; END IF; RETURN NULL; END $$; "
                "CREATE TRIGGER sync_test_no_copy BEFORE INSERT ON public.expenses FOR EACH STATEMENT "
                "EXECUTE FUNCTION public.sync_test_no_copy()");
    struct Restore {
        SyncAccount& account;
        // Runs on every way out of the test, exceptions included. The table is shared, so a
        // trigger left behind would change how later tests push.
        ~Restore()
        {
            account.schemaExec("DROP TRIGGER sync_test_no_copy ON public.expenses; "
                                        "DROP FUNCTION public.sync_test_no_copy()");
        }
    } restore{*account_};
    const Device a = account_->newDevice();
    for (int i = 0; i < 3; ++i) a.putExpense(newId(), QStringLiteral("new %1").arg(i), now());
    a.run([](AppDatabase& db) { BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()).push(); });
    EXPECT_EQ(remoteCount(), 3);
    // One distinct change mark for the three rows means one transaction. Sent row by row in
    // separate transactions, they would carry three.
    EXPECT_EQ(queryNumber(*c, "SELECT count(DISTINCT sync_xid) FROM public.expenses"), 1);
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 0")), 0);
}

// A first push (no push watermark) COPYs its batches without asking the
// server for their ids: a row the server holds all the same (its push
// went up, its watermark was lost) sends the batch through the upsert.
TEST_F(BaseSyncServiceTest, AFirstPushWithARowTheServerHoldsUpsertsTheBatch)
{
    const Device a = account_->newDevice();
    const QString known = newId();
    a.putExpense(known, QStringLiteral("old"), now());
    a.run([](AppDatabase& db) { BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()).push(); });
    ASSERT_EQ(remoteCount(), 1);
    // Deleting the sync state removes the push watermark, so the next push believes it is the
    // first, although the server already has the known row.
    a.run([](AppDatabase& db) { db.connection().exec("DELETE FROM sync_states"); });
    a.putExpense(known, QStringLiteral("new"), now());
    for (int i = 0; i < 3; ++i) a.putExpense(newId(), QStringLiteral("fresh %1").arg(i), now());
    a.run([](AppDatabase& db) { BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()).push(); });
    auto c = account_->connect();
    // Four rows: the known one, updated in place, and three fresh ones. The title check then shows
    // that the upsert wrote the new text and did not merely skip the conflict.
    EXPECT_EQ(remoteCount(), 4);
    EXPECT_EQ(queryText(*c, "SELECT title FROM public.expenses WHERE id = '" + known.toStdString() + "'"),
              QStringLiteral("new"));
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 0")), 0);
}

// Rows are marked sent a few hundred to a statement, each only while it
// still holds what was read: rows edited between the push's read and its
// mark (in the same second) stay unsent, in any statement of the batch,
// and every marked row's server mark is the one the server gave it.
TEST_F(BaseSyncServiceTest, RowsEditedWhileTheirBatchWentUpStayUnsentAndTheRestAreMarkedWithTheServersMark)
{
    const Device a = account_->newDevice();
    std::vector<QString> ids;
    // One stamp is shared by the 300 rows, and the edits below do not change it, so a changed row
    // cannot be recognised by updated_at; its content has to be compared.
    const qint64 at = now();
    a.run([&](AppDatabase& db) {
        sql::Transaction t(db.connection());
        for (int i = 0; i < 300; ++i) {
            ids.push_back(newId());
            db.connection().execute("INSERT INTO expenses (id, title, description, amount, category, expense_date_time, "
                                    "color, updated_at, is_pushed) VALUES (?, ?, 'd', ?, 'rent', 1700000000, 7, ?, 0)",
                                    {ids.back(), QStringLiteral("row %1").arg(i), i, sql::SqlValue(at)});
        }
        t.commit();
    });
    // The first row of the batch, one inside the second statement, the last.
    const QSet<QString> edited{ids[0], ids[200], ids[299]};
    // Called for a row just before it is marked sent. The edit goes through the connection handed
    // in, so it falls exactly between the push's read and its mark.
    push_mark::setBeforeMarkForTesting([&](sql::Connection& c, const QString& table, const QVariant& id) {
        if (table == QLatin1String("expenses") && edited.contains(id.toString()))
            c.execute("UPDATE expenses SET title = 'edited', is_pushed = 0 WHERE id = ?", {id.toString()});
    });
    // The hook is global and refers to the local set of ids. This guard is declared after that
    // set, so it clears the hook before the set is destroyed, even when the push throws.
    struct Unhook {
        ~Unhook() { push_mark::setBeforeMarkForTesting({}); }
    } unhook;
    a.run([](AppDatabase& db) { BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()).push(); });
    // Cleared already here because the sync at the end must send the three edited rows; with the
    // hook still in place they would be edited again and stay unsent.
    push_mark::setBeforeMarkForTesting({});
    EXPECT_EQ(remoteCount(), 300);
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 0")), 3);
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 0 AND title = 'edited'")), 3);
    // The server's mark of each marked row, as the server holds it.
    auto c = account_->connect();
    const long long serverMark = queryNumber(*c, "SELECT min(sync_xid) FROM public.expenses");
    // A single distinct mark shows that the batch was one transaction, which is also what makes
    // the minimum read above the mark of every row.
    EXPECT_EQ(queryNumber(*c, "SELECT count(DISTINCT sync_xid) FROM public.expenses"), 1);
    long long noted = 0;
    long long right = 0;
    a.run([&](AppDatabase& db) {
        noted = db.connection().queryValue("SELECT count(*) FROM sync_row_marks WHERE table_name = 'expenses'")->integer();
        // Joins the noted marks with the rows and counts those that are marked sent and carry the
        // server's value: 300 - 3 edited = 297.
        right = db.connection()
                    .queryValue("SELECT count(*) FROM sync_row_marks m JOIN expenses e ON e.id = m.row_id "
                                "WHERE m.table_name = 'expenses' AND m.mark = ? AND e.is_pushed = 1",
                                {sql::SqlValue(serverMark)})
                    ->integer();
    });
    // A lower bound, because a mark may also be noted for an edited row; the exact count below
    // leaves those out through is_pushed = 1.
    EXPECT_GE(noted, 297);
    EXPECT_EQ(right, 297);
    a.sync();
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 0")), 0);
    EXPECT_EQ(remoteCount("title = 'edited'"), 3);
}

// A first push of a batch too large to go bound, on a table that refuses
// COPY into itself: the rows go through the batch table; one row the
// server holds already (its watermark and mark lost) takes the insert that
// leaves it to the merge, and the rest arrive in the batch's one transaction.
TEST_F(BaseSyncServiceTest, AFirstPushOfFortyRowsWithOneTheServerHoldsArrivesWholeThroughTheBatchTable)
{
    account_->schemaExec("CREATE FUNCTION public.sync_test_no_copy() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                         "IF current_query() ILIKE 'COPY%' THEN RAISE EXCEPTION 'no COPY here'; END IF; RETURN NULL; END $$; "
                         "CREATE TRIGGER sync_test_no_copy BEFORE INSERT ON public.expenses FOR EACH STATEMENT "
                         "EXECUTE FUNCTION public.sync_test_no_copy()");
    struct Restore {
        SyncAccount& account;
        ~Restore()
        {
            account.schemaExec("DROP TRIGGER sync_test_no_copy ON public.expenses; DROP FUNCTION public.sync_test_no_copy()");
        }
    } restore{*account_};
    // The same push runs twice: first against an empty server, then with one row already there,
    // which forces the path that must cope with an existing id.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "one row on the server" : "none on the server");
        account_->reset();
        const Device a = account_->newDevice();
        const QString known = newId();
        if (held) {
            a.putExpense(known, QStringLiteral("old"), now());
            a.run([](AppDatabase& db) { BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()).push(); });
            ASSERT_EQ(remoteCount(), 1);
            // Its watermark and its mark lost: the device holds it as never sent.
            a.run([](AppDatabase& db) { db.connection().exec("DELETE FROM sync_states; DELETE FROM sync_row_marks"); });
            a.putExpense(known, QStringLiteral("new"), now());
        }
        for (int i = 0; i < 40; ++i) a.putExpense(newId(), QStringLiteral("fresh %1").arg(i), now());
        a.run([](AppDatabase& db) { BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()).push(); });
        auto c = account_->connect();
        // 40 fresh rows, and one more when the known row was already on the server: 41 - 1 = 40 or
        // 41 - 0 = 41.
        EXPECT_EQ(remoteCount(), 41 - (held ? 0 : 1));
        EXPECT_EQ(remoteCount("title LIKE 'fresh %'"), 40);
        // Looks at the fresh rows only. They must share one transaction even when the known row
        // had to be handled differently.
        EXPECT_EQ(queryNumber(*c, "SELECT count(DISTINCT sync_xid) FROM public.expenses WHERE title LIKE 'fresh %'"), 1);
        EXPECT_EQ(a.count(QStringLiteral("is_pushed = 0")), 0);
        // Each fresh row's noted mark is the one the server gave it.
        const long long mark =
            queryNumber(*c, "SELECT min(sync_xid) FROM public.expenses WHERE title LIKE 'fresh %'");
        long long right = 0;
        a.run([&](AppDatabase& db) {
            right = db.connection()
                        .queryValue("SELECT count(*) FROM sync_row_marks m JOIN expenses e ON e.id = m.row_id WHERE "
                                    "m.table_name = 'expenses' AND e.title LIKE 'fresh %' AND m.mark = ?",
                                    {sql::SqlValue(mark)})
                        ->integer();
        });
        EXPECT_EQ(right, 40);
    }
}

// Covers two gaps in a push: the server has committed but the device was not told, and the user
// edits a row after it was read. In both the row must stay unsent locally and go up again without
// a second copy.
TEST_F(BaseSyncServiceTest, LostAcknowledgementAndEditAfterTheReadAreSentAgainWithoutDuplicates)
{
    const Device a = account_->newDevice();
    const QString id = newId();
    a.putExpense(id, QStringLiteral("once"), now());
    EXPECT_ANY_THROW(a.run([&](AppDatabase& db) {
        // Throws after the batch was sent and before the rows are marked, so the server has the
        // row while the device still counts it as unsent.
        FaultyService service(db, [](FaultyService::Checkpoint point, int, pqxx::connection&) {
            if (point == FaultyService::Checkpoint::pushBatchSent) throw std::runtime_error("acknowledgement lost");
        });
        service.push();
    }));
    EXPECT_EQ(remoteCount(), 1);
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 0")), 1);
    a.sync();  // a restarted program
    // Sending the same id again must update the existing row, so the count stays at one.
    EXPECT_EQ(remoteCount(), 1);
    // An edit landing between the push's read and its mark, in the same second.
    a.putExpense(id, QStringLiteral("before"), now());
    a.run([&](AppDatabase& db) {
        FaultyService service(db, [&](FaultyService::Checkpoint point, int, pqxx::connection&) {
            // Uses the run's own local connection from within the checkpoint, so the edit is in
            // place before the push gets to marking the row.
            if (point == FaultyService::Checkpoint::pushBatchSent)
                db.connection().execute("UPDATE expenses SET title = 'during', updated_at = ?, is_pushed = 0 WHERE id = ?",
                                        {sql::SqlValue(now()), id});
        });
        service.push();
    });
    // The push may not mark the row as sent, because the server holds the text before while the
    // device now holds during.
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 0")), 1);
    a.sync();
    auto c = account_->connect();
    EXPECT_EQ(queryText(*c, "SELECT title FROM public.expenses"), QStringLiteral("during"));
}

TEST_F(BaseSyncServiceTest, PushErrorHookDecidesRowTwoOfThree)
{
    auto c = account_->connect();
    // Makes the server refuse one title whatever the client does, so a retry cannot succeed and
    // the three hook answers can be told apart.
    account_->schemaExec("ALTER TABLE public.expenses ADD CONSTRAINT sync_test_no_bad CHECK (title <> 'bad')");
    struct Case {
        PushErrorAction action;
        bool runFails;
        int marked;
        int remote;
        bool watermarkMoves;
    };
    // Skip and retry both end with rows one and three sent, so a retry that keeps failing has to
    // give up without failing the run. Fail stops at row two: row one stays sent and marked, row
    // three does not go, and the watermark stays unset.
    const Case cases[] = {{PushErrorAction::skip, false, 2, 2, true},
                          {PushErrorAction::retry, false, 2, 2, true},
                          {PushErrorAction::fail, true, 1, 1, false}};
    for (const Case& k : cases) {
        account_->reset();
        const Device a = account_->newDevice();
        // Fixed ids in ascending order keep the refused row in the middle, so there is one good
        // row before it and one after it.
        a.putExpense(QStringLiteral("00000000-0000-4000-8000-000000000001"), QStringLiteral("one"), now());
        a.putExpense(QStringLiteral("00000000-0000-4000-8000-000000000002"), QStringLiteral("bad"), now());
        a.putExpense(QStringLiteral("00000000-0000-4000-8000-000000000003"), QStringLiteral("three"), now());
        bool failed = false;
        try {
            a.run([&](AppDatabase& db) {
                SyncTableConfig config = expensesConfig();
                config.onPushRecordError = [&](pqxx::connection&, const SyncRow&, const std::exception&, const QString&) {
                    return std::optional<PushErrorAction>(k.action);
                };
                BaseSyncService(db, QStringLiteral("expenses"), config).push();
            });
        } catch (const std::exception&) {
            failed = true;
        }
        std::optional<QDateTime> watermark;
        // Read through a new service object, so the value comes from what the run stored in the
        // database and not from the memory of the service that pushed.
        a.run([&](AppDatabase& db) {
            watermark = BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()).getLastPushWatermark();
        });
        SCOPED_TRACE(toString(k.action).toStdString());
        EXPECT_EQ(failed, k.runFails);
        EXPECT_EQ(a.count(QStringLiteral("is_pushed = 1")), k.marked);
        EXPECT_EQ(remoteCount(), k.remote);
        EXPECT_EQ(watermark.has_value(), k.watermarkMoves);
    }
    // Dropped after the last case, since the other tests share this table.
    account_->schemaExec("ALTER TABLE public.expenses DROP CONSTRAINT sync_test_no_bad");
}

// A batch goes up as one COPY: its text must arrive exactly (tabs, line
// breaks, backslashes, a literal \N, empty against NULL), and a value the
// server's column refuses fails the COPY, not the run: the other rows arrive
// and the refused one reaches the hook and stays unsent.
TEST_F(BaseSyncServiceTest, CopiedBatchKeepsTextExactlyAndARefusedValueGoesToTheHook)
{
    // In COPY's text format a tab separates columns, a line break ends the row and \N stands for
    // NULL, so unescaped text would be split or turned into NULL. The accented letter checks the
    // encoding as well.
    const QString tricky = QStringLiteral("tab\there, line\nbreak, back\\slash \\N, \"quoted\", caf\u00e9");
    const QString first = QStringLiteral("00000000-0000-4000-8000-0000000000a1");
    const QString last = QStringLiteral("00000000-0000-4000-8000-0000000000a3");
    const Device a = account_->newDevice();
    a.run([&](AppDatabase& db) {
        const auto put = [&](const QString& id, const QString& title, const sql::SqlValue& notes) {
            db.connection().execute("INSERT INTO expenses (id, title, description, amount, category, expense_date_time, "
                                    "color, notes, updated_at, is_pushed) VALUES (?, ?, 'd', 2.5, 'c', 1700000000, 1, ?, ?, 0)",
                                    {id, title, notes, sql::SqlValue(now())});
        };
        // Empty text here and a NULL for the other rows: the server must keep the two apart, which
        // the notes IS NULL column checks below.
        put(first, tricky, sql::SqlValue(QString()));
        // The bad id sits between two good rows, so the refusal comes in the middle of the batch
        // and the row after it must still arrive.
        put(QStringLiteral("not-a-uuid"), QStringLiteral("refused"), sql::SqlValue());
        put(last, QStringLiteral("plain"), sql::SqlValue());
    });
    QStringList handed;
    a.run([&](AppDatabase& db) {
        SyncTableConfig config = expensesConfig();
        config.onPushRecordError = [&](pqxx::connection&, const SyncRow& row, const std::exception&, const QString&) {
            handed << row.value(QStringLiteral("id")).toString();
            return std::optional<PushErrorAction>(PushErrorAction::skip);
        };
        BaseSyncService(db, QStringLiteral("expenses"), config).push();
    });
    EXPECT_EQ(handed, QStringList{QStringLiteral("not-a-uuid")});
    auto c = account_->connect();
    pqxx::nontransaction tx(*c);
    // Ordered by id, the row ending in a1 comes first and the one ending in a3 second, which the
    // fixed row indexes below depend on.
    const pqxx::result rows = tx.exec("SELECT id::text, title, notes IS NULL, coalesce(notes, '') FROM public.expenses ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(QString::fromUtf8(rows[0][0].c_str()), first);
    EXPECT_EQ(QString::fromUtf8(rows[0][1].c_str()), tricky);
    EXPECT_FALSE(rows[0][2].as<bool>());  // empty, not NULL
    EXPECT_EQ(QString::fromUtf8(rows[1][1].c_str()), QStringLiteral("plain"));
    EXPECT_TRUE(rows[1][2].as<bool>());
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 0")), 1);
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 0 AND id = 'not-a-uuid'")), 1);
}

// The limit itself still counts as seconds and the next integer as milliseconds. Both values are
// read back in their own unit, so a shift of the limit by one would fail one of the two checks.
TEST_F(BaseSyncServiceTest, IntegerStampsAboveOneHundredBillionAreMilliseconds)
{
    const Device a = account_->newDevice();
    a.run([](AppDatabase& db) {
        BaseSyncService service(db, QStringLiteral("expenses"), expensesConfig());
        SyncRow row{{QStringLiteral("id"), QStringLiteral("x")},
                    {QStringLiteral("updated_at"), QVariant::fromValue(qint64(100'000'000'000))},
                    {QStringLiteral("deleted_at"), QVariant::fromValue(qint64(100'000'000'001))},
                    {QStringLiteral("title"), QStringLiteral("2024")}};
        const PushStatement s = service._buildPushSql(row, {});
        // Positions of the two time stamps among the statement's parameters. They follow the
        // column order of the expenses config, so a column added before them moves these numbers.
        const int updated = 8, deleted = 9;
        EXPECT_EQ(s.params[updated].toDateTime().toSecsSinceEpoch(), 100'000'000'000LL);
        EXPECT_EQ(s.params[deleted].toDateTime().toMSecsSinceEpoch(), 100'000'000'001LL);
        EXPECT_EQ(s.params[1].toString(), QStringLiteral("2024"));  // a text stays text
        // The id decides the conflict, so the update part must not assign it again.
        EXPECT_FALSE(s.sql.contains(QLatin1String("id = excluded.id")));
    });
}

TEST_F(BaseSyncServiceTest, RunsRefuseTheUiThreadAndEveryStatementRunsOnTheWorker)
{
    const Device a = account_->newDevice();
    auto db = AppDatabase::open(a.path());
    BaseSyncService onUi(*db, QStringLiteral("expenses"), expensesConfig());
    // The database is opened on the test thread here, and both calls must be refused with a logic
    // error instead of blocking that thread.
    EXPECT_THROW(onUi.pull(), std::logic_error);
    EXPECT_THROW(onUi.push(), std::logic_error);
    db.reset();
    a.putExpense(newId(), QStringLiteral("t"), now());
    // Every local statement of the run, as SQLite traces it, and every batch announcement.
    struct Trace {
        std::atomic<int> statements{0}, onMain{0};
        std::thread::id main = std::this_thread::get_id();
    } trace;
    std::atomic<int> announcements{0};
    a.run([&](AppDatabase& worker) {
        // SQLite takes a plain function pointer, so the lambda may not capture anything and gets
        // the counters through the context argument.
        sqlite3_trace_v2(
            worker.connection().handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* context, void*, void*) {
                auto* t = static_cast<Trace*>(context);
                ++t->statements;
                if (std::this_thread::get_id() == t->main) ++t->onMain;
                return 0;
            },
            &trace);
        BaseSyncService service(worker, QStringLiteral("expenses"), expensesConfig());
        // Connected without a receiver object, so the handler runs directly in the thread that
        // emits the signal, which is the thread the check is about.
        QObject::connect(&service, &BaseSyncService::tablesChanged, [&](const QStringList& tables) {
            if (tables.contains(QStringLiteral("expenses"))) ++announcements;
            if (std::this_thread::get_id() == trace.main) ++trace.onMain;
        });
        service.pullThenPush();
        // Removes the trace while the counters are still alive, so later statements on this
        // connection cannot write to them.
        sqlite3_trace_v2(worker.connection().handle(), 0, nullptr, nullptr);
    });
    // Guards against an empty success: zero calls on the main thread would prove nothing if no
    // statement had been traced or no change announced.
    EXPECT_GT(trace.statements.load(), 3);
    EXPECT_GT(announcements.load(), 0);
    EXPECT_EQ(trace.onMain.load(), 0);
}

// A table whose insert sends a column only when it has a value: rows without
// one go beside rows with one, each with its own values in its own columns
// (the statement without the column is never sent as the batch's copy rows).
TEST_F(BaseSyncServiceTest, RowsWithoutAnInsertOnlyValueGoUpBesideOthersWithTheirOwnValues)
{
    const Device a = account_->newDevice();
    a.run([](AppDatabase& db) {
        sql::Transaction t(db.connection());
        // Odd rows get a note and even rows a NULL, so both shapes of the statement alternate
        // within one batch.
        for (int i = 0; i < 6; ++i)
            db.connection().execute("INSERT INTO expenses (id, title, description, amount, category, expense_date_time, "
                                    "color, notes, updated_at, is_pushed) VALUES (?, ?, 'd', 1, 'c', 1, 1, ?, 1700000000, 0)",
                                    {newId(), QStringLiteral("t%1").arg(i),
                                     i % 2 ? sql::SqlValue(QStringLiteral("n%1").arg(i)) : sql::SqlValue()});
        t.commit();
    });
    a.run([](AppDatabase& db) {
        SyncTableConfig config = expensesConfig();
        // Marks notes as a column that is sent on insert, and only when it has a value, so the
        // rows of this batch do not share one column list.
        config.insertOnlyColumns = QStringList{QStringLiteral("notes")};
        BaseSyncService(db, QStringLiteral("expenses"), std::move(config)).push();
    });
    auto c = account_->connect();
    // Compares title, note, stamp and deletion in one text, so a value that slipped into a
    // neighbouring column or row shows up. For i = 1 the expected part is t1|n1|1700000000|-, and
    // for i = 2 the note is a dash.
    EXPECT_EQ(queryText(*c, "SELECT string_agg(title || '|' || coalesce(notes, '-') || '|' || "
                            "extract(epoch FROM updated_at)::bigint::text || '|' || coalesce(deleted_at::text, '-'), ',' "
                            "ORDER BY title) FROM public.expenses"),
              QStringLiteral("t0|-|1700000000|-,t1|n1|1700000000|-,t2|-|1700000000|-,t3|n3|1700000000|-,"
                             "t4|-|1700000000|-,t5|n5|1700000000|-"));
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 0")), 0);
}

}  // namespace
}  // namespace orvo::test
