// A whole wake on the stand-in over the test cluster: the sender's message
// row is read by the callee's push worker, stored, notified and acknowledged
// "delivered" on the server; the same wake again is skipped.
#include "chat/push/incoming_call_screen.h"
#include "chat/push/push_worker.h"
#include "chat/push/wake_sync_records.h"

#include "backend/client/backend_session.h"
#include "backend/client/realtime_client.h"
#include "backend/client/token_refresh_service.h"
#include "backend/client/token_store.h"
#include "chat/database/message_queries.h"
#include "chat/utils/session_refresh_log.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/backend/standin_suite.h"
#include "tests/chat/push/push_test_fixture.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QUuid>

namespace orvo::test {
namespace {


// The wake in this test is for a text message, so the screen has nothing to do; it only fills its
// place in the worker's setup.
class PushWorkerScreen : public chat::IncomingCallScreen {
public:
    void showIncomingCall(const chat::IncomingCallRequest&) override {}
    void endCall(const QString&) override {}
};

// Records what the worker shows, so the test can tell one notification from two after a repeated
// wake.
class PushWorkerNotifications : public chat::PushNotificationPort {
public:
    std::optional<qint64> showGroupedNotification(const chat::IncomingNotification& n) override
    {
        shown << n;
        return shown.size();
    }
    QList<chat::IncomingNotification> shown;
};

// Plays both sides: Anna acts through direct server requests with her own token, while Ben is a
// full device with session, token refresh, realtime client, database and push worker.
class PushWorkerStandin : public StandinSuite {
protected:
    void SetUp() override
    {
        // Without a running server the test is skipped here. `TearDown` is still called, which is
        // harmless because resetting an empty pointer does nothing.
        if (!server) GTEST_SKIP() << startError.toStdString();
        ASSERT_TRUE(dir.isValid());
        anna = server->createUser(QStringLiteral("anna"));
        ben = server->createUser(QStringLiteral("ben"));
        const auto made = server->sendJson("POST", "/rest/v1/rpc/get_or_create_direct_conversation",
                                           QJsonDocument(QJsonObject{{"user1_id", anna.id}, {"user2_id", ben.id}}),
                                           anna.accessToken);
        ASSERT_LT(made.status, 300) << made.body.toStdString();
        // The call answers with a bare JSON string, so the id is taken by removing the quotes and
        // trimming the rest. An object in its place becomes an empty id, which the next line
        // rejects.
        conversation = made.json().isObject() ? QString() : QString::fromUtf8(made.body).remove('"').trimmed();
        ASSERT_FALSE(conversation.isEmpty());

        // Ben's device: the process's one session, not signed in yet; his tokens shared.
        session = std::make_unique<backend::BackendSession>(backend::BackendConfig{QUrl(server->url()), server->anonKey()},
                                                            store, &network);
        refresh = std::make_unique<backend::TokenRefreshService>(*session, store, dir.filePath("token_refresh.lock"),
                                                                 chat::SessionRefreshLog::make(*session, nullptr));
        // The refresh service needs the session in order to be built, so the link back from the
        // session can only be set afterwards.
        session->setRefreshService(refresh.get());
        // The write reports through a callback that refers to this local, so the wait below also
        // keeps it alive until the callback has come.
        std::optional<bool> shared;
        refresh->tokens().writeTokens(QString::fromUtf8(ben.accessToken), QString::fromUtf8(ben.refreshToken), ben.id,
                                      [&](bool ok) { shared = ok; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return shared.has_value(); }, 5000));
        realtime = std::make_unique<backend::RealtimeClient>(*session);
        database = std::make_unique<chat::ChatDatabase>(dir.filePath("orvo_chat.db"));
        preferences = std::make_unique<QSettings>(dir.filePath("prefs.ini"), QSettings::IniFormat);
        preferences->setValue(QLatin1String(chat::OrvoChat::kStoredUserIdKey), ben.id);
        preferences->setValue(QLatin1String(chat::OrvoChat::kUrlPreference), server->url());
        preferences->setValue(QLatin1String(chat::OrvoChat::kAnonKeyPreference), QString::fromLatin1(server->anonKey()));

        // The setup holds plain pointers; the fixture owns everything behind them and has to keep
        // it alive for as long as the worker exists.
        chat::PushWorkerSetup setup;
        setup.database = database.get();
        setup.preferences = preferences.get();
        setup.session = session.get();
        setup.sessionStore = &store;
        setup.refresh = refresh.get();
        setup.realtime = realtime.get();
        setup.notifications = &notifications;
        setup.callScreen = &screen;
        worker = std::make_unique<chat::PushWorker>(setup);
    }
    // Goes against the order of creation: the worker uses all the others, and the realtime client
    // and the refresh service both use the session, so the session goes last. The database and
    // preferences follow later as members.
    void TearDown() override
    {
        worker.reset();
        realtime.reset();
        refresh.reset();
        session.reset();
    }
    // The data names the message and its sender but does not carry the text, so any text that is
    // stored or shown must have been read from the server.
    void wake(const QString& messageId)
    {
        auto future = worker->handle({{"type", "notification_trigger"}, {"conversationId", conversation},
                                      {"senderId", anna.id}, {"senderName", "Anna"}, {"messageType", "text"},
                                      {"messageId", messageId}});
        // A wake here makes real requests to the server, hence a longer limit than the fixture's
        // usual fifteen seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000));
    }

    QTemporaryDir dir;
    StandinProcess::User anna;
    StandinProcess::User ben;
    QString conversation;
    DeviceStore store;
    QNetworkAccessManager network;
    std::unique_ptr<backend::BackendSession> session;
    std::unique_ptr<backend::TokenRefreshService> refresh;
    std::unique_ptr<backend::RealtimeClient> realtime;
    std::unique_ptr<chat::ChatDatabase> database;
    std::unique_ptr<QSettings> preferences;
    // The worker's setup points at these two, so they are declared before `worker` and outlive it.
    PushWorkerNotifications notifications;
    PushWorkerScreen screen;
    std::unique_ptr<chat::PushWorker> worker;
};

TEST_F(PushWorkerStandin, AWakeStoresNotifiesAndAcknowledgesTheNewMessageOnce)
{
    // Written without braces, so the same text serves in the inserted row, the wake data, the
    // database lookup and the query string.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Anna inserts the row with status `sent`, so a later `delivered` shows that the status was
    // changed after the insert.
    const auto sent = server->sendJson("POST", "/rest/v1/messages",
                                       QJsonDocument(QJsonObject{{"id", id}, {"conversation_id", conversation},
                                                                 {"sender_id", anna.id}, {"content", "hello from anna"},
                                                                 {"message_type", "text"}, {"status", "sent"}}),
                                       anna.accessToken);
    ASSERT_LT(sent.status, 300) << sent.body.toStdString();
    wake(id);
    const std::optional<chat::Message> stored = chat::MessageQueries(*database).getMessageById(id).result();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->content.value_or(QString()), QStringLiteral("hello from anna"));
    ASSERT_EQ(notifications.shown.size(), 1);
    EXPECT_EQ(notifications.shown.front().body, QStringLiteral("hello from anna"));
    EXPECT_EQ(notifications.shown.front().senderName, QStringLiteral("Anna"));
    // The acknowledgement may reach the server after the wake's future has finished, so the status
    // is polled for up to fifteen seconds. It is read with Anna's token, as the sender would see
    // it.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QJsonArray rows = server->send("GET", "/rest/v1/messages?select=status&id=eq." + id, {}, anna.accessToken).json().array();
        return !rows.isEmpty() && rows[0].toObject().value("status") == QStringLiteral("delivered");
    }, 15000));
    EXPECT_TRUE(chat::WakeSyncRecords(*preferences).list(chat::WakeSyncRecords::kProcessedMessages).contains(id));
    // The session started out signed out; the wake signed it in with the tokens shared during
    // `SetUp`.
    EXPECT_TRUE(session->isSignedIn());

    // The id is now among the processed messages, so the repeated wake shows nothing and the count
    // stays at 1.
    wake(id);
    EXPECT_EQ(notifications.shown.size(), 1);
}

}  // namespace
}  // namespace orvo::test
