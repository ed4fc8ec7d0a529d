// A pull into an empty table builds its plain indexes once at the end: after
// the run, however it ended, the table has every index exactly as the schema
// makes it; a file copied in the middle of such a run (a crash) gets them back
// at its open; a table with rows keeps its indexes the whole run.
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/pull_index_pause.h"

#include "base/sqlite/connection.h"
#include "base/sqlite/table_info.h"
#include "base/sqlite/transaction.h"
#include "base/sqlite/wal_flusher.h"
#include "app/services/sync/sync_run.h"
#include "tests/services/sync/sync_test_env.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>

namespace orvo::test {
namespace {

constexpr int kPausePullRows = 7500;  // nine pages: a cut at the second is not outrun by the four read ahead

// The expenses service with a hook at every committed page.
class PausingPullService : public BaseSyncService {
public:
    using Hook = std::function<void(int page, pqxx::connection& remote)>;
    PausingPullService(AppDatabase& db, Hook hook)
        : BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()), hook_(std::move(hook))
    {
    }

protected:
    void checkpoint(Checkpoint point, int count, pqxx::connection& remote) override
    {
        if (point == Checkpoint::pullPageCommitted) hook_(count, remote);
    }

private:
    Hook hook_;
};

// name -> CREATE text of the expenses indexes, read without the business
// file's open (which would make missing ones again).
QMap<QString, QString> expenseIndexes(const QString& path)
{
    sql::Connection c(path);
    QMap<QString, QString> out;
    for (const auto& row : c.query("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'expenses'"))
        out.insert(row.valueAt(0).text(), row.valueAt(1).isNull() ? QStringLiteral("(constraint)") : row.valueAt(1).text());
    return out;
}

long long expenseRows(const QString& path, const std::string& where = "1 = 1")
{
    sql::Connection c(path);
    return c.queryValue("SELECT count(*) FROM expenses WHERE " + where)->integer();
}

class PullIndexPauseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        account_ = new SyncAccount();
        {
            const Device probe = account_->newDevice();
            probe.sync();  // installs the change marks
            schema_ = expenseIndexes(probe.path());
        }
    }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override
    {
        account_->reset();
        auto c = account_->connect();
        execute(*c, "INSERT INTO public.expenses (title, description, color, amount, category, date_time) "
                    "SELECT 'r' || g, 'd', 1, g, CASE WHEN g % 2 = 0 THEN 'even' ELSE 'odd' END, now() "
                    "FROM generate_series(1, " + std::to_string(kPausePullRows) + ") g");
    }
    void terminate(int pid)
    {
        auto admin = account_->connect();
        // Waits until the backend is gone: without the wait, work already sent on
        // the cut connection (the next push batch) could still commit.
        execute(*admin, "SELECT pg_terminate_backend(" + std::to_string(pid) + ", 10000)");
    }

    static SyncAccount* account_;
    static QMap<QString, QString> schema_;  // the indexes of a new file
};

SyncAccount* PullIndexPauseTest::account_ = nullptr;
QMap<QString, QString> PullIndexPauseTest::schema_;

TEST_F(PullIndexPauseTest, APullIntoAnEmptyTableEndsWithEveryIndexAsTheSchemaMakesIt)
{
    ASSERT_GE(schema_.size(), 3);  // the key and several plain indexes
    const Device device = account_->newDevice();
    QMap<QString, QString> during;
    long long rowsDuring = -1;
    device.run([&](AppDatabase& db) {
        PausingPullService(db, [&](int page, pqxx::connection&) {
            if (page != 1) return;
            during = expenseIndexes(device.path());
            // Another connection reads the committed page meanwhile.
            rowsDuring = expenseRows(device.path());
        }).pull();
    });
    EXPECT_EQ(expenseIndexes(device.path()), schema_);
    EXPECT_EQ(expenseRows(device.path()), kPausePullRows);
    EXPECT_EQ(expenseRows(device.path(), "category = 'even'"), kPausePullRows / 2);
    // Set aside while the pages went in: the unique ones (the upsert's key) stayed.
    EXPECT_LT(during.size(), schema_.size());
    for (auto it = during.cbegin(); it != during.cend(); ++it) EXPECT_EQ(schema_.value(it.key()), it.value());
    EXPECT_TRUE(during.values().contains(QStringLiteral("(constraint)")));
    EXPECT_EQ(rowsDuring, rowsAfterPages(1));
}

// Each schema change makes every other connection (the UI thread's) read the
// whole schema again: the indexes of a fill over several tables go in one
// commit and, with no writer waiting, come back in one.
TEST(PullIndexPauseCommits, SeveralTablesSetAsideInOneCommitAndBuiltAgainInOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pause.db"));
    const auto indexesOf = [&path] {
        sql::Connection c(path);
        QMap<QString, QString> out;
        for (const auto& row : c.query("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                       "AND tbl_name IN ('invoices', 'invoice_lines') AND sql IS NOT NULL"))
            out.insert(row.valueAt(0).text(), row.valueAt(1).text());
        return out;
    };
    const auto db = AppDatabase::open(path, true);  // its flusher counts the commits
    (void)db->connection().userVersion();
    const QMap<QString, QString> before = indexesOf();
    ASSERT_NE(db->connection().walFlusher(), nullptr);
    const auto commits = [&db] { return db->connection().walFlusher()->lastTicket(); };
    const auto start = commits();
    auto restored = start;
    {
        PullIndexPause pause(db->connection(), QStringList{QStringLiteral("invoice_lines"), QStringLiteral("invoices")},
                             AppDatabase::allSchemaEntities(), QSet<QString>{QStringLiteral("idx_invoices_remote_id")});
        EXPECT_EQ(commits(), start + 1);
        const QMap<QString, QString> during = indexesOf();
        EXPECT_TRUE(during.contains(QStringLiteral("idx_invoices_remote_id")));
        bool linesSetAside = false, documentsSetAside = false;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (during.contains(it.key())) continue;
            (it.value().contains(QLatin1String("ON invoice_lines")) ? linesSetAside : documentsSetAside) = true;
        }
        EXPECT_TRUE(linesSetAside);
        EXPECT_TRUE(documentsSetAside);
        EXPECT_GT(before.size() - during.size(), 1);
        pause.restore();
        EXPECT_EQ(commits(), start + 2);
        restored = commits();
    }
    EXPECT_EQ(commits(), restored);  // nothing left for the destructor
    EXPECT_EQ(indexesOf(), before);
}

// An index expression's function: calls onFirstRow at its first row, then gives back its argument.
struct BuildHook {
    std::function<void()> onFirstRow;
    bool called = false;
};

void heldValue(sqlite3_context* context, int, sqlite3_value** argv)
{
    auto* hook = static_cast<BuildHook*>(sqlite3_user_data(context));
    if (!hook->called && hook->onFirstRow) {
        hook->called = true;
        hook->onFirstRow();
    }
    sqlite3_result_value(context, argv[0]);
}

// A write of another connection of the program waiting for the file while
// the indexes are built again gets in after the index being built, not after
// all of them; with nobody waiting, all are built in one commit.
TEST(PullIndexPauseCommits, AWriterWaitingWhileTheIndexesAreBuiltGetsInAfterTheOneBeingBuilt)
{
    using Kind = sql::SchemaEntity::Kind;
    // Built again last to first: t_c, then t_b (its expression calls the hook), then t_a.
    const std::vector<sql::SchemaEntity> schema{
        {Kind::table, "t", "CREATE TABLE t (a INTEGER, b INTEGER, c INTEGER)"},
        {Kind::index, "t_a", "CREATE INDEX t_a ON t (a)"},
        {Kind::index, "t_b", "CREATE INDEX t_b ON t (held(b))"},
        {Kind::index, "t_c", "CREATE INDEX t_c ON t (c)"},
    };
    struct Case {
        const char* name;
        bool writerWaits;
        int restoreCommits;
    };
    const Case cases[] = {{"nobody waiting", false, 1}, {"a writer waiting from the second index on", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hold.db"));
        sql::Connection pausing(path);
        pausing.setYieldsToWaitingWriters(true);  // as a sync run's connection
        BuildHook hook;
        ASSERT_EQ(sqlite3_create_function_v2(pausing.handle(), "held", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &hook,
                                             &heldValue, nullptr, nullptr, nullptr),
                  SQLITE_OK);
        for (const auto& entity : schema) pausing.exec(entity.sql);
        pausing.exec("CREATE TABLE w (x INTEGER); INSERT INTO t VALUES (1, 2, 3), (4, 5, 6)");
        int commits = 0;
        sqlite3_commit_hook(
            pausing.handle(),
            [](void* count) {
                ++*static_cast<int*>(count);
                return 0;  // let it commit
            },
            &commits);
        std::thread writer;
        std::atomic<bool> written{false};
        {
            PullIndexPause pause(pausing, QStringList{QStringLiteral("t")}, schema);
            ASSERT_EQ(pausing.queryValue("SELECT count(*) FROM sqlite_master WHERE type = 'index'")->integer(), 0);
            if (c.writerWaits)
                hook.onFirstRow = [&] {
                    writer = std::thread([&] {
                        sql::Connection other(path);
                        sql::Transaction transaction(other);
                        other.exec("INSERT INTO w VALUES (1)");
                        transaction.commit();
                        written = true;
                    });
                    // Until the writer waits for the lock this build holds.
                    QDeadlineTimer deadline(10'000);
                    while (pausing.waitingWriters() == 0 && !deadline.hasExpired()) std::this_thread::yield();
                };
            commits = 0;
            pause.restore();
            EXPECT_EQ(commits, c.restoreCommits);
        }
        if (writer.joinable()) writer.join();
        EXPECT_EQ(written.load(), c.writerWaits);
        for (const auto& entity : schema) {
            const auto made = pausing.queryValue("SELECT sql FROM sqlite_master WHERE name = ?",
                                                 {QString::fromUtf8(entity.name)});
            ASSERT_TRUE(made.has_value()) << entity.name;
            EXPECT_EQ(made->text().toStdString(), entity.sql);
        }
    }
}

// Counts the commits of a connection that changed the file's schema: each
// one makes every other connection (the UI thread's) read the schema again.
class SchemaCommits {
public:
    explicit SchemaCommits(sql::Connection& c) : handle_(c.handle())
    {
        sqlite3_set_authorizer(handle_, &SchemaCommits::authorize, this);
        sqlite3_commit_hook(handle_, &SchemaCommits::committed, this);
    }
    ~SchemaCommits()
    {
        sqlite3_set_authorizer(handle_, nullptr, nullptr);
        sqlite3_commit_hook(handle_, nullptr, nullptr);
    }
    SchemaCommits(const SchemaCommits&) = delete;
    SchemaCommits& operator=(const SchemaCommits&) = delete;
    [[nodiscard]] int count() const { return count_; }

private:
    static int authorize(void* self, int action, const char*, const char*, const char*, const char*)
    {
        static const int changes[] = {SQLITE_CREATE_INDEX, SQLITE_DROP_INDEX, SQLITE_CREATE_TRIGGER,
                                      SQLITE_DROP_TRIGGER, SQLITE_CREATE_TABLE, SQLITE_DROP_TABLE,
                                      SQLITE_CREATE_VIEW,  SQLITE_DROP_VIEW,  SQLITE_ALTER_TABLE};
        if (std::find(std::begin(changes), std::end(changes), action) != std::end(changes))
            static_cast<SchemaCommits*>(self)->pending_ = true;
        return SQLITE_OK;
    }
    static int committed(void* self)
    {
        auto* counter = static_cast<SchemaCommits*>(self);
        if (counter->pending_) ++counter->count_;
        counter->pending_ = false;
        return 0;
    }

    sqlite3* handle_;
    bool pending_ = false;
    int count_ = 0;
};

// A first pull of several pages changes the schema in two commits, one before
// its first row (the table's change tracking made and its plain indexes set
// aside) and one after its last; a later pull changes nothing.
TEST_F(PullIndexPauseTest, APullChangesTheSchemaInTwoCommitsAndALaterOneInNone)
{
    const Device device = account_->newDevice();
    struct Case {
        const char* name;
        int schemaCommits;
    };
    const Case cases[] = {{"first pull into the empty table", 2}, {"a later pull of more rows", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int counted = -1;
        device.run([&](AppDatabase& db) {
            const SchemaCommits commits(db.connection());
            PausingPullService(db, [](int, pqxx::connection&) {}).pull();
            counted = commits.count();
        });
        EXPECT_EQ(counted, c.schemaCommits);
        EXPECT_EQ(expenseIndexes(device.path()), schema_);
        auto remote = account_->connect();
        execute(*remote, "INSERT INTO public.expenses (title, description, color, amount, category, date_time) "
                         "SELECT 'more' || g, 'd', 1, g, 'odd', now() FROM generate_series(1, 2000) g");
    }
    EXPECT_EQ(expenseRows(device.path()), kPausePullRows + 2000);
}

// However a run ends in the middle, the indexes are back when it returns.
TEST_F(PullIndexPauseTest, APullEndedInTheMiddleLeavesEveryIndex)
{
    struct Case {
        const char* name;
        std::function<void(pqxx::connection&)> fault;
    };
    const Case cases[] = {
        {"server connection broken", [this](pqxx::connection& remote) { terminate(remote.backendpid()); }},
        {"run stopped", [](pqxx::connection&) { throw SyncRunEnded(QStringLiteral("signed out")); }},
        {"local failure", [](pqxx::connection&) { throw std::runtime_error("disk full"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Device device = account_->newDevice();
        EXPECT_ANY_THROW(device.run([&](AppDatabase& db) {
            PausingPullService(db, [&](int page, pqxx::connection& remote) {
                if (page == 2) c.fault(remote);
            }).pull();
        }));
        EXPECT_EQ(expenseIndexes(device.path()), schema_);
        EXPECT_GE(expenseRows(device.path()), rowsAfterPages(2));
        // The next run completes on the kept rows (the table is no longer empty).
        device.sync();
        EXPECT_EQ(expenseRows(device.path()), kPausePullRows);
        EXPECT_EQ(expenseIndexes(device.path()), schema_);
    }
}

// A copy of the file taken while the indexes are aside is what a crash
// leaves: its next open makes them, as the schema does.
TEST_F(PullIndexPauseTest, AFileLeftInTheMiddleOfAPullGetsItsIndexesAtItsNextOpen)
{
    const Device device = account_->newDevice();
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("crashed.db"));
    device.run([&](AppDatabase& db) {
        PausingPullService(db, [&](int page, pqxx::connection&) {
            if (page != 1) return;
            sql::Connection c(device.path());
            c.execute("VACUUM INTO ?", {copy});
        }).pull();
    });
    ASSERT_LT(expenseIndexes(copy).size(), schema_.size());
    Device(copy).run([](AppDatabase& db) { (void)db.connection().userVersion(); });
    EXPECT_EQ(expenseIndexes(copy), schema_);
    EXPECT_EQ(expenseRows(copy), rowsAfterPages(1));
}

TEST_F(PullIndexPauseTest, APullIntoATableWithRowsKeepsItsIndexes)
{
    const Device device = account_->newDevice();
    device.putExpense(QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("local"),
                      QDateTime::currentSecsSinceEpoch());
    std::vector<QMap<QString, QString>> seen;
    device.run([&](AppDatabase& db) {
        PausingPullService(db, [&](int, pqxx::connection&) { seen.push_back(expenseIndexes(device.path())); }).pull();
    });
    ASSERT_EQ(seen.size(), std::size_t(pagesOf(kPausePullRows)));
    for (const auto& indexes : seen) EXPECT_EQ(indexes, schema_);
    EXPECT_EQ(expenseRows(device.path()), kPausePullRows + 1);
}

}  // namespace
}  // namespace orvo::test
