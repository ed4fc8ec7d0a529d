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
#include "tests/backend/standin_process.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/chat/support/status_history.h"
#include "tests/support/loopback_proxy.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

namespace orvo::test {
namespace {

using chat::StatusUpdateSource;

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The waits of the status services, a hundred times shorter.
chat::StatusTimings shortTimings()
{
    chat::StatusTimings t;
    t.ackRetryBaseMs = 5;
    t.retryFirstDelayMs = 50;
    t.retryBaseDelayMs = 50;
    t.retryMaxDelayMs = 6000;
    t.retryTimerSlackMs = 1;
    return t;
}

// User B's side: a session through B's own proxy, a chat file and the status services.
struct ReaderDevice {
    ReaderDevice(StandinProcess& server, const StandinProcess::User& who) : user(who), me(who.id)
    {
        proxy = std::make_unique<LoopbackProxy>(QUrl(server.url()).port());
        EXPECT_TRUE(proxy->start());
        session = std::make_unique<backend::BackendSession>(backend::BackendConfig{QUrl(proxy->url()), server.anonKey()},
                                                            store, &network);
        std::optional<std::optional<backend::BackendError>> signedIn;
        session->signInWithPassword(user.email, user.password, nullptr, [&](const auto& e) { signedIn = e; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return signedIn.has_value(); }, 15000));
        rest = std::make_unique<backend::RestClient>(*session);
        rpc = std::make_unique<chat::StatusRpc>(*rest);
        database = std::make_unique<chat::ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));
        StatusHistory::install(*database);
        auto sender = [this, send = rpc->sender()](const QJsonArray& payloads, const std::optional<QSet<QString>>& groups,
                                                   QObject* context, chat::StatusBatchAnswer done) {
            batchSizes << int(payloads.size());
            send(payloads, groups, context, std::move(done));
        };
        acks = std::make_unique<chat::DeliveryAcknowledgmentService>(*database, me, sender, chat::StatusClock::system(),
                                                                     shortTimings());
        queue = std::make_unique<chat::StatusRetryQueueService>(*database, chat::StatusClock::system(), shortTimings());
        manager = std::make_unique<chat::MessageStatusManager>(*database, *acks, queue.get(), me,
                                                               chat::StatusClock::system(), shortTimings());
        queue->setSharedServices(acks.get(), manager.get());
        database
            ->run([id = user.id](chat::ChatDatabaseBase& db) {
                auto row = chat::UsersCompanion::insert(id, QStringLiteral("reader"), QStringLiteral("B"),
                                                        QStringLiteral("light"));
                row.isCurrentUser = true;
                db.users().insert(row);
            })
            .waitForFinished();
    }
    // The conversation and A's messages as B's device stored them on arrival.
    void storeReceived(const QString& conversation, bool group, const QString& sender, const QStringList& ids)
    {
        database
            ->run([=](chat::ChatDatabaseBase& db) {
                db.chats().insert(chat::ChatsCompanion::insert(conversation, group ? QStringLiteral("group")
                                                                                   : QStringLiteral("direct"),
                                                               QStringLiteral("[]"), QStringLiteral("{}"),
                                                               QStringLiteral("[]"), QStringLiteral("{}")));
                int n = 0;
                for (const QString& id : ids) {
                    auto m = chat::MessagesCompanion::insert(id, conversation, sender, QStringLiteral("text"),
                                                             QStringLiteral("delivered"), QStringLiteral("{}"),
                                                             QStringLiteral("[]"), QStringLiteral("[]"));
                    m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'700'000'000 + ++n, true);
                    m.deliveredAt = std::optional(sql::DateTime::fromSecsSinceEpoch(1'700'000'500, true));
                    db.messages().insert(m);
                }
            })
            .waitForFinished();
    }
    int queueSize(const QString& source)
    {
        return database
            ->run([source](chat::ChatDatabaseBase& db) {
                return int(db.connection()
                               .queryValue("SELECT COUNT(*) FROM status_retry_queue WHERE source = ?", {source})
                               ->integer());
            })
            .result();
    }

    int failedRunsAtLeast(int runs)
    {
        return database
            ->run([runs](chat::ChatDatabaseBase& db) {
                return int(db.connection()
                               .queryValue("SELECT COUNT(*) FROM status_retry_queue WHERE retry_count >= ?", {runs})
                               ->integer());
            })
            .result();
    }

    StandinProcess::User user;
    chat::FixedChatCurrentUser me;
    QTemporaryDir dir;
    DeviceStore store;
    QNetworkAccessManager network;
    std::unique_ptr<LoopbackProxy> proxy;
    std::unique_ptr<backend::BackendSession> session;
    std::unique_ptr<backend::RestClient> rest;
    std::unique_ptr<chat::StatusRpc> rpc;
    std::unique_ptr<chat::ChatDatabase> database;
    std::unique_ptr<chat::DeliveryAcknowledgmentService> acks;
    std::unique_ptr<chat::StatusRetryQueueService> queue;
    std::unique_ptr<chat::MessageStatusManager> manager;
    QList<int> batchSizes;
};

class MessageStatusStandinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new StandinProcess;
        if (!server->start({}, &startError)) {
            delete server;
            server = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server) GTEST_SKIP() << startError.toStdString();
        a = server->createUser(QStringLiteral("anna"));
        b = std::make_unique<ReaderDevice>(*server, server->createUser(QStringLiteral("ben")));
    }

    // A conversation of A and B with `count` messages from A, as the server holds them.
    QStringList conversationFromA(bool group, int count, QString* conversation)
    {
        *conversation = newId();
        post(QStringLiteral("conversations"), QJsonArray{QJsonObject{{QStringLiteral("id"), *conversation},
                                                                     {QStringLiteral("is_group"), group},
                                                                     {QStringLiteral("created_by"), a.id}}});
        QJsonArray members;
        for (const QString& id : {a.id, b->user.id}) {
            members.append(QJsonObject{{QStringLiteral("conversation_id"), *conversation}, {QStringLiteral("user_id"), id}});
        }
        post(QStringLiteral("participants"), members);
        QStringList ids;
        QJsonArray rows;
        for (int i = 0; i < count; ++i) {
            ids << newId();
            rows.append(QJsonObject{{QStringLiteral("id"), ids.last()}, {QStringLiteral("conversation_id"), *conversation},
                                    {QStringLiteral("sender_id"), a.id}, {QStringLiteral("content"), QStringLiteral("hi")},
                                    {QStringLiteral("status"), QStringLiteral("delivered")}});
        }
        post(QStringLiteral("messages"), rows);
        b->storeReceived(*conversation, group, a.id, ids);
        return ids;
    }
    void post(const QString& table, const QJsonArray& rows)
    {
        const auto answer = server->sendJson("POST", QStringLiteral("/rest/v1/") + table, QJsonDocument(rows),
                                             server->serviceKey());
        ASSERT_LT(answer.status, 300) << answer.body.toStdString();
    }
    QJsonArray serviceRows(const QString& path)
    {
        return server->send("GET", QStringLiteral("/rest/v1/") + path, {}, server->serviceKey()).json().array();
    }
    // The server's rows of the conversation: how many are read with a read time.
    int readOnServer(const QString& conversation)
    {
        int read = 0;
        for (const QJsonValue& row : serviceRows(
                 QStringLiteral("messages?select=status,read_at&conversation_id=eq.") + conversation)) {
            const QJsonObject o = row.toObject();
            if (o.value(QStringLiteral("status")) == QStringLiteral("read") && !o.value(QStringLiteral("read_at")).isNull())
                ++read;
        }
        return read;
    }
    int receiptsOf(const QString& conversation)
    {
        return int(serviceRows(QStringLiteral("message_delivery_receipts?select=message_id,status,messages!inner(conversation_id)"
                                              "&status=eq.read&user_id=eq.%1&messages.conversation_id=eq.%2")
                                   .arg(b->user.id, conversation))
                       .size());
    }
    template <typename T>
    static T await(QFuture<T> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000));
        return future.isFinished() && future.resultCount() > 0 ? future.result() : T();
    }

    static inline StandinProcess* server = nullptr;
    static inline QString startError;
    StandinProcess::User a;
    std::unique_ptr<ReaderDevice> b;
};

TEST_F(MessageStatusStandinTest, AGroupIsReadInBatchesOfAHundredWithReceiptsADirectOneInOneCallWithout)
{
    QString group;
    conversationFromA(true, 250, &group);
    EXPECT_TRUE(await(b->manager->markConversationAsRead(group)));
    EXPECT_EQ(b->batchSizes, (QList<int>{100, 100, 50}));
    EXPECT_EQ(readOnServer(group), 250);
    EXPECT_TRUE(QTest::qWaitFor([&] { return receiptsOf(group) == 250; }, 15000)) << receiptsOf(group);

    QString direct;
    conversationFromA(false, 30, &direct);
    b->batchSizes.clear();
    EXPECT_TRUE(await(b->manager->markConversationAsRead(direct)));
    EXPECT_EQ(b->batchSizes, QList<int>{30});
    EXPECT_EQ(readOnServer(direct), 30);
    QTest::qWait(0);
    EXPECT_EQ(receiptsOf(direct), 0);
    EXPECT_EQ(StatusHistory::stepsBack(*b->database), QStringList());
}

TEST_F(MessageStatusStandinTest, ReadsMadeOfflineReachTheServerOnceTheConnectionIsBack)
{
    QString direct;
    conversationFromA(false, 30, &direct);
    b->proxy->refuse();
    EXPECT_TRUE(await(b->manager->markConversationAsRead(direct)));
    EXPECT_EQ(b->queueSize(QStringLiteral("batch_read_failed")), 30);
    EXPECT_EQ(readOnServer(direct), 0);

    // Offline until the queue's runs have failed twice for every entry.
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->failedRunsAtLeast(2) == 30; }, 20000));
    EXPECT_EQ(readOnServer(direct), 0);
    ASSERT_TRUE(b->proxy->allow());
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->queueSize(QStringLiteral("batch_read_failed")) == 0; }, 20000));
    EXPECT_EQ(readOnServer(direct), 30);
    EXPECT_EQ(StatusHistory::stepsBack(*b->database), QStringList());
}

TEST_F(MessageStatusStandinTest, ALateDeliveryLeavesAReadRowRead)
{
    QString direct;
    const QStringList ids = conversationFromA(false, 1, &direct);
    EXPECT_TRUE(await(b->manager->markConversationAsRead(direct)));
    ASSERT_EQ(readOnServer(direct), 1);
    const QJsonArray late{QJsonObject{{QStringLiteral("message_id"), ids.first()},
                                      {QStringLiteral("status"), QStringLiteral("delivered")},
                                      {QStringLiteral("delivered_at"), QStringLiteral("2026-01-01T00:00:00.000Z")}}};
    std::optional<QJsonObject> answer;
    QObject context;
    b->rpc->updateMessageStatusBatch(late, std::nullopt, &context, [&](const QJsonObject& o) { answer = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 15000));
    EXPECT_TRUE(answer->value(QStringLiteral("success")).toBool());
    EXPECT_EQ(readOnServer(direct), 1);

    // Refused outright: every payload failed.
    b->proxy->refuse();
    answer.reset();
    b->rpc->updateMessageStatusBatch(late, std::nullopt, &context, [&](const QJsonObject& o) { answer = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 15000));
    EXPECT_EQ(*answer, chat::StatusRpc::failedAnswer(1));
}

}  // namespace
}  // namespace orvo::test
