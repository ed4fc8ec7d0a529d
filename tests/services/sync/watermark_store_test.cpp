/*
 * Checks how a sync's pull and push watermarks are kept as text in the local sync_states table,
 * and how the cursor texts and remote values around them are parsed. The store tests each work on
 * a new database file, and a temporary trigger can make writes to that table fail on demand. A
 * replaced sleeper records the retry waits instead of sleeping and also uses up the planned
 * failures, so retries run at once and their number is exact. The cursor and value tests need no
 * database.
 */
#include "app/services/sync/watermark_store.h"

#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/sync_values.h"
#include "tests/services/remote/remote_test_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace orvo::test {
namespace {

using Kind = WatermarkStore::Kind;

// The literals end in Z, so the results are UTC and compare by instant whatever the machine's time
// zone.
QDateTime at(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs); }

class WatermarkStoreTest : public ::testing::Test {
protected:
    void SetUp() override { db_ = AppDatabase::open(dir_.filePath(QStringLiteral("w.db"))); }
    // The sleeper is static and its lambda captures this fixture, so it has to be cleared before
    // the fixture is destroyed or a later test would call into freed memory.
    void TearDown() override { WatermarkStore::setSleeperForTesting({}); }

    // The next `failures` writes of sync_states fail; each wait is recorded
    // and lets one failure pass.
    void failWrites(int failures)
    {
        // Temp objects belong to one connection, so only writes made through db_ are hit. The
        // DELETE clears what an earlier call left over, which lets one test call this several
        // times.
        db_->connection().exec("CREATE TEMP TABLE IF NOT EXISTS fail_budget (n INTEGER); DELETE FROM fail_budget;");
        db_->connection().execute("INSERT INTO fail_budget VALUES (?)", {failures});
        // RAISE(ABORT) undoes everything the failed statement did, so the trigger could not count
        // down its own budget; the sleeper does that between attempts.
        db_->connection().exec("CREATE TEMP TRIGGER IF NOT EXISTS fail_sync_states BEFORE INSERT ON main.sync_states "
                               "WHEN (SELECT n FROM temp.fail_budget) > 0 BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
        WatermarkStore::setSleeperForTesting([this](int ms) {
            waits_ << ms;
            db_->connection().exec("UPDATE temp.fail_budget SET n = n - 1");
        });
    }

    // Declared before db_, so the database is closed before its directory is removed.
    QTemporaryDir dir_;
    std::unique_ptr<AppDatabase> db_;
    QList<int> waits_;
};

TEST_F(WatermarkStoreTest, AWatermarkNeverMovesBackwards)
{
    LogCapture log;
    WatermarkStore store(*db_, QStringLiteral("contacts"));
    store.update(Kind::pull, at("2025-03-01T10:00:05Z"));
    store.update(Kind::pull, at("2025-03-01T10:00:03Z"));
    EXPECT_EQ(store.read()->lastPulledAt, QStringLiteral("2025-03-01T10:00:05.000Z"));
    EXPECT_EQ(store.read()->lastPushedAt, std::nullopt);
    const QString text = log.text();
    for (const char* line : {"=== PULL WATERMARK REGRESSION DETECTED ===",
                             "Attempted to set pull watermark to 2025-03-01T10:00:03.000Z",
                             "Current pull watermark is 2025-03-01T10:00:05.000Z",
                             "Preventing watermark regression - keeping current watermark"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line;
    // The push side keeps the pull text it read.
    store.update(Kind::push, at("2025-03-01T11:00:00Z"));
    EXPECT_EQ(store.read()->lastPulledAt, QStringLiteral("2025-03-01T10:00:05.000Z"));
}

TEST_F(WatermarkStoreTest, UnreadableTextsReadAsNone)
{
    LogCapture log;
    WatermarkStore store(*db_, QStringLiteral("jobs"));
    auto row = db::SyncStatesCompanion::insert(QStringLiteral("jobs"));
    // Written through the table's own access object, since the store's update takes a date and
    // could not produce such a text.
    row.lastPulledAt = std::optional<QString>(QStringLiteral("yesterday"));
    row.lastPushedAt = std::optional<QString>(QStringLiteral("2025-01-01T00:00:00Z"));
    db_->syncStates().insertOrReplace(row);
    EXPECT_EQ(store.last(Kind::pull), std::nullopt);
    EXPECT_TRUE(log.text().contains(QStringLiteral("Error parsing pull watermark: ")));
    // An ISO watermark of an older file is no cursor: everything is pulled once more.
    EXPECT_EQ(store.pullCursor(), std::nullopt);
    // An unreadable old text counts as no watermark, so there is nothing to compare with and the
    // new date is not refused as a regression.
    store.update(Kind::pull, at("2025-03-01T10:00:00Z"));  // overwrites the bad text
    EXPECT_TRUE(log.text().contains(QStringLiteral("Error parsing old pull watermark: ")));
    EXPECT_EQ(store.read()->lastPulledAt, QStringLiteral("2025-03-01T10:00:00.000Z"));
}

TEST_F(WatermarkStoreTest, WriteRetriesWithEachRulesWaits)
{
    {
        LogCapture log;
        // Two failures against three attempts: attempt 1 fails and waits 100 ms, attempt 2 fails
        // and waits 200 ms, attempt 3 succeeds.
        failWrites(2);
        WatermarkStore(*db_, QStringLiteral("contacts")).writeWithRetry(Kind::push, std::nullopt, QStringLiteral("p"));
        EXPECT_EQ(waits_, (QList<int>{100, 200}));
        const QString text = log.text();
        for (const char* line : {"contacts push watermark update failed on attempt 1/3", "contacts push watermark update attempt 3/3",
                                 "contacts push watermark update failed on attempt 2/3",
                                 "contacts push watermark update successful on attempt 3"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line;
        EXPECT_EQ(db_->syncStates().findByKey(QStringLiteral("contacts"))->lastPushedAt, QStringLiteral("p"));
    }
    {
        LogCapture log;
        waits_.clear();
        // More failures than attempts, so the write gives up. The consistency warning must then
        // appear once for the whole write, not once per attempt.
        failWrites(5);
        WatermarkStore store(*db_, QStringLiteral("contacts"));
        store.writeWithRetry(Kind::pull, QStringLiteral("x"), QStringLiteral("p"));  // never throws
        EXPECT_TRUE(log.text().contains(QStringLiteral("=== PULL WATERMARK UPDATE FAILED ===")));
        EXPECT_EQ(log.text().count(QStringLiteral("=== DATA CONSISTENCY WARNING ===")), 1);
        waits_.clear();
        // Also replaces the budget left by the write that gave up. This retry rule waits longer,
        // 1000 and then 2000 ms, but still succeeds on its third attempt.
        failWrites(2);
        store.writeWithFrameRetry(Kind::pull, QStringLiteral("f"), std::nullopt, QStringLiteral("tasks"));
        EXPECT_EQ(waits_, (QList<int>{1000, 2000}));
        EXPECT_TRUE(log.text().contains(QStringLiteral("pull watermark updated successfully to: f for tasks")));
        // With three failures the third attempt fails too, and unlike writeWithRetry this one
        // passes the error on to its caller.
        failWrites(3);
        EXPECT_ANY_THROW(store.writeWithFrameRetry(Kind::push, std::nullopt, QStringLiteral("g")));
    }
}

TEST(PullCursorTest, TextsAndOrder)
{
    struct Case {
        std::optional<QString> text;
        std::optional<PullCursor> cursor;
    };
    // A cursor is a non-negative number with an optional row id. Any other text gives none, and
    // those that parse must turn back into the same text.
    const Case cases[] = {
        {QStringLiteral("cursor:42"), PullCursor{42, std::nullopt}},
        {QStringLiteral("cursor:42:abc"), PullCursor{42, QStringLiteral("abc")}},
        {QStringLiteral("2025-03-01T10:00:00.000Z"), std::nullopt},
        {QStringLiteral("cursor:x"), std::nullopt},
        {QStringLiteral("cursor:-1"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PullCursor::parse(c.text), c.cursor) << c.text.value_or(QStringLiteral("null")).toStdString();
        if (c.cursor) { EXPECT_EQ(c.cursor->toText(), *c.text); }
    }
    // The number decides first and the id only breaks ties; a cursor without an id comes before
    // every id of the same number.
    EXPECT_LT((PullCursor{5, std::nullopt}), (PullCursor{5, QStringLiteral("a")}));
    EXPECT_LT((PullCursor{5, QStringLiteral("z")}), (PullCursor{6, std::nullopt}));
    // A row at or above the snapshot's xmin never lets the cursor pass xmin.
    EXPECT_EQ(PullCursor::after(9, QStringLiteral("a"), 10), (PullCursor{9, QStringLiteral("a")}));
    // Without the id the cursor sorts before all rows numbered 10, so they are still ahead of it
    // on the next pull. Transactions from xmin upwards may not have finished yet, and going past
    // them could skip their rows.
    EXPECT_EQ(PullCursor::after(10, QStringLiteral("a"), 10), (PullCursor{10, std::nullopt}));
}

TEST(SyncValuesTest, RemoteDatesAndNumbers)
{
    using namespace sync_values;
    // A bare integer is not taken for an epoch time.
    EXPECT_EQ(parseRemoteDate(QVariant::fromValue(qint64(5))), std::nullopt);
    EXPECT_EQ(parseRemoteDate(QStringLiteral("2024-05-01T10:00:00Z"))->toMSecsSinceEpoch(),
              at("2024-05-01T10:00:00Z").toMSecsSinceEpoch());
    // PostgreSQL's own text form: a space for the T, an offset of hours only and microseconds.
    // 10:00 at +02 is 08:00 UTC, and .123456 is cut to .123.
    EXPECT_EQ(parseRemoteDate(QStringLiteral("2024-05-01 10:00:00.123456+02"))->toMSecsSinceEpoch(),
              at("2024-05-01T08:00:00.123Z").toMSecsSinceEpoch());
    const QDateTime a = at("2024-05-01T10:00:00Z");
    EXPECT_EQ(maxDate(std::nullopt, a), a);
    EXPECT_EQ(maxDate(a, std::nullopt), a);
    EXPECT_EQ(maxDate(std::nullopt, std::nullopt), std::nullopt);
    // The unit is told by size: up to 100,000,000,000 the integer is seconds, above it
    // milliseconds. So 1,700,000,000 and 1,700,000,000,000 are the same instant.
    EXPECT_EQ(fromLocalInteger(100'000'000'000LL).toSecsSinceEpoch(), 100'000'000'000LL);
    EXPECT_EQ(fromLocalInteger(100'000'000'001LL).toMSecsSinceEpoch(), 100'000'000'001LL);
    EXPECT_EQ(fromLocalInteger(1'700'000'000LL), fromLocalInteger(1'700'000'000'000LL));
    // parseNumeric falls back to zero where parseNumericValue returns none, so only the latter
    // lets a caller tell a bad value from a real 0.
    EXPECT_EQ(parseNumeric(QStringLiteral("abc")), 0.0);
    // What a server NUMERIC can hold and no local number can.
    for (const QVariant& odd : {QVariant(QStringLiteral("NaN")), QVariant(QStringLiteral("Infinity")),
                                QVariant(QStringLiteral("-Infinity")), QVariant(std::numeric_limits<double>::quiet_NaN())}) {
        EXPECT_EQ(parseNumeric(odd), 0.0) << odd.toString().toStdString();
        EXPECT_EQ(parseNumericValue(odd), std::nullopt) << odd.toString().toStdString();
    }
    EXPECT_EQ(parseNumericValue(QStringLiteral("abc")), std::nullopt);
    // Whole numbers stay integers instead of becoming doubles.
    EXPECT_EQ(parseNumericValue(QStringLiteral("12"))->typeId(), QMetaType::LongLong);
    // QVariant would convert a bool to 1, so it has to be turned away explicitly.
    EXPECT_EQ(parseNumericValue(true), std::nullopt);
    EXPECT_EQ(watermarkText(at("2025-03-01T08:15:02.12Z")), QStringLiteral("2025-03-01T08:15:02.120Z"));
}

}  // namespace
}  // namespace orvo::test
