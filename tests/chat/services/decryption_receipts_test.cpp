// A peer's "decryption_failed" receipt of an own message, without the backend:
// the receipt names no recipient, so the stale secret of a direct
// conversation is found from its members (a group has none to drop), the
// status is stored, and the re-encryption starts; the peer's later
// "delivered" of the rewritten message forgets the attempts.
#include "chat/services/conversation_kinds.h"
#include "chat/services/status_receipts.h"
#include "tests/chat/services/status_manager_fixture.h"

#include <QJsonArray>

namespace orvo::test {
namespace {

class DecryptionReceiptsTest : public StatusManagerFixture {
protected:
    void SetUp() override
    {
        StatusManagerFixture::SetUp();
        kinds_ = std::make_unique<chat::ConversationKinds>(
            [](const QString& conversation, std::function<void(std::optional<QString>)> done) {
                done(conversation == kGroupChat ? std::optional(QStringLiteral("group")) : std::nullopt);
            },
            [this](const QString& label, const backend::RestQuery&, int, int, QObject*, auto done) {
                queried_ << label;
                if (label == QLatin1String("conversation_is_group"))
                    return done(backend::QueryResult::ok(QJsonArray{QJsonObject{{"is_group", false}}}));
                done(backend::QueryResult::ok(QJsonArray{QJsonObject{{"user_id", kMe}}, QJsonObject{{"user_id", kPeer}}}));
            },
            &context_);
        chat::CatchupPorts ports;
        ports.query = [this](const QString& label, const backend::RestQuery&, int, int, QObject*, auto done) {
            queried_ << label;
            done(backend::QueryResult::ok(QJsonArray{QJsonObject{{"user_id", kMe}}, QJsonObject{{"user_id", kPeer}}}));
        };
        ports.invalidateKeysForRecipient = [this](const QString& recipient, const QString& conversation, QObject*,
                                                  std::function<void()> done) {
            invalidated_ << recipient + QLatin1Char('@') + conversation;
            done();
        };
        ports.autoResendAfterDecryptFailure = [this](const QString& id) { resent_ << id; };
        ports.autoResendSettled = [this](const QString& id) { settled_ << id; };
        receipts_ = std::make_unique<chat::StatusReceipts>(*db_, *manager_, queue_.get(), kMe, ports, kinds_.get());
    }
    void receive(int n, const QString& conversation, const char* status)
    {
        const QJsonObject row{{"id", messageId(n)}, {"sender_id", kMe}, {"conversation_id", conversation}, {"status", status}};
        auto done = receipts_->_handleMessageStatusUpdate(row);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 5000));
    }

    QObject context_;
    std::unique_ptr<chat::ConversationKinds> kinds_;
    std::unique_ptr<chat::StatusReceipts> receipts_;
    QStringList queried_, invalidated_, resent_, settled_;
};

TEST_F(DecryptionReceiptsTest, TheDirectPeerComesFromTheConversationAndTheResendStarts)
{
    addMessage(1, kDirectChat, kMe, QStringLiteral("sent"));
    receive(1, kDirectChat, "decryption_failed");
    EXPECT_EQ(invalidated_, QStringList{kPeer + QLatin1Char('@') + kDirectChat});
    EXPECT_EQ(statusOf(1), QStringLiteral("decryption_failed"));
    EXPECT_EQ(resent_, QStringList{messageId(1)});

    // Rewritten by the recovery, then read by the peer: the attempts are forgotten.
    run([](chat::ChatDatabaseBase& db) {
        chat::MessagesCompanion change;
        change.status = QStringLiteral("sent");
        db.messages().update(change, QStringLiteral("\"id\" = ?"), {messageId(1)});
    });
    receive(1, kDirectChat, "delivered");
    EXPECT_EQ(statusOf(1), QStringLiteral("delivered"));
    EXPECT_EQ(settled_, QStringList{messageId(1)});
}

TEST_F(DecryptionReceiptsTest, AGroupMessageDropsNoMembersSecret)
{
    addMessage(2, kGroupChat, kMe, QStringLiteral("delivered"));
    receive(2, kGroupChat, "decryption_failed");
    EXPECT_TRUE(invalidated_.isEmpty());
    EXPECT_EQ(statusOf(2), QStringLiteral("decryption_failed"));
    EXPECT_EQ(resent_, QStringList{messageId(2)});
    // Until it is rewritten, a late receipt leaves the sticky status and forgets nothing.
    receive(2, kGroupChat, "read");
    EXPECT_EQ(statusOf(2), QStringLiteral("decryption_failed"));
    EXPECT_TRUE(settled_.isEmpty());
}

}  // namespace
}  // namespace orvo::test
