// Read ticks between users A and B on the backend stand-in, B's client going
// through a loopback proxy of its own: a group conversation read in batches
// of 100 with delivery receipts, a direct one in one call without them, reads
// kept through a time offline and sent once the connection is back, and a
// late delivery that leaves a read row read. B's chat file records every
// status change; none steps back.
#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/database/tables/users_tables.h"
#include "chat/services/chat_current_user.h"
#include "chat/services/delivery_acknowledgment_service.h"
#include "chat/services/message_status_manager.h"
#include "chat/services/status_retry_queue_service.h"
#include "chat/services/status_rpc.h"
#include "tests/backend/standin_suite.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/chat/support/status_history.h"
#include "tests/chat/support/chat_peer_process.h"
#include "tests/chat/support/status_reader_device.h"
#include "tests/support/loopback_proxy.h"

#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <atomic>

namespace orvo::test {
namespace {

using chat::StatusUpdateSource;

// Braces are left out, so an id is the bare 36-character text that goes unchanged into JSON rows,
// request paths and peer commands.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// A exists only as a user on the server, and A's rows are posted directly with the service key. B
// is a whole device with its own database, status manager and proxy. Cutting B's proxy takes only
// B offline, while the checks keep reading the server directly.
class MessageStatusStandinTest : public StandinSuite {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test meets a null `server`
        // or a `b` that was never built.
        if (!server) GTEST_SKIP() << startError.toStdString();
        a = server->createUser(QStringLiteral("anna"));
        b = std::make_unique<ReaderDevice>(server->url(), server->anonKey(), server->createUser(QStringLiteral("ben")));
        // A fatal failure here stops the test before its body, since each later step on B's device
        // relies on a signed-in session.
        ASSERT_TRUE(b->signedIn);
    }

    // A conversation of A and B with `count` messages from A, as the server and B's device hold them.
    QStringList conversationFromA(bool group, int count, QString* conversation)
    {
        // The server's rows come first and the device then stores the same ids, so a status B
        // reports names a message the server already has.
        const QStringList ids = serverConversationFromA(group, count, b->user.id, conversation);
        b->storeReceived(*conversation, group, a.id, ids);
        return ids;
    }
    // Writes the server side alone. The reader is a parameter because the restart test uses
    // another user, whose own process keeps the local copy.
    QStringList serverConversationFromA(bool group, int count, const QString& reader, QString* conversation)
    {
        *conversation = newId();
        post(QStringLiteral("conversations"), QJsonArray{QJsonObject{{QStringLiteral("id"), *conversation},
                                                                     {QStringLiteral("is_group"), group},
                                                                     {QStringLiteral("created_by"), a.id}}});
        QJsonArray members;
        for (const QString& id : {a.id, reader}) {
            members.append(QJsonObject{{QStringLiteral("conversation_id"), *conversation}, {QStringLiteral("user_id"), id}});
        }
        post(QStringLiteral("participants"), members);
        QStringList ids;
        QJsonArray rows;
        // Rows start as delivered and without a read time, so readOnServer begins at 0 and every
        // row counted later was moved by the reader under test.
        for (int i = 0; i < count; ++i) {
            ids << newId();
            rows.append(QJsonObject{{QStringLiteral("id"), ids.last()}, {QStringLiteral("conversation_id"), *conversation},
                                    {QStringLiteral("sender_id"), a.id}, {QStringLiteral("content"), QStringLiteral("hi")},
                                    {QStringLiteral("status"), QStringLiteral("delivered")}});
        }
        post(QStringLiteral("messages"), rows);
        return ids;
    }
    void post(const QString& table, const QJsonArray& rows)
    {
        const auto answer = server->sendJson("POST", QStringLiteral("/rest/v1/") + table, QJsonDocument(rows),
                                             server->serviceKey());
        // An ASSERT in a helper leaves only the helper. The failure is recorded and the calling
        // test runs on.
        ASSERT_LT(answer.status, 300) << answer.body.toStdString();
    }
    QJsonArray serviceRows(const QString& path)
    {
        // A body that is not a JSON array turns into an empty array, so the counting helpers then
        // answer 0.
        return server->send("GET", QStringLiteral("/rest/v1/") + path, {}, server->serviceKey()).json().array();
    }
    // The server's rows of the conversation: how many are read with a read time.
    int readOnServer(const QString& conversation)
    {
        int read = 0;
        for (const QJsonValue& row : serviceRows(
                 QStringLiteral("messages?select=status,read_at&conversation_id=eq.") + conversation)) {
            const QJsonObject o = row.toObject();
            // Both halves must hold: a row marked read whose read_at is still null is not counted.
            // The select names both columns, so each is present in the row.
            if (o.value(QStringLiteral("status")) == QStringLiteral("read") && !o.value(QStringLiteral("read_at")).isNull())
                ++read;
        }
        return read;
    }
    int receiptsOf(const QString& conversation)
    {
        // The inner join lets the filter on the message's conversation remove receipt rows as
        // well. Receipts carry no conversation in this query, so it has to be reached through the
        // message.
        return int(serviceRows(QStringLiteral("message_delivery_receipts?select=message_id,status,messages!inner(conversation_id)"
                                              "&status=eq.read&user_id=eq.%1&messages.conversation_id=eq.%2")
                                   .arg(b->user.id, conversation))
                       .size());
    }
    // Waits by running the event loop, so that replies and timers of objects on this thread can
    // still be handled; blocking on the future would hold them up.
    template <typename T>
    static T await(QFuture<T> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000));
        // result() is asked only when a result is there. A timeout, or a future that ended without
        // a result, gives T() instead, which is false for the bool futures used here.
        return future.isFinished() && future.resultCount() > 0 ? future.result() : T();
    }

    StandinProcess::User a;
    // Held by pointer because the device can be built only in SetUp, once the server's address and
    // key are known.
    std::unique_ptr<ReaderDevice> b;
};

TEST_F(MessageStatusStandinTest, AGroupIsReadInBatchesOfAHundredWithReceiptsADirectOneInOneCallWithout)
{
    QString group;
    // 250 messages make two full batches and a remainder: 100 + 100 + 50. This covers both the
    // limit and the short last batch.
    conversationFromA(true, 250, &group);
    EXPECT_TRUE(await(b->manager->markConversationAsRead(group)));
    EXPECT_EQ(b->batchSizes, (QList<int>{100, 100, 50}));
    EXPECT_EQ(readOnServer(group), 250);
    // The receipts are polled for, unlike the read rows above, because they may arrive after the
    // future has finished. The count is printed if they never reach 250.
    EXPECT_TRUE(QTest::qWaitFor([&] { return receiptsOf(group) == 250; }, 15000)) << receiptsOf(group);

    QString direct;
    conversationFromA(false, 30, &direct);
    // The list keeps growing over the device's life, so the group's three sizes must go before the
    // direct conversation is measured.
    b->batchSizes.clear();
    EXPECT_TRUE(await(b->manager->markConversationAsRead(direct)));
    EXPECT_EQ(b->batchSizes, QList<int>{30});
    EXPECT_EQ(readOnServer(direct), 30);
    QTest::qWait(0);
    // The 30 rows were read on the server just as the group's were, yet a direct conversation
    // leaves no receipt rows behind.
    EXPECT_EQ(receiptsOf(direct), 0);
    EXPECT_EQ(StatusHistory::stepsBack(*b->database), QStringList());
}

TEST_F(MessageStatusStandinTest, ReadsMadeOfflineReachTheServerOnceTheConnectionIsBack)
{
    QString direct;
    conversationFromA(false, 30, &direct);
    b->proxy->refuse();
    // Marking answers true although the server cannot be reached: the result stands for the reads
    // being taken on, not for their arrival.
    EXPECT_TRUE(await(b->manager->markConversationAsRead(direct)));
    // The queue holds one entry for each message, not one for the failed call, hence 30.
    EXPECT_EQ(b->queueSize(QStringLiteral("batch_read_failed")), 30);
    EXPECT_EQ(readOnServer(direct), 0);

    // Offline until the queue's runs have failed twice for every entry.
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->failedRunsAtLeast(2) == 30; }, 20000));
    // The failed runs leave the server untouched, and the entries must outlast them to be sent
    // below.
    EXPECT_EQ(readOnServer(direct), 0);
    ASSERT_TRUE(b->proxy->allow());
    // Nothing here starts the queue or marks the messages again, so its own next run has to send
    // them. An empty queue is the sign that the server can be counted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->queueSize(QStringLiteral("batch_read_failed")) == 0; }, 20000));
    EXPECT_EQ(readOnServer(direct), 30);
    EXPECT_EQ(StatusHistory::stepsBack(*b->database), QStringList());
}

TEST_F(MessageStatusStandinTest, ALateDeliveryLeavesAReadRowRead)
{
    QString direct;
    const QStringList ids = conversationFromA(false, 1, &direct);
    EXPECT_TRUE(await(b->manager->markConversationAsRead(direct)));
    // Fatal, because the late delivery proves something only if the row is already read.
    ASSERT_EQ(readOnServer(direct), 1);
    const QJsonArray late{QJsonObject{{QStringLiteral("message_id"), ids.first()},
                                      {QStringLiteral("status"), QStringLiteral("delivered")},
                                      {QStringLiteral("delivered_at"), QStringLiteral("2026-01-01T00:00:00.000Z")}}};
    std::optional<QJsonObject> answer;
    QObject context;
    // The call goes straight to the status procedure, past B's manager, so it is the backend's
    // answer to a backward step that is tested.
    b->rpc->updateMessageStatusBatch(late, std::nullopt, &context, [&](const QJsonObject& o) { answer = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 15000));
    // A delivery that comes too late still counts as a success; the row simply stays read.
    EXPECT_TRUE(answer->value(QStringLiteral("success")).toBool());
    EXPECT_EQ(readOnServer(direct), 1);

    // Refused outright: every payload failed.
    b->proxy->refuse();
    // Without the reset the wait below would end at once on the first call's answer.
    answer.reset();
    b->rpc->updateMessageStatusBatch(late, std::nullopt, &context, [&](const QJsonObject& o) { answer = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 15000));
    // The refused connection still produces an answer in the usual shape, with success false and 1
    // of 1 updates failed, so the caller is not left waiting.
    EXPECT_EQ(*answer, chat::StatusRpc::failedAnswer(1));

    // A caller living on another thread (the service's) hears the answer there.
    ASSERT_TRUE(b->proxy->allow());
    QThread worker;
    worker.start();
    QObject away;
    // The receiver now belongs to the worker, whose default run() keeps an event loop going in
    // which the answer can be delivered.
    away.moveToThread(&worker);
    // Atomic because the worker writes it while this thread polls it.
    std::atomic<QThread*> heardOn{nullptr};
    b->rpc->updateMessageStatusBatch(late, std::nullopt, &away,
                                     [&](const QJsonObject&) { heardOn = QThread::currentThread(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return heardOn.load() != nullptr; }, 15000));
    EXPECT_EQ(heardOn.load(), &worker);
    worker.quit();
    // The thread must have ended before `worker` is destroyed, since destroying a running QThread
    // aborts the program.
    worker.wait();
}

// The reader lives in a process of its own so that it can be killed outright. What the second
// process sends can then come only from the database file.
TEST_F(MessageStatusStandinTest, AReaderKilledWhileOfflineSendsItsReadsAfterARestart)
{
    const StandinProcess::User cleo = server->createUser(QStringLiteral("cleo"));
    QString direct;
    const QStringList ids = serverConversationFromA(false, 30, cleo.id, &direct);
    LoopbackProxy proxy(QUrl(server->url()).port());
    ASSERT_TRUE(proxy.start());
    QTemporaryDir folder;
    // Both starts get the same arguments, above all the same database path, which is how the
    // second process finds the entries the first one queued.
    const QStringList arguments{proxy.url(), QString::fromUtf8(server->anonKey()), cleo.id, cleo.email, cleo.password,
                                folder.filePath(QStringLiteral("orvo_chat.db"))};
    QString error;
    auto peer = std::make_unique<ChatPeerProcess>();
    ASSERT_TRUE(peer->start(QStringLiteral(ORVO_CHAT_STATUS_PEER), arguments, &error)) << error.toStdString();
    EXPECT_EQ(peer->command(QStringLiteral("store %1 0 %2 %3").arg(direct, a.id, ids.join(QLatin1Char(',')))), QString());

    proxy.refuse();
    EXPECT_EQ(peer->command(QStringLiteral("markRead ") + direct), QStringLiteral("true"));
    EXPECT_EQ(peer->command(QStringLiteral("queueSize batch_read_failed")), QStringLiteral("30"));
    peer->kill();  // the program ends while the reads wait

    // The connection is restored while no reader is running, so nothing is sent until the new
    // process starts its queue.
    ASSERT_TRUE(proxy.allow());
    peer = std::make_unique<ChatPeerProcess>();
    ASSERT_TRUE(peer->start(QStringLiteral(ORVO_CHAT_STATUS_PEER), arguments, &error)) << error.toStdString();
    // The peer runs its queue only on this command. The messages are not stored or marked again,
    // so the 30 reads must come out of the file.
    EXPECT_EQ(peer->command(QStringLiteral("startQueue")), QString());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return peer->command(QStringLiteral("queueSize batch_read_failed")) == QLatin1String("0"); }, 30000));
    EXPECT_EQ(readOnServer(direct), 30);
}

}  // namespace
}  // namespace orvo::test
