// The cuts of an outgoing text and its reply preview, and the retry of a
// local write that SQLite answered busy or locked.
#include "base/sqlite/sql_error.h"
#include "chat/services/db_lock_retry.h"
#include "chat/services/future_failure.h"
#include "chat/services/outgoing_text.h"

#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace orvo::test {
namespace {

using chat::OutgoingText;

// One character above U+FFFF is a surrogate pair, two UTF-16 units in a QString, so it takes 2 off
// a length limit and a cut can fall between its halves.
const QString kSmile = QStringLiteral("\U0001F600");

TEST(OutgoingTextTest, TextAndPreviewCutsNeverSplitACharacter)
{
    // With the pair appended the text has 8,193 units. A plain cut at 8,192 would keep the first
    // half of the pair, so the expected result is 8,191 units, one under the limit.
    const QString letters8191(8191, QLatin1Char('a'));
    struct Case {
        const char* name;
        QString text;
        QString cropped;
    } cases[] = {
        {"8,192 stays", QString(8192, QLatin1Char('a')), QString(8192, QLatin1Char('a'))},
        {"8,193 cut to 8,192", QString(8193, QLatin1Char('a')), QString(8192, QLatin1Char('a'))},
        {"a pair across the limit is left out whole", letters8191 + kSmile, letters8191},
        {"a pair ending at the limit stays", QString(8190, QLatin1Char('a')) + kSmile + QLatin1Char('b'),
         QString(8190, QLatin1Char('a')) + kSmile},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(OutgoingText::cropText(c.text), c.cropped) << c.name;

    // A cut preview is 97 units plus three dots, 100 in all. In the pair case the text has 108
    // units and the pair takes indexes 96 and 97, so the cut steps back to 96 and the result is
    // 99.
    struct Preview {
        const char* name;
        QString preview;
        QString cut;
    } previews[] = {
        {"100 stays whole", QString(100, QLatin1Char('p')), QString(100, QLatin1Char('p'))},
        {"101 becomes 97 and dots", QString(101, QLatin1Char('p')), QString(97, QLatin1Char('p')) + QStringLiteral("...")},
        {"a pair at 97 is not split", QString(96, QLatin1Char('p')) + kSmile + QString(10, QLatin1Char('q')),
         QString(96, QLatin1Char('p')) + QStringLiteral("...")},
        {"empty", QString(), QString()},
    };
    for (const Preview& p : previews) EXPECT_EQ(OutgoingText::cutReplyPreview(p.preview), p.cut) << p.name;
}

TEST(OutgoingTextTest, LockedIsToldBySqliteCodesNotText)
{
    EXPECT_TRUE(OutgoingText::isDatabaseLocked(sql::SqlError(SQLITE_BUSY, SQLITE_BUSY_SNAPSHOT, QStringLiteral("x"))));
    EXPECT_TRUE(OutgoingText::isDatabaseLocked(sql::SqlError(SQLITE_LOCKED, SQLITE_LOCKED, QStringLiteral("x"))));
    // The message says locked but the code is an I/O error, so a check that matched on text would
    // fail here.
    EXPECT_FALSE(OutgoingText::isDatabaseLocked(sql::SqlError(SQLITE_IOERR, SQLITE_IOERR, QStringLiteral("database is locked"))));
    EXPECT_FALSE(OutgoingText::isDatabaseLocked(std::runtime_error("SQLITE_BUSY database is locked")));
}

// An action failing `locks` times with SQLite's busy code, then answering 7.
struct LockedAction {
    int locks = 0;
    int calls = 0;
    bool otherError = false;
    QFuture<int> operator()()
    {
        ++calls;
        if (otherError) return QtFuture::makeExceptionalFuture<int>(std::make_exception_ptr(std::runtime_error("disk full")));
        // `calls` is already raised, so `locks` = 2 fails calls 1 and 2 and lets the third answer
        // 7.
        if (calls <= locks)
            return QtFuture::makeExceptionalFuture<int>(
                std::make_exception_ptr(sql::SqlError(SQLITE_BUSY, SQLITE_BUSY, QStringLiteral("database is locked"))));
        return QtFuture::makeReadyFuture(7);
    }
};

TEST(OutgoingTextTest, LockRetryWaitsHalfASecondThenOneAndGivesUpAtTheThird)
{
    struct Case {
        const char* name;
        int locks;
        bool otherError;
        bool succeeds;
        int calls;
        // The pauses asked for between attempts, one fewer than the calls: three calls leave two
        // waits, and the last failure asks for none.
        QList<int> waits;
    } cases[] = {
        {"free at once", 0, false, true, 1, {}},
        {"locked twice", 2, false, true, 3, {500, 1000}},
        {"locked three times", 3, false, false, 3, {500, 1000}},
        {"another error is not retried", 0, true, false, 1, {}},
    };
    for (const Case& c : cases) {
        // Shared, because the lambda handed to the retry is copied: the copies raise one counter,
        // which is still readable here afterwards.
        auto action = std::make_shared<LockedAction>(LockedAction{c.locks, 0, c.otherError});
        QList<int> waits;
        // Declared after `waits` so that it is destroyed first: a timer still pending on it is
        // dropped before the list it could write to is gone.
        QObject context;
        QFuture<int> done = chat::DbLockRetry::run<int>(
            &context, [action] { return (*action)(); },
            [&waits](int ms, QObject* ctx, std::function<void()> then) {
                // Records the pause asked for, then goes on at the next turn of the event loop, so
                // the case does not last the real 1.5 seconds.
                waits << ms;
                QTimer::singleShot(0, ctx, std::move(then));
            });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 5000)) << c.name;
        bool threw = false;
        try {
            // `result()` rethrows the exception the future holds, so the type caught tells a lock
            // that outlasted the retries from the other error.
            EXPECT_EQ(done.result(), 7) << c.name;
        } catch (const sql::SqlError& error) {
            threw = true;
            EXPECT_TRUE(error.isBusy()) << c.name;
        } catch (const std::runtime_error&) {
            threw = true;
        }
        EXPECT_EQ(!threw, c.succeeds) << c.name;
        EXPECT_EQ(action->calls, c.calls) << c.name;
        EXPECT_EQ(waits, c.waits) << c.name;
    }
}

// A database task dropped unfinished (its promise gone) ends the retry without
// a result, and reading it says "cancelled" instead of reading nothing.
TEST(OutgoingTextTest, ACancelledActionEndsWithoutAResult)
{
    QObject context;
    QFuture<int> done = chat::DbLockRetry::run<int>(&context, [] {
        QPromise<int> dropped;
        dropped.start();
        // The returned future is made before `dropped` is destroyed. The destructor then cancels
        // and finishes it, leaving neither a value nor an exception to pass on.
        return dropped.future();  // cancelled as the promise goes
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 5000));
    QString error;
    EXPECT_EQ(chat::futureResult(done, error), std::nullopt);
    EXPECT_EQ(error, QStringLiteral("cancelled"));
}

}  // namespace
}  // namespace orvo::test
