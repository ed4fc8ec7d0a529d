// The status gate on a real chat database file: what each source may store
// and tell the backend, changes of one message while another runs, forced
// changes, and marking a conversation read with its acknowledgement and the
// retries of a failed one.
#include "tests/chat/services/status_manager_fixture.h"

#include <QTimeZone>

namespace orvo::test {
namespace {

using chat::StatusUpdateSource;

// The two times differ so that a stored deliveredAt or readAt shows which update wrote it.
const QDateTime kT1(QDate(2026, 2, 1), QTime(9, 0), QTimeZone::utc());
const QDateTime kT2(QDate(2026, 2, 1), QTime(9, 5), QTimeZone::utc());

class MessageStatusManagerTest : public StatusManagerFixture {};

TEST_F(MessageStatusManagerTest, EachSourceStoresByTheRuleAndOnlyOwnDecisionsReachTheBackend)
{
    // One row of the table: the status a message starts with, the change asked for, and what must
    // be stored and sent afterwards. The answer of update is not a column because it is true in
    // every row, even where the change is rejected.
    struct Case {
        const char* name;
        const char* stored;
        // Picks the sender, kMe or kPeer. The rows that expect a batch all concern a message from
        // kPeer.
        bool own;
        const char* next;
        StatusUpdateSource source;
        bool force;
        const char* expected;
        // True if exactly one new batch, holding just this message's id, must reach the backend.
        // It is independent of expected: a "delivered" from sending leaves "read" in place and is
        // still sent.
        bool sent;
    };
    const Case cases[] = {
        {"late delivered over read", "read", true, "delivered", StatusUpdateSource::realTime, false, "read", false},
        {"read by an open chat", "delivered", false, "read", StatusUpdateSource::autoRead, false, "read", true},
        {"read while stored", "delivered", false, "read", StatusUpdateSource::sync, false, "read", false},
        {"forced step back", "read", true, "sent", StatusUpdateSource::reconciliation, true, "sent", false},
        {"sticky failure to decrypt", "decryption_failed", false, "read", StatusUpdateSource::realTime, false,
         "decryption_failed", false},
        {"rejected but still acknowledged", "read", false, "delivered", StatusUpdateSource::sending, false, "read", true},
        {"unknown text acts as sending", "queued", true, "sent", StatusUpdateSource::sending, false, "sent", false},
    };
    // Each case gets a message number of its own, so the status left by one row cannot affect the
    // next.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addMessage(++n, kDirectChat, c.own ? kMe : kPeer, QString::fromLatin1(c.stored));
        // Batches pile up over the whole loop, so each case is measured against the count before
        // its update.
        const size_t before = backend_.batches.size();
        EXPECT_TRUE(update(n, c.next, c.source, c.force));
        EXPECT_EQ(statusOf(n), QString::fromLatin1(c.expected));
        if (c.sent) {
            // The assertion must come before back(), which is undefined on an empty list.
            ASSERT_TRUE(backend_.waitForBatches(before + 1));
            EXPECT_EQ(backend_.batches.back().ids(), QStringList{messageId(n)});
        }
        // Runs the events already pending, so that an unwanted extra batch would show up in the
        // count.
        QTest::qWait(0);
        EXPECT_EQ(backend_.batches.size(), before + (c.sent ? 1 : 0));
    }
    // Not stored: answered true, nothing written or sent.
    EXPECT_TRUE(update(99, "read", StatusUpdateSource::autoRead));
}

TEST_F(MessageStatusManagerTest, TheSameStatusIsStoredAgainOnlyFromReconciliation)
{
    addMessage(1, kDirectChat, kMe, QStringLiteral("delivered"), kT1);
    // Repeating a status is answered with true, yet the stored time stays kT1; only the
    // reconciliation call below moves it to kT2.
    EXPECT_TRUE(update(1, "delivered", StatusUpdateSource::realTime, false, kT2));
    EXPECT_EQ(message(1)->deliveredAt->toQDateTime(), kT1);
    EXPECT_TRUE(update(1, "delivered", StatusUpdateSource::reconciliation, false, kT2));
    EXPECT_EQ(message(1)->deliveredAt->toQDateTime(), kT2);
}

TEST_F(MessageStatusManagerTest, ChangesWhileOneRunsWaitAndOnlyTheNewestWaitingOneIsStored)
{
    addMessage(1, kDirectChat, kPeer, QStringLiteral("sent"));
    // Not awaited, so this change is still running when the next three are requested and they have
    // to wait.
    QFuture<bool> running = manager_->updateMessageStatus(messageId(1), QStringLiteral("delivered"), StatusUpdateSource::sync);
    QFuture<bool> first = manager_->updateMessageStatus(messageId(1), QStringLiteral("read"), StatusUpdateSource::autoRead,
                                                        false, kT1);
    // Separates the two read requests: the first is made at 0 ms and the second at 60 ms, which
    // puts the due time at 160 instead of 100.
    clock_.advance(60);
    QFuture<bool> second = manager_->updateMessageStatus(messageId(1), QStringLiteral("read"), StatusUpdateSource::autoRead,
                                                         false, kT2);
    // Waiting changes are kept apart by source: this one neither replaces the autoRead change nor
    // is replaced by it, and it finishes first, at 60 + 50 = 110 ms.
    QFuture<bool> realTime = manager_->updateMessageStatus(messageId(1), QStringLiteral("delivered"),
                                                           StatusUpdateSource::realTime);
    EXPECT_TRUE(await(running));
    QTest::qWait(0);
    EXPECT_FALSE(first.isFinished());
    EXPECT_FALSE(realTime.isFinished());  // waits 50 ms once
    clock_.advance(50);
    EXPECT_TRUE(await(realTime));
    clock_.advance(49);  // the first change's 100 ms would have passed; it was replaced
    QTest::qWait(0);
    EXPECT_FALSE(first.isFinished());
    // Reaches 160 ms, which is 100 ms after the second request. Both futures then finish with
    // true, though only the second one's time, kT2, is stored.
    clock_.advance(1);
    EXPECT_TRUE(await(first));
    EXPECT_TRUE(await(second));
    EXPECT_EQ(statusOf(1), QStringLiteral("read"));
    EXPECT_EQ(message(1)->readAt->toQDateTime(), kT2);
    ASSERT_TRUE(backend_.waitForBatches(1));
    QTest::qWait(0);
    // Two read requests for the same message lead to a single acknowledgement.
    EXPECT_EQ(backend_.batches.size(), 1u);

    // A waiting change dropped by dispose answers false.
    (void)manager_->updateMessageStatus(messageId(1), QStringLiteral("read"), StatusUpdateSource::sync);
    // The clock is not moved after this request, so it is still waiting when dispose is called.
    QFuture<bool> dropped = manager_->updateMessageStatus(messageId(1), QStringLiteral("read"), StatusUpdateSource::sync);
    manager_->dispose();
    EXPECT_FALSE(await(dropped));
}

TEST_F(MessageStatusManagerTest, MarkingAConversationReadStoresOneReadTimeAndAcknowledgesOldestFirst)
{
    // The last argument sets the age order: 30, 10 and 20 for messages 1, 2 and 3 give the
    // acknowledgement order 2, 3, 1.
    addMessage(1, kGroupChat, kPeer, QStringLiteral("delivered"), std::nullopt, 30);
    addMessage(2, kGroupChat, kPeer, QStringLiteral("sent"), std::nullopt, 10);
    addMessage(3, kGroupChat, kPeer, QStringLiteral("delivered"), std::nullopt, 20);
    // The next three must stay out of the batch: an own message, one already read, and one from
    // another conversation.
    addMessage(4, kGroupChat, kMe, QStringLiteral("delivered"));
    addMessage(5, kGroupChat, kPeer, QStringLiteral("read"));
    addMessage(6, kDirectChat, kPeer, QStringLiteral("delivered"));
    EXPECT_TRUE(await(manager_->markConversationAsRead(kGroupChat)));
    for (int n : {1, 2, 3}) EXPECT_EQ(statusOf(n), QStringLiteral("read"));
    EXPECT_EQ(message(1)->readAt, message(2)->readAt);
    EXPECT_EQ(statusOf(4), QStringLiteral("delivered"));
    EXPECT_EQ(statusOf(6), QStringLiteral("delivered"));
    ASSERT_EQ(backend_.batches.size(), 1u);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(backend_.batches[0].ids(), (QStringList{messageId(2), messageId(3), messageId(1)}));
    // There is one group id for each message id, even though all three messages belong to the same
    // group.
    EXPECT_EQ(backend_.batches[0].groupIds->size(), 3);
    EXPECT_TRUE(queueRows().empty());

    // Nothing left unread: true, nothing sent.
    EXPECT_TRUE(await(manager_->markConversationAsRead(kGroupChat)));
    EXPECT_EQ(backend_.batches.size(), 1u);
}

TEST_F(MessageStatusManagerTest, AFailedAcknowledgementIsQueuedForRetry)
{
    addMessage(1, kDirectChat, kPeer, QStringLiteral("delivered"));
    addMessage(2, kDirectChat, kPeer, QStringLiteral("sent"));
    addMessage(3, kGroupChat, kPeer, QStringLiteral("delivered"));
    backend_.failures = {1, 1, 1};
    // The answer is true because the messages were stored as read; the failed acknowledgement
    // shows only in the queue, with one row per message.
    EXPECT_TRUE(await(manager_->markConversationAsRead(kDirectChat)));
    EXPECT_EQ(statusOf(1), QStringLiteral("read"));
    std::vector<QueueRow> rows = queueRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].source, QStringLiteral("batch_read_failed"));
    // An exact comparison works because the test clock has not been advanced since the call.
    EXPECT_EQ(rows[0].targetTimestamp, clock_.nowMs());

    // A single read: queued with its time, also when the caller gave none.
    EXPECT_TRUE(update(3, "read", StatusUpdateSource::autoRead));
    // The row may appear after update has returned, so the queue is polled for up to ten seconds.
    // The two earlier rows are still there, which makes the new one the third.
    EXPECT_TRUE(QTest::qWaitFor([&] { return queueRows().size() == 3; }, 10000));
    rows = queueRows();
    EXPECT_EQ(rows[2].messageId, messageId(3));
    EXPECT_EQ(rows[2].source, QStringLiteral("read_acknowledgment_failed"));
    // The queued time has to equal the stored readAt, so that a retry carries the same read time
    // as the local message.
    EXPECT_EQ(rows[2].targetTimestamp, message(3)->readAt->toMSecsSinceEpoch());
}

}  // namespace
}  // namespace orvo::test
