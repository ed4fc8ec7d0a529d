// The list's entries over a real message window (a chat database file) and
// the pending list: arrivals, loads, changes and confirmations reach the view
// as row inserts, removals and single-row changes, never a reset; only this
// conversation's optimistic entries show; bursts and day separators follow.
#include "tests/features/chat/conversation_fixture.h"

#include <functional>
#include <limits>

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

// The view lays rows out while inserts and removals are announced; by then
// the window's own vector has moved its rows (an arrival shifts them, growth
// frees the old storage), so every row must already show its own messages.
TEST_F(ConversationEntriesTest, EveryRowReadsItsOwnMessagesWhileChangesAreAnnounced)
{
    QStringList wrong;
    const auto readAll = [&] {
        for (int r = 0; r < model_.rowCount(); ++r) {
            const ConversationEntry& e = model_.entry(r);
            if (e.revision == std::numeric_limits<quint64>::max()) continue;  // about to go
            if (e.newest().id != e.key) wrong << e.key;
        }
    };
    QObject::connect(&model_, &QAbstractItemModel::rowsInserted, &model_, readAll);
    QObject::connect(&model_, &QAbstractItemModel::rowsRemoved, &model_, readAll);
    QObject::connect(&model_, &QAbstractItemModel::dataChanged, &model_, readAll);
    std::vector<Message> rows;
    for (int n = 40; n >= 1; --n) rows.push_back(row(n, "text", 1000 + n * 600));
    deliver(rows);
    ASSERT_EQ(model_.rowCount(), 40);
    struct Step {
        const char* what;
        std::function<void(std::vector<Message>&)> change;
    };
    const std::vector<Step> steps = {
        {"an arrival", [](std::vector<Message>& r) { r.insert(r.begin(), row(41, "text", 1000 + 41 * 600)); }},
        {"arrivals and a removal in the middle",
         [](std::vector<Message>& r) {
             r.erase(r.begin() + 20);
             for (int n = 42; n <= 60; ++n) r.insert(r.begin(), row(n, "text", 1000 + n * 600));
         }},
        {"a removal and a change",
         [](std::vector<Message>& r) {
             r.erase(r.begin() + 5);
             r[10].status = QStringLiteral("read");
         }},
    };
    for (const Step& step : steps) {
        step.change(rows);
        deliver(rows);
        EXPECT_TRUE(wrong.isEmpty()) << step.what << ": rows read other messages: " << wrong.join(u' ').toStdString();
        EXPECT_EQ(model_.rowCount(), int(rows.size())) << step.what;
        wrong.clear();
    }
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

// A long conversation is built a chunk a turn, newest first: rows only join
// at the oldest end, a burst and a day label at a chunk's edge come out as
// in one pass, and a message arriving meanwhile removes no row shown.
TEST_F(ConversationEntriesTest, ALongConversationJoinsAChunkATurnAtItsOldestEnd)
{
    constexpr int total = 2'500;
    constexpr int burstNewest = total - ConversationEntriesModel::chunkMessages + 2;  // straddles the first chunk
    std::vector<Message> rows;
    for (int n = total; n >= 1; --n) {
        const bool picture = n <= burstNewest && n > burstNewest - 5;
        rows.push_back(row(n, picture ? "image" : "text", n * 2));
    }
    QSignalSpy removed(&model_, &QAbstractItemModel::rowsRemoved);
    deliver(rows);
    ASSERT_FALSE(model_.isComplete());
    EXPECT_LT(model_.rowCount(), total - 4);
    EXPECT_EQ(model_.entry(0).key, entryId(total));

    rows.insert(rows.begin(), row(total + 1, "text", (total + 1) * 2));
    const int shown = model_.rowCount();
    deliver(rows);
    EXPECT_EQ(model_.rowCount(), shown + 1);
    EXPECT_EQ(model_.entry(0).key, entryId(total + 1));

    QSignalSpy inserted(&model_, &QAbstractItemModel::rowsInserted);
    std::vector<int> countBefore;
    QObject::connect(&model_, &QAbstractItemModel::rowsAboutToBeInserted, &model_,
            [&] { countBefore.push_back(model_.rowCount()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return model_.isComplete(); }));
    ASSERT_FALSE(inserted.isEmpty());
    for (int i = 0; i < int(inserted.size()); ++i) EXPECT_EQ(inserted[i].at(1).toInt(), countBefore[std::size_t(i)]);
    EXPECT_TRUE(removed.isEmpty());

    ASSERT_EQ(model_.rowCount(), total + 1 - 4);
    QStringList covered;
    for (int r = 0; r < model_.rowCount(); ++r) {
        const ConversationEntry& e = model_.entry(r);
        for (const Message* m : e.messages) covered << m->id;
        EXPECT_EQ(e.date, model_.localDay(e.oldest().createdAt.toMicrosSinceEpoch()));
        const bool oldest = r + 1 == model_.rowCount();
        EXPECT_EQ(e.dateSeparator, oldest || model_.entry(r + 1).date != e.date) << "row " << r;
    }
    QStringList all;
    for (const Message& m : rows) all << m.id;
    EXPECT_EQ(covered, all);
    const int burst = model_.rowOfMessage(entryId(burstNewest));
    ASSERT_GE(burst, 0);
    EXPECT_EQ(model_.entry(burst).messages.size(), 5u);
}

}  // namespace
