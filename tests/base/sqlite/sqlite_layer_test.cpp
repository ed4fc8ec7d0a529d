// The SQLite layer on real files: lazy open, connection settings, statement
// cache, transactions and savepoints, and the change notifications of watch queries.
#include "base/sqlite/connection.h"
#include "base/sqlite/date_time.h"
#include "base/sqlite/sql_error.h"
#include "base/sqlite/transaction.h"
#include "base/sqlite/wal_flusher.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <thread>

using namespace orvo::sql;

namespace {

// Gives each test its own database file in a fresh directory, with a parent table `a`, a child
// table `b`, and a subscriber that appends one string per publication. The length of `published_`
// thus tells how often the connection announced changes, and each entry tells which tables were in
// that announcement.
class SqliteLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<Connection>(dir_.filePath(QStringLiteral("t.db")));
        // Runs before the subscription exists, so creating the tables leaves nothing in
        // `published_` and the tests start from an empty list.
        db_->exec("CREATE TABLE a (id INTEGER PRIMARY KEY, v TEXT);"
                  "CREATE TABLE b (id INTEGER PRIMARY KEY, a_id INTEGER REFERENCES a (id));");
        subscription_ = db_->subscribe([this](const QSet<QString>& tables) {
            // A QSet has no fixed order. Sorting makes a change to both tables read "a,b" on every
            // run.
            QStringList sorted(tables.begin(), tables.end());
            sorted.sort();
            published_ << sorted.join(QLatin1Char(','));
        });
    }

    // Members are destroyed in reverse order: the subscription ends before its connection goes,
    // and the connection closes before the directory with its file is removed.
    QTemporaryDir dir_;
    std::unique_ptr<Connection> db_;
    ChangeSubscription subscription_;
    QStringList published_;
};

TEST(SqliteConnection, OpensLazilyWithDurableWalSettings)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lazy.db"));
    Connection db(path);
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QFileInfo::exists(path));

    // This query is itself the first use, so it opens the file and then reads back the mode that
    // the opening chose.
    EXPECT_EQ(db.queryValue("PRAGMA journal_mode")->text(), QStringLiteral("wal"));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(db.queryValue("PRAGMA synchronous")->integer(), 2);  // FULL
    // SQLite normally starts a connection with foreign keys off, so a 1 here means the opening
    // turned them on.
    EXPECT_EQ(db.queryValue("PRAGMA foreign_keys")->integer(), 1);
}

// With `flushOffThread` the commit returns once it is written, and the future from `whenDurable()`
// finishes only after the flusher has synced the log. The hook stops the flusher between the two,
// so the state in the middle can be observed.
TEST(SqliteConnection, ACommitIsReportedDurableOnlyAfterItsLogWasFlushedApart)
{
    QTemporaryDir dir;
    ConnectionOptions options;
    options.flushOffThread = true;
    Connection db(dir.filePath(QStringLiteral("apart.db")), options);
    EXPECT_EQ(db.queryValue("PRAGMA synchronous")->integer(), 1);  // NORMAL: the commit itself does not wait
    ASSERT_NE(db.walFlusher(), nullptr);
    db.exec("CREATE TABLE sale (id INTEGER PRIMARY KEY, total INTEGER)");
    // Waits out the flush of the table's creation, so that the held flush and the count taken
    // below belong to the insert.
    db.whenDurable().waitForFinished();

    // The flush of the next commit is held until the test lets it go.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> reached;
    // A promise can be set once and throws the second time. The flag keeps a later flush that runs
    // the same hook from setting it again.
    bool reachedOnce = false;
    db.walFlusher()->setBeforeFlushForTesting([&] {
        if (!reachedOnce) {
            reachedOnce = true;
            reached.set_value();
        }
        // Once released, the shared future stays ready, so later flushes pass through without
        // stopping.
        released.wait();
    });
    const auto flushesBefore = db.walFlusher()->flushCount();
    db.execute("INSERT INTO sale (total) VALUES (?)", {SqlValue(qint64(1250))});
    // Asked for after the insert, so the future covers that commit.
    QFuture<void> durable = db.whenDurable();
    reached.get_future().wait();  // the flush of this commit began and waits
    EXPECT_FALSE(durable.isFinished());
    EXPECT_EQ(db.walFlusher()->flushCount(), flushesBefore);

    release.set_value();
    durable.waitForFinished();
    // Asks for more flushes than before, not for exactly one more.
    EXPECT_GT(db.walFlusher()->flushCount(), flushesBefore);
    // Without flushes apart a commit is durable as it returns.
    Connection plain(dir.filePath(QStringLiteral("plain.db")));
    plain.exec("CREATE TABLE t (v INTEGER)");
    EXPECT_EQ(plain.walFlusher(), nullptr);
    EXPECT_TRUE(plain.whenDurable().isFinished());
}

// A commit that makes the log long would normally copy it back into the main file itself. Here
// that checkpoint belongs to the flusher's thread: the hook holds it there while the test looks at
// the file, then lets it go and waits for the copy.
TEST(SqliteConnection, ALongLogIsCopiedBackOnTheFlushersThreadNotByTheCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copied.db"));
    ConnectionOptions options;
    options.flushOffThread = true;
    Connection db(path, options);
    db.exec("CREATE TABLE blob (id INTEGER PRIMARY KEY, data BLOB)");
    db.whenDurable().waitForFinished();

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<std::thread::id> reached;
    bool reachedOnce = false;
    db.walFlusher()->setBeforeCheckpointForTesting([&] {
        if (!reachedOnce) {
            reachedOnce = true;
            // The thread's id travels through the promise, so the check that it is not the
            // committing thread runs on the test's thread.
            reached.set_value(std::this_thread::get_id());
        }
        released.wait();
    });
    const auto checkpointsBefore = db.walFlusher()->checkpointCount();
    const auto fileSize = [&] { return QFileInfo(path).size(); };
    // In WAL mode committed pages sit in the "-wal" file until a checkpoint, so the size of the
    // main file alone tells whether anything was copied back.
    const qint64 sizeBefore = fileSize();
    {
        // One transaction gives one commit for all 1,500 rows. With SQLite's default page of 4,096
        // bytes no two blobs of 3,000 bytes share a page, which makes about 1,500 pages of log.
        Transaction transaction(db);
        // Well over the log's threshold of 1,000 pages.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                "INSERT INTO blob (data) SELECT randomblob(3000) FROM n");
        transaction.commit();
    }
    // The commit returned with its checkpoint held: it copied nothing back itself.
    auto checkpointThread = reached.get_future();
    // The bounded wait turns a checkpoint that never starts into a failure instead of a hang.
    ASSERT_EQ(checkpointThread.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NE(checkpointThread.get(), std::this_thread::get_id());
    EXPECT_EQ(fileSize(), sizeBefore);

    release.set_value();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The copy ends on another thread, so the count is polled, for 30 seconds at the longest.
    while (db.walFlusher()->checkpointCount() == checkpointsBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_GT(db.walFlusher()->checkpointCount(), checkpointsBefore);
    // 1500 * 3000 is 4,500,000 bytes, the blobs alone. The pages that hold them take more, hence
    // "greater than".
    EXPECT_GT(fileSize(), 1500 * 3000);
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM blob")->integer(), 1500);
    // Its own handle does not keep the log: closing the connection still removes it.
    db.close();
    // SQLite deletes the log when the last connection to the file closes, so a log left behind
    // would mean that some handle was still open.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
}

// The child commits, waits until the commit is reported durable, and tells the parent through a
// pipe. The parent then kills it with SIGKILL, which runs no destructor, so the row must be found
// again without the connection ever having been closed.
TEST(SqliteConnection, ACommitReportedDurableOutlivesTheKilledProcess)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("killed.db"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The fork comes before any Connection is made here, because an SQLite connection must not be
    // carried across a fork. The child opens its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ConnectionOptions options;
        options.flushOffThread = true;
        Connection db(path, options);
        db.exec("CREATE TABLE sale (id INTEGER PRIMARY KEY, total INTEGER)");
        db.execute("INSERT INTO sale (total) VALUES (?)", {SqlValue(qint64(990))});
        db.whenDurable().waitForFinished();
        const char stored = 's';
        // `_exit` skips destructors. A normal return would destroy the child's copy of `dir` and
        // remove the directory under the parent.
        if (::write(ready[1], &stored, 1) != 1) ::_exit(2);
        for (;;) ::pause();  // killed here, the connection still open
    }
    ::close(ready[1]);
    char said = 0;
    // Blocks until the byte arrives or the pipe ends. The parent has closed its own write end, so
    // a child that dies early gives a read of 0 rather than an endless wait.
    const auto got = ::read(ready[0], &said, 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Checked only after the kill and the `waitpid`, so a failed assertion leaves no child
    // running.
    ASSERT_EQ(got, 1);
    ASSERT_TRUE(WIFSIGNALED(status));

    Connection reopened(path);
    EXPECT_EQ(reopened.queryValue("SELECT total FROM sale")->integer(), 990);
}

// Two writers meet a held lock: one whose time-out outlasts it by far, and one whose time-out of
// 300 ms runs out while it is still held.
TEST(SqliteConnection, AWriterWaitsForTheLockUpToItsTimeout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("busy.db"));
    ConnectionOptions patientOptions;
    patientOptions.busyTimeoutMs = 60000;
    Connection patient(path, patientOptions);
    ConnectionOptions options;
    options.busyTimeoutMs = 300;
    Connection db(path, options);
    patient.exec("CREATE TABLE t (v INTEGER)");
    // Opens this lazy connection while nobody holds the lock, so that the error expected later
    // comes from its INSERT and not from its opening.
    db.exec("SELECT 1");

    // Another connection takes the write lock, says so, and commits after `hold` returns.
    auto holdLock = [&path](std::promise<void>& locked, std::function<void()> hold) {
        // The thread makes its own Connection, since one may not be used from two threads.
        // `locked` is captured by reference, so the caller's promise must live until the thread is
        // joined.
        return std::thread([path, &locked, hold = std::move(hold)] {
            Connection other(path);
            Transaction tx(other);
            other.execute("INSERT INTO t VALUES (1)");
            // Signalled after the INSERT, not after the transaction began: a write that succeeded
            // proves that the lock is held.
            locked.set_value();
            hold();
            tx.commit();
        });
    };

    // A time-out far longer than the lock is held: the writer waits for the
    // commit. (Should this thread start writing only after the commit, the
    // check passes without waiting: a slow machine can make it miss, not fail.)
    std::promise<void> briefLocked;
    std::thread brief = holdLock(briefLocked, [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
    briefLocked.get_future().wait();
    EXPECT_NO_THROW(patient.execute("INSERT INTO t VALUES (2)"));
    brief.join();
    // Two rows: value 1 from the lock's holder and value 2 from the writer that waited.
    EXPECT_EQ(patient.queryValue("SELECT COUNT(*) FROM t")->integer(), 2);

    // The lock is held until the writer has given up: busy after its time-out.
    std::promise<void> longLocked;
    std::promise<void> release;
    // `std::function` needs a callable that can be copied. A shared future can be captured that
    // way, a plain one cannot.
    std::thread longer = holdLock(longLocked, [done = release.get_future().share()] { done.wait(); });
    longLocked.get_future().wait();
    try {
        db.execute("INSERT INTO t VALUES (3)");
        // FAIL would return from the test with `longer` still joinable, and destroying such a
        // thread ends the program. ADD_FAILURE goes on to the join.
        ADD_FAILURE() << "wrote while another connection held the lock";
    } catch (const SqlError& error) {
        EXPECT_TRUE(error.isBusy());
    }
    // Released only after the attempt is over, so the writer cannot get the lock by luck within
    // its 300 ms.
    release.set_value();
    longer.join();
}

// A background writer of short transactions takes the lock again microseconds
// after each commit: without letting the waiting writer in first, the waiter
// (the UI thread) polls past every gap for as long as the writer keeps going.
TEST(SqliteConnection, ABackgroundWriterLetsAWaitingWriterInBeforeItsNextTransaction)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("turns.db"));
    Connection background(path);
    background.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, who TEXT)");
    background.setYieldsToWaitingWriters(true, std::chrono::seconds(60));
    // Kept behind a pointer so that it can be committed and destroyed in the middle of the test,
    // before `next` begins in the same scope.
    auto first = std::make_unique<Transaction>(background);
    background.execute("INSERT INTO t (who) VALUES ('background')");
    std::thread waiter([path] {
        ConnectionOptions patient;
        patient.busyTimeoutMs = 60000;
        Connection foreground(path, patient);
        foreground.execute("INSERT INTO t (who) VALUES ('foreground')");
    });
    // Waits about a minute at most for the other writer to be counted as waiting. Committing
    // earlier could free the lock before that thread had asked for it, and nothing would be shown
    // about the order.
    for (int i = 0; i < 60000 && background.waitingWriters() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(background.waitingWriters(), 1) << "the other writer never waited for the lock";
    first->commit();
    first.reset();
    // Beginning the next transaction is the moment to yield: the foreground row must already be
    // committed when this constructor returns.
    Transaction next(background);
    EXPECT_EQ(background.queryValue("SELECT count(*) FROM t WHERE who = 'foreground'")->integer(), 1)
        << "the background writer took the lock again before the waiting writer";
    EXPECT_EQ(background.waitingWriters(), 0);
    next.commit();
    waiter.join();
}

// A background writer's durable commit used to flush its log while it still
// held the write lock: the UI thread's write waited for the disk as well.
TEST(SqliteConnection, ABackgroundWritersCommitIsFlushedAfterItLetTheLockGo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flush.db"));
    Connection background(path);
    background.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, who TEXT)");
    ConnectionOptions impatient;
    // With no time-out, a lock still held makes the foreground's INSERT fail at once. Waiting
    // could not help, since the hook runs inside the commit that would have to release it.
    impatient.busyTimeoutMs = 0;
    Connection foreground(path, impatient);
    (void)foreground.userVersion();
    int flushes = 0;
    bool foregroundWrote = false;
    // Called from within the background's commit on this same thread, which is why the foreground
    // connection, already opened here, may be used in it.
    background.setBeforeLogFlushForTesting([&] {
        ++flushes;
        // Runs with the commit written and not yet reported: the lock is free.
        foregroundWrote = foreground.execute("INSERT INTO t (who) VALUES ('foreground')") == 1;
    });
    background.setYieldsToWaitingWriters(true);
    EXPECT_EQ(background.queryValue("PRAGMA synchronous")->integer(), 1) << "the log is flushed apart from the commit";
    {
        Transaction write(background);
        background.execute("INSERT INTO t (who) VALUES ('background')");
        write.commit();
    }
    EXPECT_EQ(flushes, 1) << "the commit returned before its log was flushed";
    EXPECT_TRUE(foregroundWrote);
    EXPECT_EQ(background.queryValue("SELECT count(*) FROM t")->integer(), 2);

    background.setYieldsToWaitingWriters(false);
    // Yielding lowers `synchronous` to 1 because the connection flushes the log itself after the
    // commit. Once that stops, the commit has to do its own flush again.
    EXPECT_EQ(background.queryValue("PRAGMA synchronous")->integer(), 2) << "FULL again once it stops";
    background.execute("INSERT INTO t (who) VALUES ('background')");
    // The count stays at 1: the last insert was committed under FULL and did not pass through the
    // separate flush.
    EXPECT_EQ(flushes, 1);
}

// The flush comes after the commit has been written, so its failure cannot undo the rows. The
// caller gets an SqlError while the rows stay and are announced. An error from `commit()` in this
// mode therefore does not mean a rollback, and repeating the work would insert the row twice.
TEST(SqliteConnection, ARefusedFlushAfterABackgroundCommitFailsTheCommitAndKeepsItsRows)
{
    QTemporaryDir dir;
    Connection background(dir.filePath(QStringLiteral("refused.db")));
    background.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, who TEXT)");
    QStringList published;
    const auto subscription = background.subscribe([&](const QSet<QString>& tables) {
        published << QStringList(tables.begin(), tables.end()).join(QLatin1Char(','));
    });
    background.setYieldsToWaitingWriters(true);
    // Stands in for a failing disk. The hook's exception reaches the caller as an SqlError that
    // keeps its text.
    background.setBeforeLogFlushForTesting([] { throw std::runtime_error("the disk is full"); });
    try {
        Transaction write(background);
        background.execute("INSERT INTO t (who) VALUES ('background')");
        write.commit();
        ADD_FAILURE() << "a commit whose flush was refused reported success";
    } catch (const SqlError& error) {
        EXPECT_NE(std::string(error.what()).find("the disk is full"), std::string::npos) << error.what();
    }
    background.setBeforeLogFlushForTesting({});
    EXPECT_EQ(background.queryValue("SELECT count(*) FROM t")->integer(), 1) << "the written rows stay";
    EXPECT_EQ(published, QStringList{QStringLiteral("t")}) << "the watchers hear of the rows that stay";
}

// The size of the main file is followed through three steps: a commit with no background writer
// grows it, the same commit with one present does not, and the end of the background role brings
// the copy that was put off.
TEST(SqliteConnection, ABackgroundWriterCopiesTheLogBackForTheOtherConnectionsOfItsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.db"));
    Connection background(path);
    background.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, data BLOB)");
    Connection foreground(path);
    // 300 * 16000 is 4,800,000 bytes, more than 1,171 pages of 4,096 bytes.
    constexpr qint64 kWritten = 300 * 16000;  // past the log's copy-back threshold
    // All the inserts share one transaction, so there is a single commit after which the log could
    // be copied back.
    const auto bigWrite = [](Connection& c) {
        Transaction t(c);
        for (int i = 0; i < 300; ++i) c.execute("INSERT INTO t (data) VALUES (zeroblob(16000))");
        t.commit();
    };
    const auto fileSize = [&] { return QFileInfo(path).size(); };

    bigWrite(foreground);
    const qint64 copied = fileSize();
    ASSERT_GE(copied, kWritten) << "with no background writer, the committing connection copies the log back";
    background.setYieldsToWaitingWriters(true);
    // Asked of the other connection: the background role of one connection is visible to the
    // others on the same file.
    EXPECT_EQ(foreground.backgroundWriters(), 1);
    bigWrite(foreground);
    EXPECT_EQ(fileSize(), copied) << "the foreground commit left the copy to the background writer";
    background.setYieldsToWaitingWriters(false);
    EXPECT_EQ(foreground.backgroundWriters(), 0);
    // The size is read right after the call, so the copy must be done before
    // `setYieldsToWaitingWriters(false)` returns. The rows are added, not replaced, so the file
    // grows by at least their size.
    EXPECT_GE(fileSize(), copied + kWritten) << "the background writer copies the log back when it stops";
}

// The setup hook is part of opening. If it throws, the connection goes back to closed and the next
// use runs the whole opening again, the hook included.
TEST(SqliteConnection, SetupRunsWithForeignKeysOffAndAFailureIsRetried)
{
    QTemporaryDir dir;
    int runs = 0;
    qint64 foreignKeysDuringSetup = -1;
    ConnectionOptions options;
    options.setup = [&](Connection& c) {
        // The hook queries the connection that is still being opened, and this must not start
        // another opening: two uses below give exactly two runs.
        foreignKeysDuringSetup = c.queryValue("PRAGMA foreign_keys")->integer();
        if (++runs == 1) throw std::runtime_error("first open fails");
    };
    Connection db(dir.filePath(QStringLiteral("s.db")), options);
    // The hook's exception reaches whoever made the first use, here a plain `exec`.
    EXPECT_THROW(db.exec("SELECT 1"), std::runtime_error);
    EXPECT_FALSE(db.isOpen());
    EXPECT_NO_THROW(db.exec("SELECT 1"));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(foreignKeysDuringSetup, 0);
    EXPECT_EQ(db.queryValue("PRAGMA foreign_keys")->integer(), 1);
}

TEST(SqliteConnection, RefusesUseFromAnotherThread)
{
    QTemporaryDir dir;
    Connection db(dir.filePath(QStringLiteral("t.db")));
    db.exec("SELECT 1");
    bool refused = false;
    std::thread([&] {
        // Caught inside the thread, because an exception that leaves a thread's function ends the
        // program.
        try {
            db.exec("SELECT 1");
        } catch (const std::logic_error&) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused);
}

// Prepared statements are kept by their SQL text and lent out. While one is lent, the same text
// gets a separate statement, and once it is given back the next `prepare` returns the same handle.
TEST_F(SqliteLayerTest, CachedStatementIsReusedAndNestedUseGetsItsOwn)
{
    db_->execute("INSERT INTO a (id, v) VALUES (?, ?)", {1, "one"});
    db_->execute("INSERT INTO a (id, v) VALUES (?, ?)", {2, "two"});
    const char* sql = "SELECT v FROM a ORDER BY id";
    const sqlite3_stmt* first = nullptr;
    {
        auto outer = db_->prepare(sql);
        first = outer->handle();
        // Leaves the outer statement in the middle of its result, on row "one", before the same
        // SQL runs again.
        ASSERT_TRUE(outer->step());
        // The same SQL while the first is still stepping: a separate statement.
        EXPECT_EQ(db_->query(sql).size(), 2u);
        // Had the nested query shared this statement, its position would have moved. It still
        // stands on "one" and steps on to "two".
        EXPECT_EQ(outer->columnText(0), QStringLiteral("one"));
        ASSERT_TRUE(outer->step());
        EXPECT_EQ(outer->columnText(0), QStringLiteral("two"));
    }
    auto again = db_->prepare(sql);
    EXPECT_EQ(again->handle(), first);
}

TEST_F(SqliteLayerTest, WrongArgumentCountIsRefused)
{
    // SQLite itself treats an unbound parameter as NULL and would store (1, NULL). The layer
    // counts the arguments first, and the empty table shows that nothing ran.
    EXPECT_THROW(db_->execute("INSERT INTO a (id, v) VALUES (?, ?)", {1}), SqlError);
    EXPECT_EQ(db_->queryValue("SELECT COUNT(*) FROM a")->integer(), 0);
}

TEST_F(SqliteLayerTest, ConstraintErrorsCarryTheirCode)
{
    db_->execute("INSERT INTO a (id, v) VALUES (1, 'x')");
    try {
        db_->execute("INSERT INTO b (id, a_id) VALUES (1, 99)");
        FAIL() << "foreign key not enforced";
    } catch (const SqlError& error) {
        EXPECT_TRUE(error.isConstraint());
        // `isConstraint()` covers the whole family of constraint errors. The extended code tells a
        // broken foreign key from, say, a duplicate key.
        EXPECT_EQ(error.extendedCode(), SQLITE_CONSTRAINT_FOREIGNKEY);
    }
    EXPECT_THROW(db_->execute("INSERT INTO a (id, v) VALUES (1, 'again')"), SqlError);
}

struct NotificationCase {
    const char* name;
    // Runs on the fixture's connection and may throw, since some cases end by an exception on
    // purpose.
    std::function<void(Connection&)> work;
    // One entry per publication, with its tables sorted and joined by commas. An empty list means
    // that nothing may be announced.
    QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the bytes of the struct.
void PrintTo(const NotificationCase& c, std::ostream* os)
{
    *os << c.name;
}

class SqliteNotificationTest : public SqliteLayerTest, public ::testing::WithParamInterface<NotificationCase> {};

TEST_P(SqliteNotificationTest, PublishesOnceAfterCommitAndNeverForARollback)
{
    // The exception is part of the case and not its result. What counts is what had been published
    // once the work and its destructors were done.
    try {
        GetParam().work(*db_);
    } catch (const std::exception&) {
    }
    EXPECT_EQ(published_, GetParam().expected);
}

// Each name becomes part of a test's name, so names must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqliteNotificationTest,
    ::testing::Values(
        NotificationCase{"CommitPublishesOnce",
                         [](Connection& c) {
                             Transaction tx(c);
                             // The table starts empty, so the first of these rows gets id 1, which
                             // the insert into `b` then refers to. In all 51 writes give the
                             // single entry "a,b".
                             for (int i = 0; i < 50; ++i) c.execute("INSERT INTO a (v) VALUES (?)", {i});
                             c.execute("INSERT INTO b (a_id) VALUES (1)");
                             EXPECT_TRUE(c.inTransaction());
                             tx.commit();
                         },
                         {QStringLiteral("a,b")}},
        NotificationCase{"RollbackPublishesNothing",
                         [](Connection& c) {
                             // Never committed: the destructor rolls the insert back when the
                             // lambda ends.
                             Transaction tx(c);
                             c.execute("INSERT INTO a (v) VALUES ('x')");
                         },
                         {}},
        NotificationCase{"ThrowInsideTransactionRollsBack",
                         [](Connection& c) {
                             Transaction tx(c);
                             c.execute("INSERT INTO a (v) VALUES ('x')");
                             throw std::runtime_error("service failed");
                         },
                         {}},
        NotificationCase{"AutocommitWritePublishesOnce",
                         [](Connection& c) { c.execute("INSERT INTO a (v) VALUES ('x')"); },
                         {QStringLiteral("a")}},
        NotificationCase{"FailedAutocommitWritePublishesNothing",
                         [](Connection& c) { c.execute("INSERT INTO b (a_id) VALUES (42)"); },
                         {}},
        NotificationCase{"RolledBackNestedTransactionIsNotAnnounced",
                         [](Connection& c) {
                             Transaction outer(c);
                             c.execute("INSERT INTO a (v) VALUES ('kept')");
                             {
                                 // Begun while `outer` is open, so it is nested. It ends without a
                                 // commit, which undoes its own write and drops `b` from the
                                 // announcement while `a` stays.
                                 Transaction inner(c);
                                 EXPECT_TRUE(inner.isNested());
                                 // A NULL reference satisfies the foreign key, so the write
                                 // succeeds and only the rollback can keep it quiet.
                                 c.execute("INSERT INTO b (a_id) VALUES (NULL)");
                             }
                             outer.commit();
                         },
                         {QStringLiteral("a")}},
        NotificationCase{"SavepointOutsideTransactionRollsBackQuietly",
                         [](Connection& c) {
                             Savepoint sp(c);
                             c.execute("INSERT INTO a (v) VALUES ('x')");
                         },
                         {}},
        NotificationCase{"ReleasedSavepointsPublishAtTheOuterCommit",
                         [](Connection& c) {
                             Transaction tx(c);
                             Savepoint sp(c);
                             c.execute("INSERT INTO b (a_id) VALUES (NULL)");
                             // Releasing hands the write over to the enclosing transaction. It is
                             // announced with `tx.commit()`, not here.
                             sp.release();
                             tx.commit();
                         },
                         {QStringLiteral("b")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteLayerTest, RolledBackRowsAreGone)
{
    {
        Transaction tx(*db_);
        db_->execute("INSERT INTO a (v) VALUES ('gone')");
    }
    {
        Transaction tx(*db_);
        db_->execute("INSERT INTO a (v) VALUES ('kept')");
        {
            // Left without a release, the savepoint takes back "undone" alone. The earlier "kept"
            // belongs to the transaction around it and is committed.
            Savepoint sp(*db_);
            db_->execute("INSERT INTO a (v) VALUES ('undone')");
        }
        tx.commit();
    }
    const auto rows = db_->query("SELECT v FROM a");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(QStringLiteral("v")).text(), QStringLiteral("kept"));
    EXPECT_FALSE(db_->inTransaction());
}

TEST_F(SqliteLayerTest, SubscriptionEndsWhenReset)
{
    subscription_.reset();
    // With the subscription still in place this write would have added "a".
    db_->execute("INSERT INTO a (v) VALUES ('x')");
    EXPECT_TRUE(published_.isEmpty());
}

TEST_F(SqliteLayerTest, DataVersionMovesWhenAnotherConnectionCommits)
{
    Connection other(db_->path());
    const qint64 before = db_->dataVersion();
    other.execute("INSERT INTO a (v) VALUES ('from elsewhere')");
    // Both values come from the same connection. The check asks that the number differs, not that
    // it grows.
    EXPECT_NE(db_->dataVersion(), before);
}

}  // namespace

namespace {

// Microseconds are kept; what the business tables store (whole seconds toward
// zero) and show (milliseconds) is as it was for values without them.
TEST(SqliteDateTime, KeepsMicrosecondsAndRoundsEachFormAsItSays)
{
    // The two roundings part ways below zero: -1 microsecond is -1 ms rounded down but 0 s toward
    // zero, and -1'500'000 is -1500 ms but -1 s, not -2.
    struct Case {
        qint64 micros;
        qint64 msecs;  // rounded down
        qint64 secs;   // toward zero
        const char* text;
    };
    const Case cases[] = {
        {1'500'000, 1500, 1, "1970-01-01 00:00:01.500Z"},
        {1'500'250, 1500, 1, "1970-01-01 00:00:01.500250Z"},
        {-1, -1, 0, "1969-12-31 23:59:59.999999Z"},
        {-1'500'000, -1500, -1, "1969-12-31 23:59:58.500Z"},
        {-1'000, -1, 0, "1969-12-31 23:59:59.999Z"},
    };
    for (const Case& c : cases) {
        const DateTime value = DateTime::fromMicrosSinceEpoch(c.micros, true);
        EXPECT_EQ(value.toMSecsSinceEpoch(), c.msecs) << c.micros;
        EXPECT_EQ(value.toSecsSinceEpoch(), c.secs) << c.micros;
        // The text has three decimals when the microseconds are whole milliseconds and six
        // otherwise: 1'500'000 ends in ".500Z", 1'500'250 in ".500250Z".
        EXPECT_EQ(value.toString(), QString::fromLatin1(c.text)) << c.micros;
        EXPECT_EQ(value.toLocal().toUtc(), value) << c.micros;
    }
    EXPECT_EQ(DateTime::fromMSecsSinceEpoch(1500, true), DateTime::fromMicrosSinceEpoch(1'500'000, true));
    // Both values are 1500 ms, so equality and order must compare microseconds and not the rounded
    // milliseconds.
    EXPECT_NE(DateTime::fromMicrosSinceEpoch(1'500'001, true), DateTime::fromMicrosSinceEpoch(1'500'000, true));
    EXPECT_LT(DateTime::fromMicrosSinceEpoch(1'500'000, true), DateTime::fromMicrosSinceEpoch(1'500'001, true));
}

}  // namespace
