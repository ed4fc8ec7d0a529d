// The status retry queue on a real chat database file with a hand-driven
// clock: when entries run, the back-off of an entry whose message never
// arrives, the purge of old entries, entries left by an earlier run, the
// offline case, and that an entry stays until the backend took it.
#include "tests/chat/services/status_manager_fixture.h"

#include <QTimeZone>

namespace orvo::test {
namespace {

using chat::StatusUpdateSource;

const QDateTime kReadAt(QDate(2026, 2, 2), QTime(10, 0), QTimeZone::utc());

class StatusRetryQueueTest : public StatusManagerFixture {
protected:
    void queueRead(int n, const char* source = "read_acknowledgment_failed")
    {
        queue_->queueStatusUpdate(messageId(n), {{QStringLiteral("senderId"), kPeer}}, QString::fromLatin1(source),
                                  QStringLiteral("read"), kReadAt);
    }
    void waitRows(size_t n) { EXPECT_TRUE(QTest::qWaitFor([&] { return queueRows().size() == n; }, 10000)); }
};

TEST_F(StatusRetryQueueTest, AnEntryRunsFiveSecondsAfterTheLastQueued)
{
    addMessage(1, kDirectChat, kPeer, QStringLiteral("delivered"));
    addMessage(2, kDirectChat, kPeer, QStringLiteral("delivered"));
    queueRead(1);
    EXPECT_EQ(queue_->timerDueAt(), clock_.nowMs() + 5000);
    clock_.advance(4000);
    queueRead(2);
    EXPECT_EQ(queue_->timerDueAt(), clock_.nowMs() + 5000);
    waitRows(2);
    clock_.advance(4999);
    QTest::qWait(0);
    EXPECT_EQ(runs_, 0);
    advanceToRun(1);
    EXPECT_EQ(statusOf(1), QStringLiteral("read"));
    EXPECT_EQ(message(1)->readAt->toQDateTime(), kReadAt);
    EXPECT_TRUE(queueRows().empty());
    ASSERT_EQ(backend_.batches.size(), 2u);  // each acknowledged, then taken off the queue
    EXPECT_FALSE(queue_->timerDueAt().has_value());
}

TEST_F(StatusRetryQueueTest, AMessageNeverStoredRunsFiveTimesWithGrowingWaitsThenGoes)
{
    queueRead(1, "real_time_queue");
    waitRows(1);
    qint64 wait = 5000;
    for (int run = 1; run <= 5; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(queue_->timerDueAt(), clock_.nowMs() + wait);
        clock_.advance(wait - 1);
        QTest::qWait(0);
        EXPECT_EQ(runs_, run - 1);
        advanceToRun(1);
        if (run < 5) {
            const std::vector<QueueRow> rows = queueRows();
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].retryCount, run);
            wait = 5000LL << run;  // 10, 20, 40, 80 s
            EXPECT_EQ(rows[0].nextRetryAt, clock_.nowMs() + wait);
            wait += 100;  // the timer's slack
        }
    }
    EXPECT_TRUE(queueRows().empty());
    EXPECT_FALSE(queue_->timerDueAt().has_value());

    // Stored before a later run: that run applies it.
    queueRead(2, "real_time_queue");
    advanceToRun(5000);
    addMessage(2, kDirectChat, kMe, QStringLiteral("sent"));
    advanceToRun(10100);
    EXPECT_EQ(statusOf(2), QStringLiteral("read"));
    EXPECT_TRUE(queueRows().empty());
    EXPECT_TRUE(backend_.batches.empty());  // own message: nothing to acknowledge
}

TEST_F(StatusRetryQueueTest, ARunPurgesEntriesOlderThanADay)
{
    addMessage(1, kDirectChat, kPeer, QStringLiteral("delivered"));
    const qint64 old = clock_.nowMs() - 86'401'000;
    run([old](chat::ChatDatabaseBase& db) {
        db.connection().execute(
            "INSERT INTO status_retry_queue (id, message_id, target_status, target_timestamp, retry_count, next_retry_at, "
            "source, metadata, created_at, updated_at) VALUES (?, ?, 'read', ?, 1, ?, 'batch_read_failed', '{}', ?, ?)",
            {QStringLiteral("dddddddd-0000-4000-8000-000000000001"), messageId(7), old, old + 3'600'000'000LL, old, old});
    });
    queueRead(1);
    waitRows(2);
    advanceToRun(5000);
    EXPECT_TRUE(queueRows().empty());
}

TEST_F(StatusRetryQueueTest, EntriesLeftByAnEarlierRunGoAtStartAndWhenTheConnectionReturns)
{
    for (int n = 1; n <= 3; ++n) {
        addMessage(n, kDirectChat, kPeer, QStringLiteral("delivered"));
        queueRead(n);
    }
    waitRows(3);
    // The program ends before the run; the next one starts later.
    makeServices();
    clock_.advance(60'000);
    bool online = false;
    queue_->setConnectivity([&] { return online; });
    const int before = runs_;
    queue_->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs_ > before; }, 10000));
    EXPECT_EQ(queueRows().size(), 3u);
    EXPECT_FALSE(queue_->timerDueAt().has_value());

    online = true;
    queue_->connectionRestored();
    EXPECT_TRUE(QTest::qWaitFor([&] { return queueRows().empty(); }, 10000));
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(statusOf(n), QStringLiteral("read"));
}

TEST_F(StatusRetryQueueTest, AnEntryStaysUntilTheBackendTookItsAcknowledgement)
{
    addMessage(1, kDirectChat, kPeer, QStringLiteral("read"));
    queueRead(1, "batch_read_failed");
    backend_.failures = {1};
    advanceToRun(5000);
    std::vector<QueueRow> rows = queueRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].retryCount, 1);
    // The batching service's own retry went through meanwhile, or the next run sends it again.
    advanceToRun(10'100);
    EXPECT_TRUE(queueRows().empty());
    EXPECT_GE(backend_.batches.size(), 2u);
}

}  // namespace
}  // namespace orvo::test
