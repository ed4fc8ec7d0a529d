// The list's entries over a real message window (a chat database file) and
// the pending list: arrivals, loads, changes and confirmations reach the view
// as row inserts, removals and single-row changes, never a reset; only this
// conversation's optimistic entries show; bursts and day separators follow.
#include "tests/features/chat/conversation_fixture.h"

using namespace orvo;
using namespace orvo::chat;
using namespace orvo::test;

namespace {

using ConversationEntriesTest = ConversationFixture;
const QString kOtherChat = kFixtureOtherChat;
QString entryId(int n) { return messageIdOf(n); }
Message row(int n, const QString& type = QStringLiteral("text"), qint64 secs = -1, const QString& sender = kBob)
{
    return messageRow(n, type, secs, sender);
}

TEST_F(ConversationEntriesTest, ArrivalsAndChangesAreRowSignalsNeverAReset)
{
    QSignalSpy resets(&model_, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model_, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
    std::vector<Message> rows = {row(3), row(2), row(1)};
    deliver(rows);
    ASSERT_EQ(keys(), QStringList({entryId(3), entryId(2), entryId(1)}));

    rows.insert(rows.begin(), row(4));
    deliver(rows);
    EXPECT_EQ(model_.rowCount(), 4);
    ASSERT_GE(inserted.size(), 2);
    EXPECT_EQ(inserted.last().at(1).toInt(), 0);  // the newest row, at the bottom
    EXPECT_EQ(inserted.last().at(2).toInt(), 0);

    const quint64 before = model_.entry(2).revision;
    changed.clear();
    rows[2].status = QStringLiteral("read");
    deliver(rows);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 2);
    EXPECT_NE(model_.entry(2).revision, before);
    EXPECT_EQ(model_.entry(2).newest().status, QStringLiteral("read"));
    EXPECT_TRUE(resets.isEmpty());
}

TEST_F(ConversationEntriesTest, BurstsFormAndBreakAsMessagesArrive)
{
    QSignalSpy resets(&model_, &QAbstractItemModel::modelReset);
    std::vector<Message> rows = {row(2, "image", 102), row(1, "image", 100)};
    deliver(rows);
    ASSERT_EQ(model_.rowCount(), 1);
    EXPECT_TRUE(model_.entry(0).isBurst());
    EXPECT_EQ(model_.rowOfMessage(entryId(1)), 0);

    rows.insert(rows.begin(), row(3, "image", 104));  // joins the burst: its key changes
    deliver(rows);
    ASSERT_EQ(model_.rowCount(), 1);
    EXPECT_EQ(model_.entry(0).messages.size(), 3u);
    EXPECT_EQ(model_.entry(0).key, entryId(3));

    rows.insert(rows.begin(), row(4, "image", 110));  // 6 s later: its own entry
    deliver(rows);
    EXPECT_EQ(keys(), QStringList({entryId(4), entryId(3)}));
    EXPECT_TRUE(resets.isEmpty());
}

TEST_F(ConversationEntriesTest, OnlyThisConversationsPendingEntriesShowUntilConfirmed)
{
    deliver({row(1)});
    Message mine = row(0);
    mine.id = QStringLiteral("temp_1");
    mine.senderId = kAlice;
    mine.status = QStringLiteral("sending");
    mine.content = QStringLiteral("on my way");
    mine.sequenceNumber = 0;
    mine.createdAt = sql::DateTime::fromSecsSinceEpoch(1'710'000'500, true);
    Message elsewhere = mine;
    elsewhere.id = QStringLiteral("temp_2");
    elsewhere.conversationId = kOtherChat;
    pending_.addPendingMessage(mine);
    pending_.addPendingMessage(elsewhere);
    ASSERT_EQ(keys(), QStringList({QStringLiteral("temp_1"), entryId(1)}));
    EXPECT_TRUE(model_.entry(0).pending);
    EXPECT_TRUE(model_.entry(0).own);

    // The stored row confirms it by content: it shows once, and the entry
    // leaves the pending list after this pass; the other chat's stays.
    Message stored = row(2);
    stored.senderId = kAlice;
    stored.content = QStringLiteral("on my way");
    stored.createdAt = mine.createdAt;
    deliver({stored, row(1)});
    EXPECT_EQ(keys(), QStringList({entryId(2), entryId(1)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending_.messages().size() == 1; }));
    EXPECT_EQ(pending_.messages().front().id, QStringLiteral("temp_2"));
}

TEST_F(ConversationEntriesTest, DaySeparatorsMoveWhenOlderRowsLoad)
{
    const qint64 day = 86'400;
    deliver({row(3, "text", 2 * day + 120), row(2, "text", 2 * day + 60)});
    ASSERT_EQ(model_.rowCount(), 2);
    EXPECT_FALSE(model_.entry(0).dateSeparator);
    EXPECT_TRUE(model_.entry(1).dateSeparator);  // the oldest always has one

    QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
    deliver({row(3, "text", 2 * day + 120), row(2, "text", 2 * day + 60), row(1, "text", 2 * day)});
    ASSERT_EQ(model_.rowCount(), 3);
    EXPECT_FALSE(model_.entry(1).dateSeparator);  // same day as the row now above it
    EXPECT_TRUE(model_.entry(2).dateSeparator);
    ASSERT_FALSE(changed.isEmpty());
}

}  // namespace
