/*
 * Moves rows between local SQLite databases and a PostgreSQL account database, then checks what
 * arrived, what is marked as sent and what a failure leaves behind. The fixture tests share one
 * account, reset before each test, while a Device holds the local side. A test plants rows on one
 * side, runs a BaseSyncService or a small subclass over them and reads both sides again. The
 * subclasses use virtual methods to cut a push, name child tables or replace the steps. The last
 * test looks at error texts alone and needs no account.
 */
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/push_batch.h"
#include "app/services/sync/push_mark.h"

#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/contacts_tables.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_values.h"
#include "tests/services/sync/sync_test_env.h"

#include <QDateTime>
#include <QUuid>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>
#include <pqxx/nontransaction>
#include <pqxx/result>

namespace orvo::test {
namespace {

// Without braces the text has the form in which PostgreSQL prints a uuid, so ids from both sides
// can be compared as strings.
QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
qint64 secondsNow() { return QDateTime::currentSecsSinceEpoch(); }

// Expense rows whose local id points at a remote UUID through remote_id,
// with a local child table that references them.
class Aligned : public BaseSyncService {
public:
    Aligned(AppDatabase& db, QList<ChildKeyRef> children)
        : BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()), children_(std::move(children))
    {
    }
    // These are the child columns to rewrite when a parent id changes. The list comes from the
    // test, so a column that does not exist can be named to make the run fail.
    std::optional<QList<ChildKeyRef>> uuidSyncChildFkRefs() const override { return children_; }

private:
    QList<ChildKeyRef> children_;
};

class SyncRowsTest : public ::testing::Test {
protected:
    // One account serves the whole suite, so what a test changes beyond the reset, such as a
    // column type, has to be put back by that test.
    static void SetUpTestSuite() { account_ = new SyncAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override { account_->reset(); }

    // Plants a row on the server directly, as if another device had sent it. oldId becomes the
    // former integer key by which a local row can be matched; without it the column is NULL.
    void addRemote(const QString& id, const QString& title, std::optional<int> oldId = std::nullopt)
    {
        auto c = account_->connect();
        pqxx::work tx(*c);
        tx.exec_params("INSERT INTO public.expenses (id, old_id, title, description, color, amount, category, date_time) "
                       "VALUES ($1, $2, $3, 'd', 1, 1, 'c', now())",
                       id.toStdString(), oldId ? std::optional<int>(*oldId) : std::nullopt, title.toStdString());
        // A pqxx::work rolls back when it is destroyed without a commit, and the row would be
        // gone.
        tx.commit();
    }

    // Reads over a connection of its own, so it sees committed rows and not those of a transaction
    // still open elsewhere.
    static long long remoteNumber(const std::string& sql)
    {
        auto c = account_->connect();
        return queryNumber(*c, sql);
    }

    static SyncAccount* account_;
};

SyncAccount* SyncRowsTest::account_ = nullptr;

// Cut at a checkpoint of its push.
class CutService : public BaseSyncService {
public:
    using Fault = std::function<void(Checkpoint, int)>;
    // The fault is called at the checkpoints the push passes, with the checkpoint and its row
    // count. An exception thrown from it ends the push at that point.
    CutService(AppDatabase& db, Fault fault)
        : BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()), fault_(std::move(fault))
    {
    }
    using BaseSyncService::Checkpoint;

protected:
    void checkpoint(Checkpoint point, int count, pqxx::connection&) override { fault_(point, count); }

private:
    Fault fault_;
};


// Two rows fail to arrive for different reasons while the other two are stored. The next run has
// to offer both again, so the pull may not count them as done.
TEST_F(SyncRowsTest, HeldBackAndFailedRowsAreRetriedByTheNextPull)
{
    addRemote(uuid(), QStringLiteral("a"));
    const QString orphan = uuid();
    addRemote(orphan, QStringLiteral("orphan"));
    const QString broken = uuid();
    addRemote(broken, QStringLiteral("broken"));
    addRemote(uuid(), QStringLiteral("z"));
    const Device b = account_->newDevice();
    b.run([&](AppDatabase& db) {
        // This run cannot store "broken" and holds "orphan" back (its parent is not here yet).
        db.connection().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.expenses WHEN NEW.title = 'broken' "
                             "BEGIN SELECT RAISE(ABORT, 'disk says no'); END;");
        SyncTableConfig config = expensesConfig();
        // An empty result holds the row back for a later run; it does not mean that the row is to
        // be dropped.
        config.mapRemoteRow = [](const SyncRow& row) -> std::optional<SyncRow> {
            if (row.value(QStringLiteral("title")) == QStringLiteral("orphan")) return std::nullopt;
            return row;
        };
        BaseSyncService(db, QStringLiteral("expenses"), config).pull();
    });
    EXPECT_EQ(b.count(), 2);
    // This run uses the plain configuration and no trigger, so the count goes from 2 to 4.
    b.sync();
    EXPECT_EQ(b.count(), 4);
    EXPECT_EQ(b.title(orphan), QStringLiteral("orphan"));
    EXPECT_EQ(b.title(broken), QStringLiteral("broken"));
}

TEST_F(SyncRowsTest, AFailedDeleteAndInsertFallbackKeepsTheOldRow)
{
    const QString id = uuid();
    const Device b = account_->newDevice();
    b.run([&](AppDatabase& db) {
        // The server's title is already held by another local row, so updating the row breaks this
        // index, and so does deleting it and inserting it again. The delete has to be undone with
        // the failed insert, or the old row would be lost.
        db.connection().exec("CREATE UNIQUE INDEX test_unique_title ON expenses (title)");
        db.connection().execute(
            "INSERT INTO expenses (id, title, description, amount, category, expense_date_time, color, updated_at, "
            "is_pushed) VALUES (?, 'old', 'd', 1, 'c', 1, 1, 1000, 1), (?, 'taken', 'd', 1, 'c', 1, 1, 1000, 1)",
            {id, uuid()});
    });
    addRemote(id, QStringLiteral("taken"));
    b.run([](AppDatabase& db) { BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()).pull(); });
    EXPECT_EQ(b.title(id), QStringLiteral("old"));
}

// Each row names the other as its parent through notes. Sending parents first would go from first
// to second and back without end unless the push notices a row it is already working on.
TEST_F(SyncRowsTest, ReferenceCyclesAmongUnpushedRowsEnd)
{
    const QString first = uuid(), second = uuid();
    const Device a = account_->newDevice();
    a.putExpense(first, QStringLiteral("first"), secondsNow());
    a.putExpense(second, QStringLiteral("second"), secondsNow());
    a.run([&](AppDatabase& db) {
        db.connection().execute("UPDATE expenses SET notes = ? WHERE id = ?", {second, first});
        db.connection().execute("UPDATE expenses SET notes = ? WHERE id = ?", {first, second});
        SyncTableConfig config = expensesConfig();
        // Makes notes a reference from the table to itself, which is what allows a cycle within
        // one table.
        config.foreignKeys.emplace(QStringLiteral("notes"),
                                   ForeignKeyRef{QStringLiteral("expense"), QStringLiteral("expenses"), {}, {}, {}, {}});
        // The lookup has to return the service that is still being built. It captures this pointer
        // by reference, so it sees the address assigned after the constructor has run.
        BaseSyncService* self = nullptr;
        BaseSyncService service(db, QStringLiteral("expenses"), config,
                                [&](const QString& key) { return key == QLatin1String("expenses") ? self : nullptr; });
        self = &service;
        service.push();
    });
    auto c = account_->connect();
    EXPECT_EQ(queryNumber(*c, "SELECT count(*) FROM public.expenses WHERE notes IS NOT NULL"), 2);
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 1")), 2);
}

// A local row and a server row belong together when remote_id equals old_id, here 42. The local id
// "A" then gives way to the server's UUID, and the receipt has to follow.
TEST_F(SyncRowsTest, LocalIdsTakeTheRemoteUuidsOfTheirFormerKeys)
{
    const QString cloud = uuid();
    addRemote(cloud, QStringLiteral("matched"), 42);
    const Device a = account_->newDevice();
    const QList<ChildKeyRef> receipts{{QStringLiteral("expense_id"), QStringLiteral("receipts")}};
    a.run([&](AppDatabase& db) {
        // The reference has no ON UPDATE CASCADE, so SQLite will not carry a new parent id into
        // receipts; the service has to update the child column itself.
        db.connection().exec("CREATE TABLE receipts (id TEXT PRIMARY KEY, expense_id TEXT REFERENCES expenses (id))");
        db.connection().execute("INSERT INTO expenses (id, remote_id, title, description, amount, category, "
                                "expense_date_time, color, updated_at, is_pushed) VALUES ('A', 42, 't', 'd', 1, 'c', 1, 1, 5, 1)");
        db.connection().execute("INSERT INTO receipts VALUES ('r1', 'A')");
    });
    // A failing child statement leaves everything as it was.
    a.run([&](AppDatabase& db) {
        // The first reference is good and the second names a missing column, so the change has to
        // be all or nothing: neither the expense nor its receipt may keep a new id.
        Aligned service(db, {{QStringLiteral("expense_id"), QStringLiteral("receipts")},
                             {QStringLiteral("missing_column"), QStringLiteral("receipts")}});
        EXPECT_TRUE(service.isUuidSyncNeeded());
        EXPECT_ANY_THROW(service.syncUuidsFromCloud());
        EXPECT_EQ(db.connection().queryValue("SELECT count(*) FROM expenses WHERE id = 'A'")->integer(), 1);
        EXPECT_EQ(db.connection().queryValue("SELECT expense_id FROM receipts")->text(), QStringLiteral("A"));
        EXPECT_EQ(db.connection().queryValue("PRAGMA foreign_keys")->integer(), 1);
    });
    a.run([&](AppDatabase& db) {
        Aligned service(db, receipts);
        service.syncUuidsFromCloud();
        EXPECT_EQ(db.connection().queryValue("SELECT id FROM expenses WHERE remote_id = 42")->text(), cloud);
        EXPECT_EQ(db.connection().queryValue("SELECT expense_id FROM receipts")->text(), cloud);
        // The stamp moves up from 5, so the changed row counts as newer than before.
        EXPECT_GT(db.connection().queryValue("SELECT updated_at FROM expenses")->integer(), 5);
        // The matched row now carries the server's id, so another run would find nothing to align.
        EXPECT_FALSE(service.isUuidSyncNeeded());
    });
}

TEST_F(SyncRowsTest, FormerKeysKeptAsTextCountWhenTheyReadAsNumbers)
{
    // Earlier releases kept some former keys as text.
    auto c = account_->connect();
    execute(*c, "ALTER TABLE public.expenses ALTER COLUMN old_id TYPE text");
    const QString cloud = uuid();
    addRemote(cloud, QStringLiteral("numeric"), 42);
    addRemote(uuid(), QStringLiteral("not a number"));
    // The local row X has remote_id 43. Reading just the digits of "x43" would pair the two
    // wrongly; the text has to be a number as a whole.
    execute(*c, "UPDATE public.expenses SET old_id = 'x43' WHERE title = 'not a number'");
    const Device a = account_->newDevice();
    a.run([&](AppDatabase& db) {
        db.connection().execute("INSERT INTO expenses (id, remote_id, title, description, amount, category, "
                                "expense_date_time, color, updated_at) VALUES ('A', 42, 't', 'd', 1, 'c', 1, 1, 5), "
                                "('X', 43, 't', 'd', 1, 'c', 1, 1, 5)");
        BaseSyncService service(db, QStringLiteral("expenses"), expensesConfig());
        const auto pairs = service.fetchUuidSyncPairsFromCloud();
        // One pair, for 42, is expected. A failed assertion leaves just this lambda, and the
        // clean-up below still runs.
        ASSERT_EQ(pairs.size(), 1u);
        EXPECT_EQ(pairs[0].oldIdInt, 42);
        service.syncUuidsFromCloud();
        EXPECT_EQ(db.connection().queryValue("SELECT id FROM expenses WHERE remote_id = 42")->text(), cloud);
        EXPECT_EQ(db.connection().queryValue("SELECT id FROM expenses WHERE remote_id = 43")->text(), QStringLiteral("X"));
    });
    // The rows have to go first, because "x43" cannot be cast to bigint. The type is then restored
    // for the tests that share this table.
    execute(*c, "TRUNCATE public.expenses");
    execute(*c, "ALTER TABLE public.expenses ALTER COLUMN old_id TYPE bigint USING old_id::bigint");
}

TEST_F(SyncRowsTest, IntegerKeysPageInNumberOrderAndBase64ColumnsTravelAsBytes)
{
    SyncTableConfig config;
    config.remoteTable = QStringLiteral("public.groups");
    config.localTableName = QStringLiteral("\"groups\"");
    config.localTable = &db::GroupsTable::info();  // its date-time columns are sent as instants
    for (const char* name : {"id", "name", "description", "group_type", "capacity", "created_at", "updated_at", "deleted_at"})
        config.columns << SyncColumn{QString::fromLatin1(name), QString::fromLatin1(name)};
    // The one column with different names: image_b64 on the server, image on the device. The
    // base64 set below uses the local name.
    config.columns << SyncColumn{QStringLiteral("image_b64"), QStringLiteral("image")};
    config.base64Columns = QSet<QString>{QStringLiteral("image")};
    auto c = account_->connect();
    // CASCADE also empties the tables that reference groups; without it PostgreSQL refuses to
    // truncate a referenced table.
    execute(*c, "TRUNCATE public.groups CASCADE");
    // Past one page: text order ("10" before "9") would skip rows here.
    execute(*c, "INSERT INTO public.groups (id, name, image_b64) SELECT g, 'g' || g, "
                "CASE WHEN g = 7 THEN encode('abc', 'base64') END FROM generate_series(1, 1500) g");
    const Device b = account_->newDevice();
    b.run([&](AppDatabase& db) {
        BaseSyncService service(db, QStringLiteral("groups"), config);
        service.pull();
        EXPECT_EQ(db.connection().queryValue("SELECT count(*) FROM \"groups\"")->integer(), 1500);
        // The server held the base64 text of three bytes, and the device has to hold the bytes
        // themselves.
        EXPECT_EQ(db.connection().queryValue("SELECT image FROM \"groups\" WHERE id = 7")->bytes(), QByteArray("abc"));
        // The stamp lies five seconds ahead, so the edit is newer than the row that was just
        // pulled.
        db.connection().execute("UPDATE \"groups\" SET image = ?, updated_at = ?, is_pushed = 0 WHERE id = 8",
                                {QByteArray("xyz"), sql::SqlValue(secondsNow() + 5)});
        service.push();
    });
    // The way back: the bytes "xyz" are 78 79 7A in hex, which base64 writes as eHl6.
    EXPECT_EQ(queryText(*c, "SELECT image_b64 FROM public.groups WHERE id = 8"), QStringLiteral("eHl6"));
    execute(*c, "TRUNCATE public.groups CASCADE");
}

TEST_F(SyncRowsTest, VerificationListsTenMismatchesAndCountsTheRest)
{
    const Device a = account_->newDevice();
    // The numbers 1 to 12 match on both sides, but the local ids are L1 to L12 and the server's
    // are UUIDs, so every pair is a mismatch.
    for (int i = 1; i <= 12; ++i) addRemote(uuid(), QStringLiteral("m%1").arg(i), i);
    a.run([](AppDatabase& db) {
        for (int i = 1; i <= 12; ++i)
            db.connection().execute("INSERT INTO expenses (id, remote_id, title, description, amount, category, "
                                    "expense_date_time, color, updated_at) VALUES (?, ?, 't', 'd', 1, 'c', 1, 1, 5)",
                                    {QStringLiteral("L%1").arg(i), i});
    });
    // Started after the rows are in place, so the text holds what the verification logs and
    // nothing from the preparation.
    LogCapture log;
    a.run([](AppDatabase& db) {
        EXPECT_FALSE(BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()).verifyUuidMatching());
    });
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("UUID verification found 12 mismatches out of 12 matched records for public.expenses:")));
    // Of the 12 mismatches 10 get a line, and the remaining 2 appear as a number.
    EXPECT_EQ(text.count(QStringLiteral("  - Record (remote_id=")), 10);
    EXPECT_TRUE(text.contains(QStringLiteral("  ... and 2 more")));
}

// A service whose steps are its own (a parent with child tables), run by the engine's rule.
class OwnStepsProbe : public BaseSyncService {
public:
    // Takes no table configuration, since its steps merely note their names. The list belongs to
    // the test and has to outlive the service.
    OwnStepsProbe(AppDatabase& db, QStringList* steps, bool failPull)
        : BaseSyncService(db, QStringLiteral("calendars"), std::nullopt), steps_(steps), failPull_(failPull)
    {
    }
    void pullThenPush() override
    {
        // An override of the whole run has to ask for permission itself; without this line the
        // steps would run with nobody signed in.
        if (!mayRun(QStringLiteral("Skipping sync: no user logged in"))) return;
        // The pull comes first, and its exception is let through, so a failing pull keeps the push
        // from running.
        pull();
        push();
    }
    void pull() override
    {
        *steps_ << QStringLiteral("pull");
        // Thrown after the step is noted, so a failed pull still appears in the list.
        if (failPull_) throw std::runtime_error("pull broke");
    }
    void push() override { *steps_ << QStringLiteral("push"); }

private:
    QStringList* steps_;
    bool failPull_;
};

TEST_F(SyncRowsTest, OwnStepRunsSkipWhenSignedOutAndStopAtAFailingPull)
{
    const Device a = account_->newDevice();
    LogCapture log;
    struct Case {
        bool signedIn;
        bool failPull;
        QStringList steps;
        bool throws;
    };
    const Case cases[] = {{false, false, {}, false},
                          {true, true, {QStringLiteral("pull")}, true},
                          {true, false, {QStringLiteral("pull"), QStringLiteral("push")}, false}};
    for (const Case& c : cases) {
        // The sign-in belongs to a service shared by the process, so this also affects the cases
        // that follow until the block below signs in again.
        if (!c.signedIn) PostgresService::instance().logout();
        QStringList steps;
        bool threw = false;
        try {
            a.run([&](AppDatabase& db) { OwnStepsProbe(db, &steps, c.failPull).pullThenPush(); });
        } catch (const std::exception&) {
            threw = true;
        }
        // Without this sign-in the next two cases would be skipped by mayRun and record no steps.
        if (!c.signedIn) {
            ASSERT_TRUE(PostgresService::instance()
                            .authenticateUserWithDetails(QStringLiteral("syncer"), QStringLiteral("sync-secret-1"), {},
                                                         PostgresService::AccountSetup::credentialsOnly)
                            .success);
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(threw, c.throws);
    }
    EXPECT_TRUE(log.text().contains(QStringLiteral("Skipping sync: no user logged in")));
}

// Numbers as the server writes them, read as pulled values: whole text the
// fast path takes, and text it leaves to the general one (a sign, an overflow).
TEST_F(SyncRowsTest, RemoteNumbersReadAsTheServerWroteThem)
{
    struct Case {
        const char* sql;
        QVariant expected;
    };
    // The negative integers stand in parentheses because the cast binds tighter than the minus:
    // -32768::int2 would cast 32768 first and overflow. A NULL has to come back as an invalid
    // QVariant, not as zero.
    const Case cases[] = {
        {"(-32768)::int2", QVariant::fromValue(qlonglong(-32768))},
        {"2147483647::int4", QVariant::fromValue(qlonglong(2147483647))},
        {"(-9223372036854775807 - 1)::int8", QVariant::fromValue(std::numeric_limits<qlonglong>::min())},
        {"2.5::float8", 2.5},
        {"0.1::float4", 0.1},  // the server writes a float4 by its shortest text
        {"'-1.25e-300'::float8", -1.25e-300},
        {"123456789.123456789::numeric", 123456789.123456789},
        {"'-0'::float8", -0.0},
        {"'Infinity'::float8", std::numeric_limits<double>::infinity()},
        {"'-Infinity'::float8", -std::numeric_limits<double>::infinity()},
        {"NULL::int4", QVariant()},
    };
    auto c = account_->connect();
    pqxx::nontransaction tx(*c);
    for (const Case& one : cases) {
        SCOPED_TRACE(one.sql);
        const pqxx::result result = tx.exec(std::string("SELECT ") + one.sql);
        const QVariant read = sync_values::fromRemote(result[0][0]);
        // Compared apart from the value, since QVariant treats an integer and a double of the same
        // value as equal.
        EXPECT_EQ(read.typeId(), one.expected.typeId());
        EXPECT_EQ(read, one.expected);
        // Negative and positive zero compare equal, so the sign bit is checked on its own.
        if (one.expected.typeId() == QMetaType::Double)
            EXPECT_EQ(std::signbit(read.toDouble()), std::signbit(one.expected.toDouble()));
    }
    // NaN is unequal even to itself, so it cannot be a row of the table above.
    const pqxx::result nan = tx.exec("SELECT 'NaN'::float8, 'NaN'::numeric");
    EXPECT_TRUE(std::isnan(sync_values::fromRemote(nan[0][0]).toDouble()));
    EXPECT_TRUE(std::isnan(sync_values::fromRemote(nan[0][1]).toDouble()));
}

// A clash answer edits one field of the server's row or of the local row:
// only a synced column (its name goes into the statement), the local row
// left unsent for the push, the server's row stamped again.
TEST_F(SyncRowsTest, AClashAnswerRevisesOneSyncedFieldOnEitherSide)
{
    const QString id = uuid();
    const Device a = account_->newDevice();
    a.putExpense(id, QStringLiteral("mine"), secondsNow() - 100);
    a.sync();
    auto c = account_->connect();
    // Kept as text to show later that the server's stamp has changed, whatever its value.
    const QString stamp = queryText(*c, "SELECT updated_at::text FROM public.expenses");
    a.run([&](AppDatabase& db) {
        BaseSyncService service(db, QStringLiteral("expenses"), expensesConfig());
        const auto remote = account_->connect();
        // The third entry would fit into a SET list if it were pasted in as it stands, so a name
        // has to equal a synced column as a whole. The first two name bookkeeping columns that a
        // clash answer may not touch.
        for (const char* column : {"is_pushed", "old_id", "title = 'x', notes", ""}) {
            SCOPED_TRACE(column);
            EXPECT_THROW(service.reviseLocalRow(id, QString::fromLatin1(column), QStringLiteral("x")), std::invalid_argument);
            EXPECT_THROW(service.reviseServerRow(*remote, id, QString::fromLatin1(column), QStringLiteral("x")),
                         std::invalid_argument);
        }
        service.reviseServerRow(*remote, id, QStringLiteral("title"), QStringLiteral("theirs"));
        // An empty QVariant writes NULL, which the query below shows as "-".
        service.reviseServerRow(*remote, id, QStringLiteral("notes"), QVariant());
        service.reviseLocalRow(id, QStringLiteral("notes"), QStringLiteral("fixed here"));
    });
    // The local note is absent here because the two calls change separate sides; it waits for the
    // next push.
    EXPECT_EQ(queryText(*c, "SELECT title || '|' || coalesce(notes, '-') FROM public.expenses"), QStringLiteral("theirs|-"));
    EXPECT_NE(queryText(*c, "SELECT updated_at::text FROM public.expenses"), stamp);
    // The local title is still "mine", so revising the server's row did not reach the device. The
    // row is unsent, so a later push will carry it.
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 0 AND title = 'mine' AND notes = 'fixed here'")), 1);
}

// A table that pushes only its unsent rows leaves a row marked sent alone,
// however late its stamp (a pulled copy); otherwise the push watermark decides.
TEST_F(SyncRowsTest, AnUnsentOnlyTableLeavesRowsMarkedSentWhateverTheirStamp)
{
    for (const bool unsentOnly : {true, false}) {
        SCOPED_TRACE(unsentOnly);
        // Both rounds run inside one test, so the fixture's reset does not come between them.
        account_->reset();
        const Device a = account_->newDevice();
        a.putExpense(uuid(), QStringLiteral("first"), secondsNow());
        // Completes a first sync, so there is a push watermark against which the next row's stamp
        // can be measured.
        a.sync();
        a.run([&](AppDatabase& db) {
            // Marked as sent yet stamped an hour ahead, so the two rules disagree about this row:
            // the mark says leave it, the watermark says send it.
            db.connection().execute("INSERT INTO expenses (id, title, description, amount, category, expense_date_time, "
                                    "color, updated_at, is_pushed) VALUES (?, 'pulled', 'd', 1, 'c', 1, 1, ?, 1)",
                                    {uuid(), sql::SqlValue(secondsNow() + 3600)});
            SyncTableConfig config = expensesConfig();
            config.pushesUnsentOnly = unsentOnly;
            BaseSyncService(db, QStringLiteral("expenses"), config).push();
        });
        auto c = account_->connect();
        EXPECT_EQ(queryNumber(*c, "SELECT count(*) FROM public.expenses WHERE title = 'pulled'"), unsentOnly ? 0 : 1);
    }
}

// What the clash dialogs are asked for: the server's answer to a value
// another row holds under a unique key, not any other refusal.
// A push of several batches builds the batch after next on a thread of its
// own while the one before is settled: what reaches the server and what is
// marked sent, whole, cut short, or with a row edited meanwhile.
TEST_F(SyncRowsTest, BatchesBuiltBesideTheSettlingGoUpWholeAndMarkOnlyWhatTheServerHolds)
{
    // Three full batches: 500, 2,000, 2,000, 1,500; the third and fourth are
    // built while the one two before them is settled.
    constexpr int rows = BaseSyncService::kPushBatchSize * 3;
    // Taken from the function that sizes the batches, so the expected numbers follow if the sizes
    // change.
    const int firstBatch = int(push_batch::rows(0, rows, BaseSyncService::kPushBatchSize));
    struct Case {
        const char* name;
        bool cutAtSecondBatch;  // the run ends once the second batch is committed
        bool editLastRow;       // the last row is edited while the first batch is marked
        long long remoteAfterPush;
        long long unsentAfterPush;  // a batch committed but not yet marked goes again, as the device's own
    };
    // With the batch sizes given above, the cut leaves 500 + 2,000 = 2,500 rows on the server, but
    // just the first 500 are marked, so 6,000 - 500 = 5,500 remain unsent on the device.
    const Case cases[] = {
        {"every batch goes up", false, false, rows, 0},
        {"the run ends while the batch after next is built", true, false, firstBatch + BaseSyncService::kPushBatchSize,
         rows - firstBatch},
        {"a row of the last batch edited while the first is marked", false, true, rows, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account_->reset();
        const Device a = account_->newDevice();
        QString last;
        a.run([&](AppDatabase& db) {
            sql::Transaction t(db.connection());
            for (int i = 0; i < rows; ++i) {
                last = QUuid::createUuid().toString(QUuid::WithoutBraces);
                // Title and amount carry the same number, so a value that slipped into another row
                // while batches were being built would show in the comparison below.
                db.connection().execute("INSERT INTO expenses (id, title, description, amount, category, expense_date_time, "
                                        "color, updated_at, is_pushed) VALUES (?, ?, 'd', ?, 'c', 1700000000, 1, 1700000000, 0)",
                                        {last, QStringLiteral("row %1").arg(i), i});
            }
            t.commit();
        });
        bool edited = false;
        // Called just before rows are marked as sent. The flag limits the edit to the first call,
        // and the edit leaves updated_at and is_pushed as they are, so the stamp alone does not
        // reveal it.
        push_mark::setBeforeMarkForTesting([&](sql::Connection& db, const QString&, const QVariant&) {
            if (!c.editLastRow || edited) return;
            edited = true;
            db.execute("UPDATE expenses SET title = 'edited' WHERE id = ?", {last});
        });
        // The hook is global and captures locals of this round by reference, so it has to be
        // cleared however the round ends.
        struct Unhook {
            ~Unhook() { push_mark::setBeforeMarkForTesting({}); }
        } unhook;
        bool failed = false;
        try {
            a.run([&](AppDatabase& db) {
                CutService(db, [&](CutService::Checkpoint point, int count) {
                    // The first batch is smaller than a full one, so the second is the first to
                    // match. At this checkpoint it is committed on the server but not yet marked
                    // on the device.
                    if (c.cutAtSecondBatch && point == CutService::Checkpoint::pushBatchSent &&
                        count == BaseSyncService::kPushBatchSize)
                        throw std::runtime_error("run ended");
                }).push();
            });
        } catch (const std::exception&) {
            failed = true;
        }
        // Cleared before the sync further down, which has to run without the hook.
        push_mark::setBeforeMarkForTesting({});
        EXPECT_EQ(failed, c.cutAtSecondBatch);
        EXPECT_EQ(edited, c.editLastRow);
        EXPECT_EQ(remoteNumber("SELECT count(*) FROM public.expenses"), c.remoteAfterPush);
        // In the edit case the server holds the text from before the edit. Marking that row as
        // sent would lose the edit, so one row has to stay unsent.
        EXPECT_EQ(a.count(QStringLiteral("is_pushed = 0")), c.unsentAfterPush);
        // Each row as it was read, in one transaction a batch.
        EXPECT_EQ(remoteNumber("SELECT count(*) FROM public.expenses WHERE title = 'row ' || amount::bigint"), c.remoteAfterPush);
        // Counts the distinct transactions behind the stored rows: four for the full push, two
        // when the run ends at the second batch.
        EXPECT_EQ(remoteNumber("SELECT count(DISTINCT sync_xid) FROM public.expenses"), c.cutAtSecondBatch ? 2 : 4);
        // After the cut this sends 2,000 rows again that the server already has. The total still
        // has to be 6,000, so they must land on their existing rows.
        a.sync();
        EXPECT_EQ(remoteNumber("SELECT count(*) FROM public.expenses"), rows);
        EXPECT_EQ(remoteNumber("SELECT count(*) FROM public.expenses WHERE title = 'edited'"), c.editLastRow ? 1 : 0);
        EXPECT_EQ(a.count(QStringLiteral("is_pushed = 0")), 0);
    }
}

// The decision rests on the message of a plain runtime_error, not on the exception's type, so an
// error that was wrapped or passed on as text is still recognised.
TEST(SyncRefusalsTest, UniqueKeyClashesAreToldFromOtherRefusals)
{
    struct Case {
        const char* text;
        bool clash;
    };
    // A clash shows in the server's wording, in SQLSTATE 23505 or in the name of the error class.
    // SQLSTATE 23503 is a foreign key violation, and a failed check is no clash either, although
    // both also mention a constraint.
    const Case cases[] = {
        {"ERROR:  duplicate key value violates unique constraint \"products_barcode_key\"", true},
        {"pqxx::unique_violation (SQLSTATE 23505)", true},
        {"UniqueViolation: barcode", true},
        {"ERROR:  insert or update on table \"contacts\" violates foreign key constraint (SQLSTATE 23503)", false},
        {"ERROR:  new row for relation \"products\" violates check constraint \"price_positive\"", false},
        {"", false},
    };
    for (const Case& one : cases)
        EXPECT_EQ(SyncRefusals::isUniqueClash(std::runtime_error(one.text)), one.clash) << one.text;
}

}  // namespace
}  // namespace orvo::test
