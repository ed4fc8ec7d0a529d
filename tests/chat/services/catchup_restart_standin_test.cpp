// The backend stand-in killed in the middle of a conversation and started
// again (same port, database and signing secret): what A's client sent
// before, while it was gone (from its outbox) and after all reach B once, in
// A's order. The stand-in has a suite of its own, so no other test sees it go.
// Beside it, B's chat started while the backend was away.
#include "tests/chat/services/receive_standin_fixture.h"
#include "tests/chat/services/sending_user_fixture.h"

namespace orvo::test {
namespace {

class CatchupRestartStandin : public ReceiveStandin {};

TEST_F(CatchupRestartStandin, MessagesBeforeDuringAndAfterAServerRestartAllArriveOnce)
{
    sender_standin::SendingUser alma(*server, server->createUser(QStringLiteral("alma")));
    ASSERT_TRUE(alma.generateKeys());
    Device opener(*server, alma.user);
    Device peer(*server, b);
    const QString talk = directConversation(opener, peer);
    ASSERT_FALSE(talk.isEmpty());
    const auto texts = [&](const QString& word) {
        QStringList list;
        for (int i = 0; i < 3; ++i) list << word + QLatin1Char(' ') + QString::number(i);
        return list;
    };
    for (const QString& text : texts(QStringLiteral("before"))) ASSERT_TRUE(alma.send(text, talk));
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCount(talk) == 3; }, 30000));

    const int closedBefore = logged(QStringLiteral("REALTIME: Channel"));
    server->kill();
    // B's channel sees the server go; A's texts wait "sending" in the outbox.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("REALTIME: Channel")) > closedBefore; }, 30000));
    for (const QString& text : texts(QStringLiteral("during"))) (void)alma.send(text, talk);
    const auto localTexts = [&] {
        QHash<QString, QString> byText;
        for (const chat::Message& m : alma.localMessages(talk)) byText.insert(m.content.value_or(QString()), m.status);
        return byText;
    };
    for (const QString& text : texts(QStringLiteral("during"))) EXPECT_EQ(localTexts().value(text), QStringLiteral("sending"));

    QString error;
    ASSERT_TRUE(server->startAgain(&error)) << error.toStdString();
    // A's client lets the server be for a while after failures; its clock moves past that pause.
    alma.clockShiftMs += backend::SupabaseQueryService::kCircuitOpenMs + 1000;
    sender_standin::settled(alma.outbox->resendPending());
    for (const QString& text : texts(QStringLiteral("after"))) ASSERT_TRUE(alma.send(text, talk));

    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCount(talk) == 9; }, 60000)) << storedCount(talk);
    QTest::qWait(300);  // a late second copy would land here
    EXPECT_EQ(storedCount(talk), 9);
    const QJsonArray onServer = server->send("GET", QStringLiteral("/rest/v1/messages?select=id&order=created_at,id&conversation_id=eq.") + talk,
                                             {}, server->serviceKey()).json().array();
    ASSERT_EQ(onServer.size(), 9);
    auto read = chat::MessageQueries(*database).getMessagesForChat(talk, 100, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 15000));
    QStringList shown;
    for (const chat::Message& m : read.result()) shown.prepend(m.content.value_or(QString()));
    EXPECT_EQ(shown, texts(QStringLiteral("before")) + texts(QStringLiteral("during")) + texts(QStringLiteral("after")));
    for (const QJsonValue& row : onServer) EXPECT_EQ(notificationsFor(row.toObject().value("id").toString()), 1);
}

// B's chat starts while the backend is out of reach: the start's catch-up
// goes out and fails, and its first channel joins only once the backend is
// back. A row stored before that join still comes at once (the periodic run
// is an hour away here), not only when the periodic run comes round.
class LateJoinStandin : public ReceiveStandin {
protected:
    LateJoinStandin() { startOffline = true; }
    void adjustSetup(chat::ChatSessionSetup& setup) override { setup.timings.periodicSyncMs = 3'600'000; }
};

TEST_F(LateJoinStandin, ARowStoredBeforeTheFirstJoinOfALateChannelArrivesOnceTheBackendIsBack)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return logged(QStringLiteral("Initial backfill sync returned false")) >= 1; }, 60000));
    const QString talk = direct();
    const QString id = send(plainRow(a->id(), talk, {{"content", "while you were away"}}));
    ASSERT_TRUE(proxy->allow());
    ASSERT_TRUE(QTest::qWaitFor([] { return logged(QStringLiteral("✅ REALTIME: Subscribed")) >= 1; }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedCount(talk) == 1; }, 60000));
    EXPECT_EQ(stored(id) ? stored(id)->content : std::nullopt, std::optional(QStringLiteral("while you were away")));
    EXPECT_EQ(notificationsFor(id), 1);
}

}  // namespace
}  // namespace orvo::test
