// Acknowledgement batches on a real chat database file with a recorded
// backend and a hand-driven clock: the batch size and timer, the back-off of
// a failed batch, the payloads and group ids, and the repeats and own
// messages the acknowledgement service drops.
#include "chat/services/ack_batching_service.h"
#include "chat/services/delivery_acknowledgment_service.h"
#include "tests/chat/services/status_test_fixture.h"

#include <QTimeZone>

namespace orvo::test {
namespace {

using chat::AckBatchingService;
using chat::DeliveryAcknowledgmentService;

// Checks how acknowledgements are collected, sent and retried, with two fixtures on one base: the
// first holds the batching service alone, the second the service that decides whether a message is
// acknowledged at all. Both hand their batches to backend_, which records them and answers from
// its list of failures, so the tests read counts, ids and payloads there. Timers run on clock_,
// which the tests advance by hand, while answers and continuations need the event loop. A check
// that nothing was sent therefore first gives the loop a turn.
const QDateTime kAckTime(QDate(2026, 2, 1), QTime(8, 0), QTimeZone::utc());

class AckBatchingTest : public StatusDatabaseFixture {
protected:
    void SetUp() override
    {
        StatusDatabaseFixture::SetUp();
        batching_ = std::make_unique<AckBatchingService>(*db_, backend_.sender(), clock_);
    }
    // Lets answers and continuations run without moving the fake clock.
    static void settle() { QTest::qWait(0); }
    std::unique_ptr<AckBatchingService> batching_;
};

TEST_F(AckBatchingTest, TheHundredthPendingFlushesAtOnceAndFewerWaitForTheTimer)
{
    QFuture<bool> last;
    for (int n = 1; n <= 100; ++n) {
        last = batching_->queueDeliveryAck(kDirectChat, messageId(n), kAckTime);
        // With 99 queued the loop gets a turn while the clock stands still, so a batch sent too
        // early would already be recorded here.
        if (n == 99) {
            settle();
            EXPECT_TRUE(backend_.batches.empty());
        }
    }
    // The clock has not moved since the first acknowledgement, so the count of 100 alone set off
    // this flush.
    EXPECT_TRUE(await(last));
    ASSERT_EQ(backend_.batches.size(), 1u);
    EXPECT_EQ(backend_.batches[0].payloads.size(), 100);
    EXPECT_EQ(backend_.batches[0].ids().first(), messageId(1));

    (void)batching_->queueReadAck(kDirectChat, messageId(1), kAckTime);
    (void)batching_->queueReadAck(kDirectChat, messageId(2), kAckTime);
    // Both reads were queued at the same clock time, so the 50 ms timer is tested on its edge:
    // nothing at 49 ms, one batch at 50 ms.
    clock_.advance(49);
    settle();
    EXPECT_EQ(backend_.batches.size(), 1u);
    clock_.advance(1);
    ASSERT_TRUE(backend_.waitForBatches(2));
    EXPECT_EQ(backend_.batches[1].ids(), (QStringList{messageId(1), messageId(2)}));
    EXPECT_EQ(backend_.batches[1].payloads[0].toObject().value(QStringLiteral("status")), QStringLiteral("read"));
}

TEST_F(AckBatchingTest, AFailedBatchIsResentWholeWithGrowingWaitsThenDropped)
{
    // Each batch uses up one entry: the first flush takes one and the five resends five, which
    // leaves the seventh for message 3 at the end.
    backend_.failures = {1, 1, 1, 1, 1, 1, 1};
    (void)batching_->queueDeliveryAck(kDirectChat, messageId(1), kAckTime);
    (void)batching_->queueDeliveryAck(kGroupChat, messageId(2), kAckTime);
    EXPECT_FALSE(await(batching_->flushDelivery()));
    const QStringList whole{messageId(1), messageId(2)};
    for (qint64 wait : {100, 200, 400, 800, 1600}) {
        SCOPED_TRACE(wait);
        const size_t sent = backend_.batches.size();
        // The resend is scheduled only after the failed answer has been handled, so the clock must
        // not move before the new due time shows up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock_.nextDue() == clock_.nowMs() + wait; }, 5000));
        clock_.advance(wait - 1);
        settle();
        EXPECT_EQ(backend_.batches.size(), sent);
        clock_.advance(1);
        ASSERT_TRUE(backend_.waitForBatches(sent + 1));
        // The direct and the group message stay together and in queue order at each resend.
        EXPECT_EQ(backend_.batches.back().ids(), whole);
    }
    // The sixth failure drops the batch.
    EXPECT_TRUE(QTest::qWaitFor([&] { return batching_->pendingDeliveryCount() == 0 && backend_.failures.size() == 1; }, 5000));
    settle();
    // No timer is left, so the dropped batch cannot come back later.
    EXPECT_FALSE(clock_.nextDue().has_value());

    // And the next failure starts again at 100 ms.
    (void)batching_->queueDeliveryAck(kDirectChat, messageId(3), kAckTime);
    EXPECT_FALSE(await(batching_->flushDelivery()));
    // A wait of 100 ms here, not a further doubling to 3200, shows that dropping the batch reset
    // the back-off.
    EXPECT_EQ(clock_.nextDue(), clock_.nowMs() + 100);
}

TEST_F(AckBatchingTest, PayloadsCarryTheirTimesAndGroupMessagesAreNamed)
{
    // Almost a day before kAckTime, so the payload shows which of the two times went into which
    // field.
    const QDateTime delivered(QDate(2026, 1, 31), QTime(7, 0), QTimeZone::utc());
    addMessage(1, kGroupChat, kPeer, QStringLiteral("delivered"), delivered);
    addMessage(2, kDirectChat, kPeer, QStringLiteral("delivered"));
    (void)batching_->queueReadAck(kGroupChat, messageId(1), kAckTime);
    (void)batching_->queueReadAck(kDirectChat, messageId(2), kAckTime);
    (void)batching_->queueReadAck(QStringLiteral("not-stored"), messageId(3), kAckTime);
    EXPECT_TRUE(await(batching_->flushRead()));
    ASSERT_EQ(backend_.batches.size(), 1u);
    const RecordedBatch& batch = backend_.batches[0];
    // Only message 1 belongs to a group chat; the direct message and the one in an unknown chat
    // are not named.
    EXPECT_EQ(batch.groupIds, (QSet<QString>{messageId(1)}));
    // For a read, read_at is the time given to the queue, while delivered_at comes from the stored
    // row.
    EXPECT_EQ(batch.payloads[0].toObject(),
              (QJsonObject{{QStringLiteral("message_id"), messageId(1)},
                           {QStringLiteral("status"), QStringLiteral("read")},
                           {QStringLiteral("read_at"), QStringLiteral("2026-02-01T08:00:00.000Z")},
                           {QStringLiteral("delivered_at"), QStringLiteral("2026-01-31T07:00:00.000Z")}}));
    // The key is left out altogether when no delivery time is known; a null value would still
    // count as contained.
    EXPECT_FALSE(batch.payloads[1].toObject().contains(QStringLiteral("delivered_at")));
    EXPECT_FALSE(batch.payloads[2].toObject().contains(QStringLiteral("delivered_at")));

    (void)batching_->queueDeliveryAck(kDirectChat, messageId(2), kAckTime);
    EXPECT_TRUE(await(batching_->flushDelivery()));
    // For a delivery, delivered_at is the time given to the queue.
    EXPECT_EQ(backend_.batches[1].payloads[0].toObject().value(QStringLiteral("delivered_at")),
              QStringLiteral("2026-02-01T08:00:00.000Z"));
    EXPECT_TRUE(await(batching_->flushDelivery()));  // nothing pending
    EXPECT_EQ(backend_.batches.size(), 2u);
}

class DeliveryAcknowledgmentTest : public StatusDatabaseFixture {
protected:
    void SetUp() override
    {
        StatusDatabaseFixture::SetUp();
        // Tests change user_ after this point and expect the service to follow.
        acks_ = std::make_unique<DeliveryAcknowledgmentService>(*db_, user_, backend_.sender(), clock_);
    }
    bool deliver(int n, const QString& sender = kPeer)
    {
        return await(acks_->acknowledgeDelivery(kDirectChat, messageId(n), sender));
    }
    bool read(int n) { return await(acks_->acknowledgeRead(kDirectChat, messageId(n), kPeer)); }
    // Both ends are included: elements(5, 6) gives two entries.
    static QJsonArray elements(int from, int to)
    {
        QJsonArray list;
        for (int n = from; n <= to; ++n) {
            list.append(QJsonObject{{QStringLiteral("message_id"), messageId(n)}, {QStringLiteral("sender_id"), kPeer}});
        }
        return list;
    }
    std::unique_ptr<DeliveryAcknowledgmentService> acks_;
};

TEST_F(DeliveryAcknowledgmentTest, RepeatsAndOwnMessagesSendNothing)
{
    // An own message needs no acknowledgement, which counts as success.
    EXPECT_TRUE(deliver(1, kMe));
    EXPECT_TRUE(backend_.batches.empty());

    EXPECT_TRUE(deliver(2));
    EXPECT_TRUE(deliver(2));
    EXPECT_EQ(backend_.batches.size(), 1u);

    backend_.failures = {1};
    EXPECT_FALSE(deliver(3));
    EXPECT_TRUE(deliver(3));  // the failed one is sent again, with the back-off copy in the same batch
    // One batch for message 2 and two for message 3, the failed one and its repeat.
    EXPECT_EQ(backend_.batches.size(), 3u);
    EXPECT_EQ(backend_.batches.back().ids(), QStringList{messageId(3)});

    // A single read goes again when asked again; one a batch read took does not.
    EXPECT_TRUE(read(4));
    EXPECT_TRUE(read(4));
    // Each of the two single reads added a batch: 3 + 2 = 5.
    EXPECT_EQ(backend_.batches.size(), 5u);
    EXPECT_TRUE(await(acks_->acknowledgeBatchReadWithSenderIds(kDirectChat, elements(5, 6))));
    EXPECT_EQ(backend_.batches.size(), 6u);
    EXPECT_TRUE(read(5));
    EXPECT_EQ(backend_.batches.size(), 6u);
}

TEST_F(DeliveryAcknowledgmentTest, NoUserUninitialisedModuleAndBadElementsAnswerFalse)
{
    user_.set(std::nullopt);
    EXPECT_FALSE(deliver(1));
    EXPECT_FALSE(read(1));
    EXPECT_FALSE(await(acks_->acknowledgeBatchReadWithSenderIds(kDirectChat, elements(1, 2))));
    // The user is known again but the module counts as uninitialised, so this flag alone must give
    // false.
    user_.set(kMe, false);
    EXPECT_FALSE(deliver(1));
    EXPECT_FALSE(await(acks_->acknowledgeBatchReadWithSenderIds(kDirectChat, elements(1, 2))));
    // Restored in full, so only the missing sender_id can cause the refusal below.
    user_.set(kMe);
    QJsonArray missingSender = elements(1, 2);
    missingSender.append(QJsonObject{{QStringLiteral("message_id"), messageId(3)}});
    EXPECT_FALSE(await(acks_->acknowledgeBatchReadWithSenderIds(kDirectChat, missingSender)));
    // One bad element holds back the whole list, the two good ones included.
    EXPECT_TRUE(backend_.batches.empty());
}

TEST_F(DeliveryAcknowledgmentTest, ABatchReadIsTrueOnlyWhenEveryFullBatchWentThrough)
{
    // The first batch sent passes and the second fails; 250 elements make batches of 100, 100 and
    // 50.
    backend_.failures = {0, 1};
    EXPECT_FALSE(await(acks_->acknowledgeBatchReadWithSenderIds(kDirectChat, elements(1, 250))));
    // At least three, since a failed batch may be sent again.
    ASSERT_GE(backend_.batches.size(), 3u);
    QList<qsizetype> sizes;
    for (size_t i = 0; i < 3; ++i) sizes << backend_.batches[i].payloads.size();
    // Sorted because the order of the batches is not part of the check.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (QList<qsizetype>{50, 100, 100}));
    // After a partial failure the message stays unprocessed, so a later read of it is not taken
    // for a repeat.
    EXPECT_FALSE(acks_->isProcessed(QStringLiteral("read_") + messageId(1)));
}

TEST_F(DeliveryAcknowledgmentTest, TheProcessedSetIsHalvedPastTwoThousand)
{
    EXPECT_TRUE(await(acks_->acknowledgeBatchReadWithSenderIds(kDirectChat, elements(1, 2001))));
    EXPECT_EQ(acks_->processedCount(), 2001);
    // The halving comes with the next entry, before it is added: 2001 / 2 drops the oldest 1000,
    // 1001 stay, and message 5000 makes 1002.
    EXPECT_TRUE(deliver(5000));
    EXPECT_EQ(acks_->processedCount(), 1002);
    EXPECT_FALSE(acks_->isProcessed(QStringLiteral("read_") + messageId(1000)));
    EXPECT_TRUE(acks_->isProcessed(QStringLiteral("read_") + messageId(1001)));
    // Deliveries are kept under the bare id and reads under "read_" plus the id, so one never
    // hides the other.
    EXPECT_TRUE(acks_->isProcessed(messageId(5000)));
}

}  // namespace
}  // namespace orvo::test
