// Message statuses that only move forward, the lookups of the chat services
// and the star and announcement flags, on a real chat database file.
#include "chat/services/database_service.h"

#include "chat/database/chat_queries.h"
#include "chat/database/chat_time_text.h"
#include "chat/database/message_queries.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::chat;

namespace {

// Checks how DatabaseService moves message statuses, finds messages that need more work and sets
// flags. Rows are written directly through MessageQueries, so a test can begin from any status,
// and stored() reads back what the service made of them. Each database call is waited for before
// the next step; the starred feed arrives by callback instead and is awaited with qWaitFor, which
// keeps events running.
const QString kStatusChat = QStringLiteral("dddddddd-0000-4000-8000-000000000001");
const QString kOwnUser = QStringLiteral("eeeeeeee-0000-4000-8000-000000000001");
const QString kOtherUser = QStringLiteral("eeeeeeee-0000-4000-8000-000000000002");

QString statusMessageId(int n)
{
    return QStringLiteral("ffffffff-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// SetUp creates no chat row, so most tests here update messages whose chat is absent; a test that
// checks the chat has to create it first.
class DatabaseServiceStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        service_ = std::make_unique<DatabaseService>(*db_, [] { return std::optional<QString>(); });
        messages_ = std::make_unique<MessageQueries>(*db_);
    }
    // Only builds the row, so a caller can still change fields before send(). The sender is
    // kOwnUser unless another is passed, which matters for lookups that separate own from received
    // messages.
    MessagesCompanion message(int n, const char* status = "sent", const QString& sender = kOwnUser)
    {
        return MessagesCompanion::insert(statusMessageId(n), kStatusChat, sender, QStringLiteral("text"),
                                         QString::fromLatin1(status), QStringLiteral("{}"), QStringLiteral("[]"),
                                         QStringLiteral("[]"));
    }
    void send(const MessagesCompanion& m) { (void)messages_->sendMessage(m).result(); }
    Message stored(int n) { return *messages_->getMessageById(statusMessageId(n)).result(); }

    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<DatabaseService> service_;
    std::unique_ptr<MessageQueries> messages_;
};

TEST_F(DatabaseServiceStatusTest, StatusesOnlyMoveForward)
{
    struct Case {
        const char* current;
        const char* next;
        const char* stored;
    };
    // A late "delivered" does not undo "read", and "failed" replaces "sending" or "pending" but
    // not "sent". "decryption_failed" stands outside that order: it replaces even "read", and of
    // the changes tried from it "sent" and "sending" go through while "delivered" does not.
    const Case cases[] = {
        {"read", "delivered", "read"},
        {"delivered", "read", "read"},
        {"sent", "failed", "sent"},
        {"sending", "failed", "failed"},
        {"pending", "failed", "failed"},
        {"failed", "sending", "sending"},
        {"decryption_failed", "sent", "sent"},
        {"decryption_failed", "delivered", "decryption_failed"},
        {"decryption_failed", "sending", "sending"},
        {"read", "decryption_failed", "decryption_failed"},
        {"sent", "pending", "sent"},
        {"failed", "sent", "sent"},
        {"sent", "sent", "sent"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Names the pair in a failure message, which the shared expectation in the loop would not
        // show.
        SCOPED_TRACE(std::string(c.current) + " -> " + c.next);
        // A new number for each case gives it a row of its own, so no status carries over from the
        // case before.
        send(message(++n, c.current));
        service_->updateMessageStatus(statusMessageId(n), QString::fromLatin1(c.next)).waitForFinished();
        EXPECT_EQ(stored(n).status, QString::fromLatin1(c.stored));
    }
    // The cases use ids 1 to 13, so 99 has no row: updating an unknown message must finish
    // quietly.
    EXPECT_NO_THROW(service_->updateMessageStatus(statusMessageId(99), QStringLiteral("read")).waitForFinished());
}

TEST_F(DatabaseServiceStatusTest, DeliveredWithoutTimeStoresUtcNowAndReachesTheChat)
{
    ChatQueries chats(*db_);
    (void)chats
        .createChat(ChatsCompanion::insert(kStatusChat, QStringLiteral("direct"), QStringLiteral("[]"),
                                           QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}")))
        .result();
    send(message(1));
    // Makes message 1 the chat's last message with status "sent", so its later change to
    // "delivered" has a preview status to reach.
    chats.updateChatLastMessage(kStatusChat, statusMessageId(1), QStringLiteral("hi"), kOwnUser, std::nullopt,
                                QStringLiteral("sent"))
        .waitForFinished();
    // Read before the update as a lower bound; the check accepts a stored time up to one
    // millisecond earlier.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    service_->updateMessageStatus(statusMessageId(1), QStringLiteral("delivered")).waitForFinished();
    const Message m = stored(1);
    ASSERT_TRUE(m.deliveredAt.has_value());
    EXPECT_TRUE(m.deliveredAt->isUtc());
    EXPECT_GE(m.deliveredAt->toMSecsSinceEpoch(), before - 1);
    EXPECT_EQ(chats.getChatById(kStatusChat).result()->lastMessageStatus, QStringLiteral("delivered"));
}

TEST_F(DatabaseServiceStatusTest, LookupsForStatusSyncAndRetry)
{
    // Times are in microseconds: three days are 3 x 86,400 x 1,000,000 = 259,200,000,000. One
    // message lies a minute beyond that limit and one a minute inside it, so a small error in the
    // cutoff shows.
    const qint64 nowUs = sql::DateTime::currentDateTime().toMicrosSinceEpoch();
    const qint64 threeDaysUs = 259'200'000'000LL;
    auto old = message(1, "delivered", kOtherUser);
    old.createdAt = sql::DateTime::fromMicrosSinceEpoch(nowUs - threeDaysUs - 60'000'000, true);
    auto fresh = message(2, "delivered", kOtherUser);
    fresh.createdAt = sql::DateTime::fromMicrosSinceEpoch(nowUs - threeDaysUs + 60'000'000, false);  // local form
    auto mine = message(3, "sent");
    auto read = message(4, "read");
    // Messages 5 and 6 are both encrypted and delivered and differ in content: only the one still
    // holding the placeholder is due for a retry.
    auto encrypted = message(5, "delivered", kOtherUser);
    encrypted.isEncrypted = true;
    encrypted.content = std::optional<QString>(DatabaseService::encryptedPlaceholder);
    auto decrypted = message(6, "delivered", kOtherUser);
    decrypted.isEncrypted = true;
    decrypted.content = std::optional<QString>(QStringLiteral("plain"));
    for (const auto& m : {old, fresh, mine, read, encrypted, decrypted}) send(m);

    QStringList recent = service_->getRecentReceivedTextMessageIds(kOwnUser).result();
    EXPECT_TRUE(recent.contains(statusMessageId(2)));
    EXPECT_FALSE(recent.contains(statusMessageId(1)));
    // Message 3 is kOwnUser's own and so not a received one.
    EXPECT_FALSE(recent.contains(statusMessageId(3)));

    QStringList sent;
    for (const Message& m : service_->getSentMessagesNeedingStatusUpdate(kOwnUser).result()) sent << m.id;
    // Message 4 is also an own one but already read, so nothing is left to learn about it.
    EXPECT_EQ(sent, QStringList({statusMessageId(3)}));

    const auto stale = service_->findStaleEncryptedMessagesForRetry(kStatusChat).result();
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale.front().id, statusMessageId(5));
}

TEST_F(DatabaseServiceStatusTest, StarredFeedFollowsStarsAndDeletion)
{
    send(message(1));
    send(message(2));
    QObject context;
    QStringList starred;
    int deliveries = 0;
    // Each delivery brings the full list, so the callback replaces what it held. The variables it
    // captures by reference are declared before the watch and therefore outlive it.
    ChatWatch watch = service_->watchStarredMessages(kStatusChat, &context, [&](const std::vector<Message>& rows) {
        starred.clear();
        for (const Message& m : rows) starred << m.id;
        ++deliveries;
    });
    // Waits for the first delivery, so that the star set next is seen as a change to a running
    // feed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return deliveries > 0; }));
    service_->setMessageStarred(statusMessageId(2), true).waitForFinished();
    EXPECT_TRUE(QTest::qWaitFor([&] { return starred == QStringList({statusMessageId(2)}); }));
    // Deletes by a direct table update and leaves the star set: the feed must notice the write and
    // drop the row for isDeleted alone.
    db_->run([](ChatDatabaseBase& db) {
           MessagesCompanion change;
           change.isDeleted = true;
           (void)db.messages().update(change, QStringLiteral("id = ?"), {statusMessageId(2)});
       }).waitForFinished();
    EXPECT_TRUE(QTest::qWaitFor([&] { return starred.isEmpty(); }));

    service_->setMessageAnnouncementFlag(statusMessageId(1), true).waitForFinished();
    EXPECT_TRUE(stored(1).isAnnouncement);
}

}  // namespace
