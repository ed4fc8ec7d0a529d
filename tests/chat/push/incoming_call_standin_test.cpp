// The call path on the stand-in over the test cluster: the callee's worker
// rings, tells the caller on his "call:<id>" inbox and in `call_signals`,
// sends the time-out back and records it in `calls`; the caller's hang-up
// ends the ringing; a blocked caller is told nothing.
#include "chat/push/call_backend_ports.h"
#include "chat/push/incoming_call_handler.h"

#include "backend/client/backend_session.h"
#include "backend/client/realtime_channel.h"
#include "backend/client/realtime_client.h"
#include "backend/client/rest_client.h"
#include "backend/client/supabase_query_service.h"
#include "backend/client/token_store.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/backend/standin_suite.h"
#include "tests/chat/push/push_test_fixture.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QUuid>

namespace orvo::test {
namespace {


bool logged(const QString& text)
{
    for (const QString& line : chat::DiagnosticLogBuffer::lines())
        if (line.contains(text)) return true;
    return false;
}

// Keeps just the ids; the tests emit the user's answer through the signals of the base class.
class PushStandinScreen : public chat::IncomingCallScreen {
public:
    void showIncomingCall(const chat::IncomingCallRequest& request) override { shown << request.id; }
    void endCall(const QString& callId) override { ended << callId; }
    QStringList shown;
    QStringList ended;
};

// Builds the callee's whole client stack for each test, then joins the caller's inbox from a
// separate client, so that what he hears has really passed through the server.
class PushCallsStandin : public StandinSuite {
protected:
    void SetUp() override
    {
        // Without a server the test is skipped, not failed. The return leaves the members below
        // unset, which TearDown has to cope with.
        if (!server) GTEST_SKIP() << startError.toStdString();
        ASSERT_TRUE(dir.isValid());
        caller = server->createUser(QStringLiteral("caller"));
        callee = server->createUser(QStringLiteral("callee"));
        session = std::make_unique<backend::BackendSession>(backend::BackendConfig{QUrl(server->url()), server->anonKey()},
                                                            store, &network);
        // The outer optional tells whether the reply has come, the inner one whether it was an
        // error. A plain optional could not tell a success from a reply still pending.
        std::optional<std::optional<backend::BackendError>> signedIn;
        session->signInWithPassword(callee.email, callee.password, nullptr, [&](const auto& e) { signedIn = e; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.has_value(); }, 15000));
        ASSERT_FALSE(signedIn->has_value());
        rest = std::make_unique<backend::RestClient>(*session);
        queries = std::make_unique<backend::SupabaseQueryService>(*session);
        realtime = std::make_unique<backend::RealtimeClient>(*session);
        database = std::make_unique<chat::ChatDatabase>(dir.filePath("orvo_chat.db"));
        preferences = std::make_unique<QSettings>(dir.filePath("prefs.ini"), QSettings::IniFormat);
        preferences->setValue(QLatin1String(chat::OrvoChat::kUrlPreference), server->url());
        preferences->setValue(QLatin1String(chat::OrvoChat::kAnonKeyPreference), QString::fromLatin1(server->anonKey()));
        // The callback gives the store no user id; the callee's identity lives in the session from
        // which the ports are built.
        chatStore = std::make_unique<chat::DatabaseService>(*database, [] { return std::optional<QString>(); }, preferences.get());
        // The ports are given this object as their owner, so its lifetime is handled separately
        // from the handler's.
        owner = std::make_unique<QObject>();
        handler = std::make_unique<chat::IncomingCallHandler>(
            *chatStore, *preferences, screen, chat::callBackendPorts(*session, *rest, *queries, *realtime, owner.get()));
        // The caller's device listens on his own inbox.
        callerRealtime = std::make_unique<backend::RealtimeClient>(backend::BackendConfig{QUrl(server->url()), server->anonKey()},
                                                                   caller.accessToken);
        std::optional<backend::ChannelStatus> joined;
        callerRealtime->channel(QStringLiteral("call:") + caller.id)
            ->onBroadcast(QStringLiteral("signal"), [this](const QJsonObject& m) { heard << m.value("payload").toObject(); })
            .subscribe([&](backend::ChannelStatus s, const QString&) { if (!joined) joined = s; });
        // The caller must have joined before a test starts, because a broadcast sent earlier is
        // not replayed and the first ringing signal would be lost.
        ASSERT_TRUE(QTest::qWaitFor([&] { return joined.has_value(); }, 15000));
        ASSERT_EQ(*joined, backend::ChannelStatus::subscribed);
        // A fresh id keeps the rows of one test apart from those of the others. It has no braces
        // because it goes into query filters as it is.
        callId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    void TearDown() override
    {
        // The handler goes before the owner of its ports, and both before the clients they use.
        // This also runs after a skipped SetUp, where both pointers are null and reset does
        // nothing.
        handler.reset();
        owner.reset();
    }

    // Carries no expiry, offer or conversation, so the ringing path has to work with the ids and a
    // name alone.
    chat::PushData invite() const
    {
        return {{"type", "call.invite"}, {"callId", callId}, {"callerId", caller.id}, {"calleeId", callee.id},
                {"callerDisplayName", "Caller"}};
    }
    // The token decides as whom the table is read; the tests pass the caller's to see what he
    // would see.
    QJsonArray rows(const QString& path, const QByteArray& token)
    {
        return server->send("GET", path, {}, token).json().array();
    }

    QTemporaryDir dir;
    StandinProcess::User caller;
    StandinProcess::User callee;
    // Members are destroyed in reverse order. The session is given this store and the network
    // below, and the clients are given the session, so each is declared above what depends on it.
    DeviceStore store;
    QNetworkAccessManager network;
    std::unique_ptr<backend::BackendSession> session;
    std::unique_ptr<backend::RestClient> rest;
    std::unique_ptr<backend::SupabaseQueryService> queries;
    std::unique_ptr<backend::RealtimeClient> realtime;
    std::unique_ptr<chat::ChatDatabase> database;
    std::unique_ptr<QSettings> preferences;
    std::unique_ptr<chat::DatabaseService> chatStore;
    std::unique_ptr<QObject> owner;
    PushStandinScreen screen;
    std::unique_ptr<chat::IncomingCallHandler> handler;
    std::unique_ptr<backend::RealtimeClient> callerRealtime;
    QList<QJsonObject> heard;
    QString callId;
};

// Follows one unanswered call through all three places that record it: the inbox, the signal rows
// and the calls row.
TEST_F(PushCallsStandin, ATimeOutReachesTheCallersInboxAndTheCallsRow)
{
    // The handler updates a calls row but the push does not create one, so the caller's side
    // inserts it first.
    const auto started = server->sendJson("POST", "/rest/v1/calls",
                                          QJsonDocument(QJsonObject{{"id", callId}, {"callee_id", callee.id}}), caller.accessToken);
    ASSERT_LT(started.status, 300) << started.body.toStdString();
    auto future = handler->_processIncomingCallInvite(invite());
    // Waiting for the ringing signal shows that the invite was processed far enough for the answer
    // below to count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 1; }, 15000));
    EXPECT_EQ(heard.front().value("signalType").toString(), QStringLiteral("call:ringing"));
    emit screen.timedOut(callId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 15000));
    // The handler's future finishing does not mean the broadcast has reached the other client, so
    // its arrival is awaited separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 2; }, 15000));
    EXPECT_EQ(heard.last().value("signalType").toString(), QStringLiteral("call:reject"));
    EXPECT_EQ(heard.last().value("reason").toString(), QStringLiteral("missed"));
    // Sorted by creation time, so the first row is the ringing signal and the second the
    // rejection.
    const QJsonArray sentRows = rows("/rest/v1/call_signals?select=signal_type,from_user_id,payload&call_id=eq." + callId +
                                        "&order=created_at.asc", caller.accessToken);
    ASSERT_EQ(sentRows.size(), 2);
    // The sender is the callee, the user signed in on the handler's session.
    EXPECT_EQ(sentRows[0].toObject().value("from_user_id").toString(), callee.id);
    EXPECT_EQ(sentRows[1].toObject().value("payload").toObject().value("reason").toString(), QStringLiteral("missed"));
    const QJsonArray call = rows("/rest/v1/calls?select=status,end_reason,ended_at&id=eq." + callId, caller.accessToken);
    ASSERT_EQ(call.size(), 1);
    EXPECT_EQ(call[0].toObject().value("status").toString(), QStringLiteral("missed"));
    EXPECT_EQ(call[0].toObject().value("end_reason").toString(), QStringLiteral("missed"));
    EXPECT_FALSE(call[0].toObject().value("ended_at").isNull());
}

TEST_F(PushCallsStandin, OnlyTheCallersHangUpEndsTheRinging)
{
    // The log is shared by the whole process. A refusal logged by an earlier test would satisfy
    // the wait below before this one happened.
    chat::DiagnosticLogBuffer::clear();
    const auto started = server->sendJson("POST", "/rest/v1/calls",
                                          QJsonDocument(QJsonObject{{"id", callId}, {"callee_id", callee.id}}), caller.accessToken);
    ASSERT_LT(started.status, 300) << started.body.toStdString();
    auto future = handler->_processIncomingCallInvite(invite());
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 1; }, 15000));
    const QJsonObject hangUp{{"signalType", "call:hangup"}, {"callId", callId}};
    // Stores a hang-up under the given user's own id and token. The content is the same for
    // stranger and caller, so the server's answer depends on who sends it.
    const auto row = [&](const StandinProcess::User& from) {
        return server->sendJson("POST", "/rest/v1/call_signals",
                                QJsonDocument(QJsonObject{{"call_id", callId}, {"from_user_id", from.id}, {"to_user_id", callee.id},
                                                          {"signal_type", "call:hangup"}, {"payload", hangUp}}),
                                from.accessToken);
    };
    // Keeps each sender's connection open after the lambda returns, until the end of the test.
    std::vector<std::unique_ptr<backend::RealtimeClient>> clients;
    // Joins the callee's inbox as the given user before sending. A failed ASSERT here leaves the
    // lambda alone, not the test, so the checks after each call must still show the effect.
    const auto broadcastAs = [&](const StandinProcess::User& from, const QJsonObject& signal) {
        clients.push_back(std::make_unique<backend::RealtimeClient>(
            backend::BackendConfig{QUrl(server->url()), server->anonKey()}, from.accessToken));
        std::optional<backend::ChannelStatus> joined;
        backend::RealtimeChannel* inbox = clients.back()->channel(QStringLiteral("call:") + callee.id);
        inbox->subscribe([&](backend::ChannelStatus s, const QString&) { if (!joined) joined = s; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return joined.has_value(); }, 15000));
        inbox->sendBroadcast("signal", signal);
    };
    // A stranger who knows the call's id: the server refuses his row, and his broadcast alone ends nothing.
    const StandinProcess::User stranger = server->createUser(QStringLiteral("stranger"));
    // A broadcast can be sent by whoever joins the inbox, but the row needs the server's consent;
    // that is why the handler trusts the row.
    EXPECT_EQ(row(stranger).status, 403);
    broadcastAs(stranger, hangUp);
    // This line shows that the broadcast arrived and was turned down, so the two checks below do
    // not pass merely because nothing had come yet.
    ASSERT_TRUE(QTest::qWaitFor([] { return logged(QStringLiteral("is not its caller's on the server")); }, 20000));
    EXPECT_FALSE(future.isFinished());
    EXPECT_TRUE(screen.ended.isEmpty());
    // The caller sends it both ways, as his client does.
    ASSERT_EQ(row(caller).status, 201);
    // The row is stored before the broadcasts, since the handler looks for it when it hears one.
    // This first broadcast names another call and must not end the ringing.
    broadcastAs(caller, {{"signalType", "call:hangup"}, {"callId", "another-call"}});
    broadcastAs(caller, hangUp);
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 15000));
    // Exactly one end, for this call: neither the stranger's signal nor the one for another call
    // added an entry.
    EXPECT_EQ(screen.ended, QStringList{callId});
}

TEST_F(PushCallsStandin, ABlockedCallerHearsNothing)
{
    // The block is inserted with the callee's token and names just the blocked user.
    const auto blocked = server->sendJson("POST", "/rest/v1/blocked_users",
                                          QJsonDocument(QJsonObject{{"blocked_id", caller.id}}), callee.accessToken);
    ASSERT_LT(blocked.status, 300) << blocked.body.toStdString();
    auto future = handler->_processIncomingCallInvite(invite());
    // Nobody answers the screen here; the block alone finishes the future.
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 15000));
    EXPECT_EQ(screen.ended, QStringList{callId});
    // Read with the caller's own token: no ringing signal and no rejection were stored for him.
    EXPECT_TRUE(rows("/rest/v1/call_signals?select=id&call_id=eq." + callId, caller.accessToken).isEmpty());
    // Lets events already queued be handled, so that a broadcast which had arrived would be in
    // heard before the check.
    QTest::qWait(0);
    EXPECT_TRUE(heard.isEmpty());
}

}  // namespace
}  // namespace orvo::test
