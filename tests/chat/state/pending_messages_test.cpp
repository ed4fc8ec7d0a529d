// Pending sends: which stored rows confirm an entry (by id, or by trimmed
// text from the same sender within 30 s), the merge that removes confirmed
// entries only after the build, and a confirmation log that holds no text.
#include "chat/state/pending_messages.h"

#include "chat/utils/log_store.h"

#include "tests/chat/support/chat_log_check.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace orvo;
using namespace orvo::chat;

namespace {

// Feeds hand-built entries and stored rows to the list of pending sends, with no database
// involved. An entry is added when a message is sent, a stored row later confirms it, and the
// merge shows stored rows followed by the entries still waiting. Confirming only reports ids: the
// removal happens separately, either by an explicit call or through the event loop after a merge.
// Which row was matched to which entry is remembered between calls, so the order of adding,
// confirming and removing matters.
const QString kPendingMe = QStringLiteral("11111111-0000-4000-8000-000000000001");
const QString kPendingPeer = QStringLiteral("22222222-0000-4000-8000-000000000002");
constexpr qint64 kSentAtMs = 1'766'000'000'000LL;

// Makes both pending entries and stored rows. The stored ones therefore carry the status "sending"
// too, and they still confirm an entry.
Message pendingRow(const QString& id, const QString& sender, std::optional<QString> content, qint64 atMs,
                   const QString& type = QStringLiteral("text"))
{
    Message m;
    m.id = id;
    m.conversationId = QStringLiteral("33333333-0000-4000-8000-000000000003");
    m.senderId = sender;
    m.type = type;
    m.content = std::move(content);
    m.status = QStringLiteral("sending");
    m.createdAt = sql::DateTime::fromMSecsSinceEpoch(atMs, true);
    return m;
}

// Pairs one entry with one stored row, so each outcome depends on that pair alone.
struct ConfirmCase {
    const char* name;
    Message pending;
    Message stored;
    bool confirmed;
};

TEST(PendingMessagesTest, StoredRowsConfirmEntriesByIdOrByTextSenderAndTime)
{
    const QString temp = QStringLiteral("temp-1");
    const QString real = QStringLiteral("44444444-0000-4000-8000-000000000004");
    // The same id confirms even with another sender, another text and ten minutes between.
    // Otherwise the time must differ by less than 30 s in either direction, so 29 s passes and 30
    // s does not. Contents are trimmed, so two spaces equal an empty text, and an image is
    // confirmed by a video because the type is not compared. An absent content matches another
    // absent one but not an empty one.
    const ConfirmCase cases[] = {
        {"same id", pendingRow(real, kPendingMe, QStringLiteral("hi"), kSentAtMs),
         pendingRow(real, kPendingPeer, QStringLiteral("other"), kSentAtMs + 600'000), true},
        {"trailing space, 29 s later", pendingRow(temp, kPendingMe, QStringLiteral("hello "), kSentAtMs),
         pendingRow(real, kPendingMe, QStringLiteral("hello"), kSentAtMs + 29'000), true},
        {"trailing space, 30 s later", pendingRow(temp, kPendingMe, QStringLiteral("hello "), kSentAtMs),
         pendingRow(real, kPendingMe, QStringLiteral("hello"), kSentAtMs + 30'000), false},
        {"29 s earlier", pendingRow(temp, kPendingMe, QStringLiteral("hello"), kSentAtMs),
         pendingRow(real, kPendingMe, QStringLiteral("hello"), kSentAtMs - 29'000), true},
        {"empty photo by another empty row", pendingRow(temp, kPendingMe, QString(), kSentAtMs, QStringLiteral("image")),
         pendingRow(real, kPendingMe, QStringLiteral("  "), kSentAtMs + 1'000, QStringLiteral("video")), true},
        {"empty photo by an absent content", pendingRow(temp, kPendingMe, QString(), kSentAtMs, QStringLiteral("image")),
         pendingRow(real, kPendingMe, std::nullopt, kSentAtMs + 1'000, QStringLiteral("image")), false},
        {"two absent contents", pendingRow(temp, kPendingMe, std::nullopt, kSentAtMs, QStringLiteral("image")),
         pendingRow(real, kPendingMe, std::nullopt, kSentAtMs, QStringLiteral("image")), true},
        {"another sender's text", pendingRow(temp, kPendingMe, QStringLiteral("hello"), kSentAtMs),
         pendingRow(real, kPendingPeer, QStringLiteral("hello"), kSentAtMs), false},
    };
    for (const ConfirmCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list for each case keeps a pairing remembered from one case out of the next.
        PendingMessages pending;
        pending.addPendingMessage(c.pending);
        const QStringList confirmed = pending.getConfirmedPendingIds({c.stored});
        EXPECT_EQ(confirmed, c.confirmed ? QStringList{c.pending.id} : QStringList{});
    }
}

TEST(PendingMessagesTest, TheMergeRemovesConfirmedEntriesOnlyAfterTheBuild)
{
    PendingMessages pending;
    pending.addPendingMessage(pendingRow(QStringLiteral("temp-1"), kPendingMe, QStringLiteral("first"), kSentAtMs));
    pending.addPendingMessage(pendingRow(QStringLiteral("temp-2"), kPendingMe, QStringLiteral("second"), kSentAtMs));
    const std::vector<Message> stored{
        pendingRow(QStringLiteral("stored-1"), kPendingMe, QStringLiteral("first"), kSentAtMs + 500)};

    QSignalSpy changes(&pending, &PendingMessages::messagesChanged);
    // The entry temp-1 is confirmed by the row stored 500 ms later, so it is left out of the
    // result at once, while temp-2 follows the stored rows.
    const std::vector<Message> shown = pending.combineWithDbMessages(stored);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id, QStringLiteral("stored-1"));
    EXPECT_EQ(shown[1].id, QStringLiteral("temp-2"));
    // The merge may be called while a screen is being built, and a signal at that point would ask
    // for another build in the middle of this one.
    EXPECT_EQ(pending.messages().size(), 2u);  // unchanged during the build
    EXPECT_TRUE(changes.isEmpty());

    // The removal was queued by the merge, so it runs when events are processed.
    QCoreApplication::processEvents();
    ASSERT_EQ(pending.messages().size(), 1u);
    EXPECT_EQ(pending.messages().front().id, QStringLiteral("temp-2"));

    // Nothing confirmed: nothing scheduled.
    changes.clear();
    (void)pending.combineWithDbMessages({});
    // Runs whatever might have been queued, so the missing signal shows that no removal was
    // scheduled.
    QCoreApplication::processEvents();
    EXPECT_TRUE(changes.isEmpty());
}

TEST(PendingMessagesTest, OneStoredRowConfirmsOneSendOnly)
{
    // "ok" sent twice within seconds: the first one's row must not stand for the second,
    // whose failure would then vanish with its entry.
    PendingMessages pending;
    pending.addPendingMessage(pendingRow(QStringLiteral("temp-1"), kPendingMe, QStringLiteral("ok"), kSentAtMs));
    const Message first = pendingRow(QStringLiteral("stored-1"), kPendingMe, QStringLiteral("ok"), kSentAtMs + 300);
    EXPECT_EQ(pending.getConfirmedPendingIds({first}), QStringList{QStringLiteral("temp-1")});
    // Asked again before the removal ran: the same pairing holds.
    EXPECT_EQ(pending.getConfirmedPendingIds({first}), QStringList{QStringLiteral("temp-1")});
    // Removing the entry does not free its row: stored-1 stays used up by temp-1.
    pending.removePendingMessages({QStringLiteral("temp-1")});

    pending.addPendingMessage(pendingRow(QStringLiteral("temp-2"), kPendingMe, QStringLiteral("ok"), kSentAtMs + 5'000));
    // Text and sender match and the times are just 4.7 s apart, so without the remembered pairing
    // stored-1 would confirm temp-2 as well.
    EXPECT_TRUE(pending.getConfirmedPendingIds({first}).isEmpty());
    pending.markAsFailed(QStringLiteral("temp-2"), QStringLiteral("Failed to send"));
    const std::vector<Message> shown = pending.combineWithDbMessages({first});
    // The failed send stays visible below the stored row, which is what lets the user see that the
    // second "ok" did not go out.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].status, QStringLiteral("failed"));

    // Two entries of one text, one row so far: one of them waits on.
    pending.addPendingMessage(pendingRow(QStringLiteral("temp-3"), kPendingMe, QStringLiteral("ok"), kSentAtMs + 6'000));
    const Message second = pendingRow(QStringLiteral("stored-2"), kPendingMe, QStringLiteral("ok"), kSentAtMs + 6'200);
    // The row stored-2 fits both waiting entries. It goes to temp-2, which was added first,
    // although temp-3 is nearer in time (200 ms against 1.2 s) and temp-2 is marked as failed.
    EXPECT_EQ(pending.getConfirmedPendingIds({first, second}), QStringList{QStringLiteral("temp-2")});
    // A row with an entry's own id is that entry's, never another's by text.
    PendingMessages byId;
    byId.addPendingMessage(pendingRow(QStringLiteral("temp-a"), kPendingMe, QStringLiteral("ok"), kSentAtMs));
    byId.addPendingMessage(pendingRow(QStringLiteral("stored-b"), kPendingMe, QStringLiteral("ok"), kSentAtMs));
    // The entry temp-a was added first and has the same text and time, so matching by text alone
    // would pick it. The id is looked at before that.
    EXPECT_EQ(byId.getConfirmedPendingIds({pendingRow(QStringLiteral("stored-b"), kPendingMe, QStringLiteral("ok"), kSentAtMs)}),
              QStringList{QStringLiteral("stored-b")});
}

TEST(PendingMessagesTest, StatusFailureAndConversationChangesApplyToEveryEntryOfTheId)
{
    PendingMessages pending;
    pending.addPendingMessage(pendingRow(QStringLiteral("temp-1"), kPendingMe, QStringLiteral("a"), kSentAtMs));
    pending.addPendingMessage(pendingRow(QStringLiteral("temp-2"), kPendingMe, QStringLiteral("b"), kSentAtMs));
    pending.markAsFailed(QStringLiteral("temp-1"), QStringLiteral("offline"));
    pending.updateMessageConversationId(QStringLiteral("temp-2"), QStringLiteral("real-chat"));
    // Called without a status, this sets "sent".
    pending.updateMessageStatus(QStringLiteral("temp-2"));
    EXPECT_EQ(pending.messages()[0].status, QStringLiteral("failed"));
    EXPECT_EQ(pending.messages()[0].failureReason, QStringLiteral("offline"));
    EXPECT_EQ(pending.messages()[1].status, QStringLiteral("sent"));
    EXPECT_EQ(pending.messages()[1].conversationId, QStringLiteral("real-chat"));

    QSignalSpy changes(&pending, &PendingMessages::messagesChanged);
    pending.markAsFailed(QStringLiteral("unknown"), QStringLiteral("x"));
    pending.clearAll();
    pending.clearAll();
    // All three calls signal, including the one for an unknown id and the second clearing of an
    // already empty list. Listeners cannot take the signal as proof of a change.
    EXPECT_EQ(changes.size(), 3);
    EXPECT_TRUE(pending.messages().empty());
}

// The text is end-to-end encrypted; the chat log is a plain file.
TEST(PendingMessagesTest, AContentConfirmationLogsTheIdNotTheText)
{
    QTemporaryDir logs;
    // The log folder is static, so it must be set before the confirmation that writes to it.
    LogStore::setFolder(logs.path());
    const QString secret = QStringLiteral("meet me at the north gate 7pm");
    PendingMessages pending;
    pending.addPendingMessage(pendingRow(QStringLiteral("temp-secret"), kPendingMe, secret, kSentAtMs));
    const QStringList confirmed =
        pending.getConfirmedPendingIds({pendingRow(QStringLiteral("stored"), kPendingMe, secret, kSentAtMs + 10)});
    // The two ids differ, so this match was made by text. That makes sure the log was written on
    // the path that handles the content.
    EXPECT_EQ(confirmed, QStringList{QStringLiteral("temp-secret")});
    EXPECT_TRUE(test::chatLogsLack(logs.path(), secret));
    // The folder setting outlives this test, so it is taken off the temporary folder before that
    // is deleted.
    LogStore::setFolder(QString());
}

}  // namespace
