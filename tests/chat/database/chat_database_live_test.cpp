// Live queries of the chat database: a watcher sees announced writes, the
// sticker cascades re-run the watchers of all three tables, and a second
// instance's writes reach the first one's watchers through notifyTablesChanged.
#include "chat/database/chat_database.h"

#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace orvo;
using namespace orvo::chat;

namespace {

// The latest result a watcher delivered, and how many it delivered.
struct Seen {
    // No count can be -1, so this tells "nothing delivered yet" apart from an empty table.
    qint64 value = -1;
    int deliveries = 0;
};

// Watches the row count of one table. The query keeps its own copy of the SQL because it runs
// again after this function has returned. The result callback refers to seen, so callers declare
// that before the ChatWatch, which is then destroyed first. The table name goes into the SQL as
// text and must be a plain literal.
ChatWatch watchCount(ChatDatabase& db, const char* table, QObject* context, Seen& seen)
{
    const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
    return db.watch(
        {QString::fromLatin1(table)},
        [sql](ChatDatabaseBase& base) { return base.connection().queryValue(sql)->integer(); }, context,
        [&seen](qint64 n) {
            seen.value = n;
            ++seen.deliveries;
        });
}

// Waits for the statement to finish, so calls in a row take effect in order. Watchers may get
// their new result later, which is why tests wait for it separately.
void exec(ChatDatabase& db, std::string sql)
{
    db.run([sql](ChatDatabaseBase& base) { base.connection().exec(sql); }).waitForFinished();
}

// Returns once the insert has run; the id is bound as a parameter, and the other columns hold just
// enough for an empty direct chat.
void insertChat(ChatDatabase& db, const QString& id)
{
    db.run([id](ChatDatabaseBase& base) {
          base.connection().execute("INSERT INTO chats (id, type, participant_ids, notification_settings, admin_ids, "
                                    "permissions) VALUES (?, 'direct', '[]', '{}', '[]', '{}')",
                                    {id});
      }).waitForFinished();
}

// Lets every task queued on the worker, and every rerun they queue, finish
// and deliver.
void drain(ChatDatabase& db)
{
    // One round waits for the tasks queued so far, and the next ones for reruns that those tasks
    // queued behind it.
    for (int round = 0; round < 3; ++round) db.run([](ChatDatabaseBase&) {}).waitForFinished();
    // Results arrive through the event loop of this thread, so they reach the callbacks only when
    // it runs.
    QCoreApplication::processEvents();
}

class ChatDatabaseLiveTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    QObject context_;
    // Built from dir_, so it must stay declared after it.
    QString path_ = dir_.filePath(QStringLiteral("orvo_chat.db"));
};

TEST_F(ChatDatabaseLiveTest, AChatListFollowsWritesAndEmptiesOnClear)
{
    ChatDatabase db(path_);
    Seen chats;
    const ChatWatch watch = watchCount(db, "chats", &context_, chats);
    // Waits for the first result before writing, so the later 1 is known to come from a rerun and
    // not from a late first query.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chats.value == 0; }));
    insertChat(db, QStringLiteral("c1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return chats.value == 1; }));
    db.clearAllData().waitForFinished();
    EXPECT_TRUE(QTest::qWaitFor([&] { return chats.value == 0; }));
}

TEST_F(ChatDatabaseLiveTest, DeletingAPackReRunsTheWatchersOfItsStickersAndRecentUses)
{
    ChatDatabase db(path_);
    // The rows go in from parent to child: the sticker refers to the pack and the recent use to
    // the sticker.
    exec(db, "INSERT INTO sticker_packs (id, name, source) VALUES ('p', 'P', 'local')");
    exec(db, "INSERT INTO stickers (id, pack_id, file_path, file_size) VALUES ('s', 'p', '/s.webp', 1)");
    exec(db, "INSERT INTO recent_stickers (sticker_id) VALUES ('s')");
    Seen packs, stickers, recent;
    const ChatWatch w1 = watchCount(db, "sticker_packs", &context_, packs);
    const ChatWatch w2 = watchCount(db, "stickers", &context_, stickers);
    const ChatWatch w3 = watchCount(db, "recent_stickers", &context_, recent);
    EXPECT_TRUE(QTest::qWaitFor([&] { return packs.value == 1 && stickers.value == 1 && recent.value == 1; }));

    // The statement names only the pack table; the other two rows vanish through the cascade. Each
    // watcher listens to a single table, so the cascaded tables have to be announced as well.
    exec(db, "DELETE FROM sticker_packs WHERE id = 'p'");
    EXPECT_TRUE(QTest::qWaitFor([&] { return packs.value == 0 && stickers.value == 0 && recent.value == 0; }));
}

TEST_F(ChatDatabaseLiveTest, AStoppedWatchDeliversNoMore)
{
    ChatDatabase db(path_);
    Seen chats;
    ChatWatch watch = watchCount(db, "chats", &context_, chats);
    // The first delivery must be in before the stop, or the count compared at the end could not be
    // 1.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chats.deliveries == 1; }));
    watch.stop();
    insertChat(db, QStringLiteral("c1"));
    // A probe watch queued behind the write has delivered, so the stopped one would have too.
    Seen probe;
    const ChatWatch probeWatch = watchCount(db, "chats", &context_, probe);
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.value == 1; }));
    QCoreApplication::processEvents();
    // Compares deliveries and not the value, so a rerun that brought the same number would be
    // noticed too.
    EXPECT_EQ(chats.deliveries, 1);
}

TEST_F(ChatDatabaseLiveTest, TwoInstancesWriteAtOnceAndTheOtherWritesShowAfterNotify)
{
    ChatDatabase main(path_);
    Seen chats;
    const ChatWatch watch = watchCount(main, "chats", &context_, chats);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chats.value == 0; }));

    // The transfer worker's instance: its own thread and connection.
    std::atomic<int> failures = 0;
    ChatDatabase second(path_);
    const auto writeMany = [&failures](ChatDatabase& db, const QString& prefix) {
        return db.run([&failures, prefix](ChatDatabaseBase& base) {
            for (int i = 0; i < 500; ++i) {
                // Caught per row, so one failed insert is counted and the loop continues.
                try {
                    // Each row has its own transaction, so the two connections compete for the
                    // write lock again and again instead of once.
                    sql::Transaction tx(base.connection());
                    base.connection().execute(
                        "INSERT INTO chats (id, type, participant_ids, notification_settings, admin_ids, permissions) "
                        "VALUES (?, 'direct', '[]', '{}', '[]', '{}')",
                        {prefix + QString::number(i)});
                    tx.commit();
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    };
    // Both tasks start before either is waited for, so that their writes can overlap. The prefixes
    // keep the ids apart: a0 to a499 and b0 to b499.
    auto a = writeMany(main, QStringLiteral("a"));
    auto b = writeMany(second, QStringLiteral("b"));
    a.waitForFinished();
    b.waitForFinished();
    EXPECT_EQ(failures.load(), 0);
    // The main instance announces its own writes only; this call makes its watchers count the
    // other 500 rows as well.
    main.notifyTablesChanged();
    EXPECT_TRUE(QTest::qWaitFor([&] { return chats.value == 1000; }));
    // No rerun may still be pending when the next row is written, since it would count that row
    // and spoil the check for 1000.
    drain(main);

    // A write through the other instance alone is not announced here...
    insertChat(second, QStringLiteral("late"));
    // Gives an unwanted rerun time to deliver, so the unchanged count below means that none took
    // place.
    drain(main);
    EXPECT_EQ(chats.value, 1000);
    // ...until the main instance is told.
    main.notifyTablesChanged();
    EXPECT_TRUE(QTest::qWaitFor([&] { return chats.value == 1001; }));
}

}  // namespace
