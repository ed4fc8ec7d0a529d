// A's texts, reactions and forwards as B's whole chat receives them on the
// backend stand-in: A's own sender and outbox on one side, B's receive path on
// the other. Texts written offline arrive once each in A's order, a text
// resent after a kill stays one copy with one notification, each reaction
// change is applied, a forward arrives as its caption and text.
#include "chat/services/message_forwarder.h"
#include "chat/services/message_reactions.h"
#include "chat/services/reaction_sender.h"
#include "tests/chat/services/receive_standin_fixture.h"
#include "tests/chat/services/sending_user_fixture.h"

namespace orvo::test {
namespace {

using sender_standin::SendingUser;
using sender_standin::settled;

class SendReceiveStandin : public ReceiveStandin {
protected:
    void SetUp() override
    {
        ReceiveStandin::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        anna = std::make_unique<SendingUser>(*server, server->createUser(QStringLiteral("anna-sender")));
        ASSERT_TRUE(anna->generateKeys());
        talk = conversation(false, {QJsonObject{{"user_id", anna->user.id}}, QJsonObject{{"user_id", b.id}}});
    }
    void TearDown() override
    {
        ReceiveStandin::TearDown();
        anna.reset();
    }
    // B's stored ids of a conversation in the order B shows them.
    QStringList orderAtB(const QString& conversationId)
    {
        auto read = database->run([conversationId](chat::ChatDatabaseBase& db) {
            QStringList ids;
            for (const chat::Message& m : db.messages().select(
                     QStringLiteral("WHERE \"conversation_id\" = ? ORDER BY julianday(\"created_at\"), \"id\""), {conversationId}))
                ids << m.id;
            return ids;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 15000));
        return read.result();
    }
    QString offlineText(const QString& text, const QString& conversationId)
    {
        chat::TextSendRequest request;
        request.providedMessageId = receiveId();
        EXPECT_FALSE(anna->send(text, conversationId, request));
        return *request.providedMessageId;
    }
    // B's reactions on a message, as emoji to users.
    QMap<QString, QStringList> reactionsAtB(const QString& id)
    {
        QMap<QString, QStringList> out;
        const auto row = stored(id);
        if (!row) return out;
        for (const auto& [emoji, users] : chat::MessageReactions::_parseReactionsJson(row->reactions))
            out.insert(emoji, users);
        return out;
    }

    std::unique_ptr<SendingUser> anna;
    QString talk;
};

TEST_F(SendReceiveStandin, OfflineTextsArriveOnceEachInTheSendersOrderAndAResendStaysOneCopy)
{
    const chat::Chat team = settled(anna->data->createGroupConversation(QStringLiteral("Team"), {b.id, c->id()}));
    const auto bootstrapped = await<QStringList>([&](QObject* ctx, auto d) {
        anna->groupKeys->bootstrapGroupEpochOneIfAbsent(team.id, anna->user.id, {b.id, c->id()}, ctx, d);
    });
    ASSERT_TRUE(bootstrapped.ok()) << bootstrapped.error.toStdString();

    anna->network.down = true;
    anna->restart();  // offline from the start: not even the group key is in memory
    QStringList direct, group;
    for (int i = 1; i <= 5; ++i) {
        direct << offlineText(QStringLiteral("direct %1").arg(i), talk);
        group << offlineText(QStringLiteral("group %1").arg(i), team.id);
    }
    anna->network.down = false;
    anna->clockShiftMs += backend::SupabaseQueryService::kCircuitOpenMs + 1000;
    settled(anna->outbox->resendPending());

    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCount(talk) == 5 && storedCount(team.id) == 5; }, 30000))
        << storedCount(talk) << " " << storedCount(team.id);
    EXPECT_EQ(orderAtB(talk), direct);
    EXPECT_EQ(orderAtB(team.id), group);
    EXPECT_EQ(stored(direct.last())->content, QStringLiteral("direct 5"));
    EXPECT_EQ(stored(group.first())->content, QStringLiteral("group 1"));
    for (const QString& id : direct + group) EXPECT_EQ(notificationsFor(id), 1) << id.toStdString();

    // On the server, killed before A marked it "sent": resent at A's next start, still one copy at B.
    anna->exec(QStringLiteral("UPDATE messages SET status = 'sending' WHERE id = '%1'").arg(direct.first()));
    anna->restart();
    settled(anna->outbox->resendPending());
    // The server's status by now: B has it, so "delivered" (or "read").
    EXPECT_TRUE((QStringList{"sent", "delivered", "read"}).contains(anna->local(direct.first())->status))
        << anna->local(direct.first())->status.toStdString();
    EXPECT_EQ(storedCount(talk), 5);
    EXPECT_EQ(notificationsFor(direct.first()), 1);
}

TEST_F(SendReceiveStandin, ReactionChangesAndAForwardReachTheReceiver)
{
    chat::TextSendRequest request;
    request.providedMessageId = receiveId();
    ASSERT_TRUE(anna->send(QStringLiteral("react to me"), talk, request));
    const QString target = *request.providedMessageId;
    ASSERT_TRUE(waitStored(target));

    chat::ReactionSender reactions(*anna->data, *anna->encryption, *anna->groupKeys, *anna->rest, *anna->queries,
                                   anna->user.id);
    const QString up = QStringLiteral("👍");
    const QString heart = QStringLiteral("❤️");
    const QStringList byAnna{anna->user.id};
    ASSERT_TRUE(settled(reactions.toggleReaction(target, up)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reactionsAtB(target) == QMap<QString, QStringList>{{up, byAnna}}; }, 20000));
    ASSERT_TRUE(settled(reactions.toggleReaction(target, up)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reactionsAtB(target).isEmpty(); }, 20000));
    ASSERT_TRUE(settled(reactions.toggleReaction(target, up)));
    ASSERT_TRUE(settled(reactions.toggleReaction(target, heart)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reactionsAtB(target) == QMap<QString, QStringList>{{heart, byAnna}}; }, 20000))
        << reactionsAtB(target).keys().join(u' ').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return chatRow(talk)->lastMessageText == QStringLiteral("Reacted ❤️ to your message"); },
                                20000));

    chat::Message source;
    source.id = receiveId();
    source.conversationId = receiveId();
    source.senderId = c->id();
    source.type = QStringLiteral("text");
    source.content = QStringLiteral("the original");
    source.forwardCount = 2;
    chat::MessageForwarder forwarder(*anna->sender, anna->user.id);
    const auto results = settled(forwarder.forwardMessage(source, {talk}, QStringLiteral("look")));
    ASSERT_EQ(results.size(), 1);
    ASSERT_TRUE(results[0].second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCount(talk) == 2; }, 20000));
    const QStringList ids = orderAtB(talk);
    const auto forwarded = stored(ids.last());
    ASSERT_TRUE(forwarded.has_value());
    EXPECT_EQ(forwarded->content, QStringLiteral("look\n\nthe original"));
    EXPECT_TRUE(forwarded->isForwarded);
    EXPECT_EQ(forwarded->forwardCount, 3);
}

}  // namespace
}  // namespace orvo::test
