// B signs out and in again on the same device, as the program does it: the
// chat facade disposed, the backend session signed out, the user's chat file
// closed with his session, then a new sign-in opening the same file with the
// same keyring. Every row of his chat file reads afterwards as it did before
// (his own texts and the others', a group's, a reaction, a reply), and the
// next messages are new ones: notified and counted, the earlier ones not again.
#include "chat/database/chat_queries.h"
#include "chat/services/message_sender.h"
#include "chat/services/chat_sending.h"
#include "tests/chat/services/receive_standin_fixture.h"

#include <QMap>

namespace orvo::test {
namespace {

class SignOutSignInStandin : public ReceiveStandin {
protected:
    // Every row of the tables the history lives in, each as its columns' text.
    // Not compared: when a chat row was last looked at (each start's
    // membership pass writes it) and the signed-in user's own profile row,
    // which every start writes afresh; a restart writes them just the same.
    QMap<QString, QStringList> snapshot()
    {
        auto read = database->run([](chat::ChatDatabaseBase& db) {
            QMap<QString, QStringList> tables;
            const std::pair<const char*, const char*> sources[] = {
                {"messages", "SELECT * FROM messages ORDER BY id"},
                {"chats", "SELECT * FROM chats ORDER BY id"},
                {"users", "SELECT * FROM users WHERE is_current_user = 0 ORDER BY id"}};
            for (const auto& [table, query] : sources) {
                QStringList rows;
                for (const auto& row : db.connection().query(query)) {
                    QStringList cells;
                    for (int i = 0; i < row.size(); ++i)
                        if (!(qstrcmp(table, "chats") == 0 && row.nameAt(i) == QLatin1String("updated_at")))
                            cells << row.nameAt(i) + QLatin1Char('=') + row.valueAt(i).toDebugString();
                    rows << cells.join(QLatin1String(" | "));
                }
                tables.insert(QString::fromLatin1(table), rows);
            }
            return tables;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 15000));
        return read.result();
    }
    int unread(const QString& chatId)
    {
        const std::optional<chat::Chat> chat = chatRow(chatId);
        return chat ? int(chat->unreadCount) : -1;
    }
    QString sendAsB(const QString& text, const QString& conversationId)
    {
        chat::TextSendRequest request;
        request.providedMessageId = receiveId();
        request.content = text;
        request.conversationId = conversationId;
        auto sent = facade->session()->sending()->sender().sendMessage(request);
        EXPECT_TRUE(QTest::qWaitFor([&] { return sent.isFinished(); }, 60000));
        EXPECT_TRUE(sent.result()) << text.toStdString();
        return *request.providedMessageId;
    }
    // What the profile menu's sign-out and the login page's sign-in do to the chat.
    void signOutAndIn()
    {
        auto disposed = facade->dispose();
        ASSERT_TRUE(QTest::qWaitFor([&] { return disposed.isFinished(); }, 30000));
        facade.reset();
        std::optional<std::optional<backend::BackendError>> out;
        session->signOut(nullptr, [&](const auto& e) { out = e; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return out.has_value(); }, 15000));
        const QString file = database->filePath();
        database.reset();
        chat::OrvoChat::resetForTests();
        chat::DiagnosticLogBuffer::clear();
        {
            QMutexLocker lock(&record.mutex);
            record.shown.clear();
        }
        std::optional<std::optional<backend::BackendError>> in;
        session->signInWithPassword(b.email, b.password, nullptr, [&](const auto& e) { in = e; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return in.has_value(); }, 15000));
        ASSERT_FALSE(in->has_value());
        database = std::make_shared<chat::ChatDatabase>(file);
        startB();
    }
    QJsonObject groupText(const QString& team, const chat::GroupSendKey& key, const QString& text)
    {
        const chat::EncryptedData sealed = chat::GroupKeyService::encryptGroupMessage(text, key.groupKey);
        return QJsonObject{{"id", receiveId()}, {"conversation_id", team}, {"sender_id", a->id()}, {"content", ""},
                           {"message_type", "text"}, {"is_encrypted", true}, {"encrypted_content", sealed.encrypted},
                           {"encryption_metadata", QJsonObject{{"iv", sealed.iv}}}, {"encryption_epoch", key.epoch},
                           {"status", "sent"}};
    }
};

TEST_F(SignOutSignInStandin, TheChatFileReadsAsBeforeAndOnlyNewMessagesNotifyAndCount)
{
    const QString talk = direct();
    const QString team = group();
    const chat::GroupSendKey teamKey = a->groupKey(team);

    QStringList received;
    received << send(sealedText(*a, talk, QStringLiteral("Hello Ben")));
    ASSERT_TRUE(waitStored(received.last()));
    const QString mine = sendAsB(QStringLiteral("Hi Anna, all good"), talk);
    QJsonObject reply = sealedText(*a, talk, QStringLiteral("Glad to hear"));
    reply.insert(QStringLiteral("reply_to_message_id"), mine);
    received << send(reply);
    received << send(plainRow(a->id(), talk, {{"message_type", "reaction"}, {"content", "👍"}, {"reply_to_message_id", mine}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(mine) && stored(mine)->reactions.contains(QString::fromUtf8("👍")); }, 20000));
    received << send(groupText(team, teamKey, QStringLiteral("Team meeting at nine")));
    received << send(groupText(team, teamKey, QStringLiteral("Bring the figures")));
    const QString ownInGroup = sendAsB(QStringLiteral("I will"), team);
    for (const QString& id : {received[0], received[1], received[3], received[4]}) ASSERT_TRUE(waitStored(id)) << id.toStdString();
    ASSERT_EQ(stored(received[3])->content, std::optional(QStringLiteral("Team meeting at nine")));
    // Read before the sign-out: nothing of these counts or notifies again.
    auto readTalk = chat::ChatQueries(*database).markChatAsRead(talk);
    auto readTeam = chat::ChatQueries(*database).markChatAsRead(team);
    ASSERT_TRUE(QTest::qWaitFor([&] { return readTalk.isFinished() && readTeam.isFinished(); }, 15000));
    ASSERT_TRUE(runSync());
    const QMap<QString, QStringList> before = snapshot();
    ASSERT_EQ(unread(talk), 0);
    ASSERT_EQ(unread(team), 0);

    signOutAndIn();
    ASSERT_TRUE(runSync());
    // What the sign-in's backfill, own-history restore and recovery would write is written by now.
    ASSERT_TRUE(runSync());
    const QMap<QString, QStringList> after = snapshot();
    for (const QString& table : before.keys()) {
        const QStringList& was = before.value(table);
        const QStringList& is = after.value(table);
        EXPECT_EQ(is.size(), was.size()) << table.toStdString();
        for (qsizetype i = 0; i < std::min(was.size(), is.size()); ++i)
            EXPECT_EQ(is.at(i).toStdString(), was.at(i).toStdString()) << table.toStdString() << " row " << i;
    }
    EXPECT_EQ(stored(mine)->content, std::optional(QStringLiteral("Hi Anna, all good")));
    EXPECT_EQ(stored(ownInGroup)->content, std::optional(QStringLiteral("I will")));
    EXPECT_TRUE(record.notifications().isEmpty()) << "notified again: " << record.notifications().first().messageId.toStdString();

    // New messages after the sign-in: two in the direct chat, one in the group.
    const QString first = send(sealedText(*a, talk, QStringLiteral("Are you there?")));
    const QString second = send(sealedText(*a, talk, QStringLiteral("Call me")));
    const QString third = send(groupText(team, teamKey, QStringLiteral("Moved to ten")));
    for (const QString& id : {first, second, third}) ASSERT_TRUE(waitStored(id)) << id.toStdString();
    EXPECT_EQ(stored(second)->content, std::optional(QStringLiteral("Call me")));
    EXPECT_EQ(stored(third)->content, std::optional(QStringLiteral("Moved to ten")));
    EXPECT_EQ(unread(talk), 2);
    EXPECT_EQ(unread(team), 1);
    EXPECT_EQ(chatRow(talk)->lastMessageId, std::optional(second));
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.notifications().size() >= 3; }, 15000));
    QStringList notified;
    for (const auto& shown : record.notifications()) notified << shown.messageId;
    notified.sort();
    QStringList expected{first, second, third};
    expected.sort();
    EXPECT_EQ(notified, expected);
}

}  // namespace
}  // namespace orvo::test
