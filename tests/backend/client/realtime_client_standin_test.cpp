// Realtime channels against the stand-in: joins accepted and refused, an
// INSERT and an UPDATE with its old record, broadcasts between two clients,
// and a link cut mid-session (a proxy stops forwarding and refuses new
// connections) that the channel reports, rejoins when the link is back, and
// then misses no change. A small fake server shows what the stand-in never
// does: bindings echoed out of order, heartbeats left unanswered; the join
// frame it records is compared with the official client's.
#include "backend/client/backend_session.h"
#include "backend/client/realtime_channel.h"
#include "backend/client/realtime_client.h"
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "backend/client/token_store.h"
#include "tests/backend/standin_process.h"

#include <QDateTime>
#include <QJsonArray>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

namespace orvo::backend {
namespace {

// Reports success for every save and erase but keeps nothing, so a session here has its tokens in
// memory only and there is never one to restore.
class NullTokenStore : public TokenStore {
public:
    void save(const QString&, const QString&, Done done) override { done(true, {}); }
    void load(const QString&, Loaded done) override { done(std::nullopt, {}); }
    void erase(const QString&, Done done) override { done(true, {}); }
};

// Forwards loopback connections to the stand-in until cut; while cut, new
// connections are refused, as from a server that is down.
class CuttableProxy : public QObject {
public:
    explicit CuttableProxy(quint16 target) : target_(target)
    {
        connect(&server_, &QTcpServer::newConnection, this, &CuttableProxy::accept);
    }
    bool start() { return server_.listen(QHostAddress::LocalHost); }
    // A closed server reports port 0, so after the first cut the remembered port is given instead.
    // Until then port_ is 0 and the listening server is asked.
    [[nodiscard]] quint16 port() const { return port_ ? port_ : server_.serverPort(); }
    void cut()
    {
        // Has to be read before close, after which the server no longer knows its port.
        port_ = server_.serverPort();
        server_.close();
        // abort drops each connection at once without sending what is still buffered, as a broken
        // link would. The sockets' deleteLater waits for the event loop, so none is freed during
        // this loop.
        for (const QPointer<QTcpSocket>& socket : std::as_const(sockets_))
            if (socket) socket->abort();
        sockets_.clear();
    }
    // Takes the same port again, because clients keep retrying the address they were given. False
    // if the port cannot be bound.
    bool restore() { return server_.listen(QHostAddress::LocalHost, port_); }

private:
    void accept()
    {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* inbound = server_.nextPendingConnection()) {
            // As a child of the inbound socket it is deleted with it, so one deleteLater frees the
            // pair.
            auto* outbound = new QTcpSocket(inbound);
            sockets_ << inbound << outbound;
            connect(inbound, &QTcpSocket::readyRead, outbound, [inbound, outbound] {
                outbound->write(inbound->readAll());
            });
            connect(outbound, &QTcpSocket::readyRead, inbound, [inbound, outbound] {
                inbound->write(outbound->readAll());
            });
            // Passes on what the inbound side already holds when the outbound one opens, since no
            // further readyRead need come for those bytes. With nothing waiting, the write is
            // empty.
            connect(outbound, &QTcpSocket::connected, inbound, [inbound, outbound] {
                outbound->write(inbound->readAll());
            });
            connect(outbound, &QTcpSocket::disconnected, inbound, &QTcpSocket::disconnectFromHost);
            connect(inbound, &QTcpSocket::disconnected, inbound, &QObject::deleteLater);
            // Comes last, when all handlers are connected, so that no signal of the new connection
            // is missed.
            outbound->connectToHost(QHostAddress::LocalHost, target_);
        }
    }

    QTcpServer server_;
    quint16 target_;
    quint16 port_ = 0;
    // Entries stay until the next cut, even for connections that ended long before; QPointer turns
    // to null when its socket is deleted.
    QList<QPointer<QTcpSocket>> sockets_;
};

// The two lists grow together, so errors at an index belongs to the status at the same index.
struct StatusLog {
    QList<ChannelStatus> statuses;
    QStringList errors;
    RealtimeChannel::StatusHandler handler()
    {
        // Holds a pointer to this log, which must therefore stay in place for as long as the
        // channel can report a status.
        return [this](ChannelStatus status, const QString& error) {
            statuses << status;
            errors << error;
        };
    }
    [[nodiscard]] int count(ChannelStatus status) const { return int(statuses.count(status)); }
};

class RealtimeStandinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new test::StandinProcess;
        QString error;
        // SetUp takes an empty startError to mean that the server runs, so a failure without a
        // text is given one.
        if (!server->start({}, &error)) startError = error.isEmpty() ? QStringLiteral("no stand-in") : error;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!startError.isEmpty()) GTEST_SKIP() << startError.toStdString();
        ana = server->createUser(QStringLiteral("ana"));
        ben = server->createUser(QStringLiteral("ben"));
        const test::HttpAnswer conv = server->sendJson(
            "POST", QStringLiteral("/rest/v1/rpc/get_or_create_direct_conversation"),
            QJsonDocument(QJsonObject{{QStringLiteral("user1_id"), ana.id}, {QStringLiteral("user2_id"), ben.id}}),
            ana.accessToken);
        ASSERT_EQ(conv.status, 200) << conv.body.toStdString();
        // The call answers with a bare JSON string, so taking away the quotes leaves the id:
        // "ab-1" in quotes becomes ab-1.
        conversation = QString::fromUtf8(conv.body).remove(QLatin1Char('"'));
    }

    std::unique_ptr<BackendSession> signedIn(const test::StandinProcess::User& user, const QString& url)
    {
        auto session = std::make_unique<BackendSession>(BackendConfig{QUrl(url), server->anonKey()}, tokens);
        // The outer optional says whether the callback has come, the inner one whether it brought
        // an error. Success is thus an outer value holding an empty inner one.
        std::optional<std::optional<BackendError>> outcome;
        session->signInWithPassword(user.email, user.password, &context,
                                    [&](const std::optional<BackendError>& e) { outcome = e; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }));
        EXPECT_TRUE(outcome && !outcome->has_value());
        return session;
    }

    QString sendFromBen(const QString& content)
    {
        // The id is made here, so a test can match the arriving record without reading the reply.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const test::HttpAnswer sent = server->sendJson(
            "POST", QStringLiteral("/rest/v1/messages"),
            QJsonDocument(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("conversation_id"), conversation},
                                      {QStringLiteral("sender_id"), ben.id}, {QStringLiteral("content"), content}}),
            ben.accessToken);
        EXPECT_EQ(sent.status, 201) << sent.body.toStdString();
        return id;
    }

    static inline test::StandinProcess* server = nullptr;
    static inline QString startError;
    test::StandinProcess::User ana, ben;
    QString conversation;
    NullTokenStore tokens;
    QObject context;
};

TEST_F(RealtimeStandinTest, JoinsAreAcceptedOrRefusedAsTheServerSays)
{
    auto session = signedIn(ana, server->url());
    RealtimeClient realtime(*session);
    struct Case {
        const char* name;
        QString event;
        QString filter;
        ChannelStatus status;
        QString error;
    };
    // The two refused cases expect the reason word for word, so a change in how errors are passed
    // on shows up here. An empty filter asks for every row of the table.
    const QList<Case> cases = {
        {"every row", QStringLiteral("INSERT"), {}, ChannelStatus::subscribed, {}},
        {"filtered rows", QStringLiteral("*"), QStringLiteral("conversation_id=eq.") + conversation,
         ChannelStatus::subscribed, {}},
        {"unknown event", QStringLiteral("UPSERT"), {}, ChannelStatus::channelError, QStringLiteral("Invalid event: UPSERT")},
        {"unknown filter operator", QStringLiteral("INSERT"), QStringLiteral("status=like.x"), ChannelStatus::channelError,
         QStringLiteral("Invalid filter: status=like.x")},
    };
    for (const Case& c : cases) {
        StatusLog log;
        // Each case has a topic of its own, such as "join_every row", so that no case meets a
        // channel left by the one before.
        RealtimeChannel* channel = realtime.channel(QStringLiteral("join_") + QString::fromLatin1(c.name));
        channel->onPostgresChanges(c.event, QStringLiteral("public"), QStringLiteral("messages"), c.filter,
                                   [](const PostgresChange&) {});
        channel->subscribe(log.handler());
        // Only the first status is judged; what a refused channel may report afterwards does not
        // change the result.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.statuses.isEmpty(); }, 15000)) << c.name;
        EXPECT_EQ(log.statuses.first(), c.status) << c.name;
        EXPECT_EQ(log.errors.first(), c.error) << c.name;
        // Removed while log still exists, because the channel's status handler points to it and
        // log ends with this pass of the loop.
        realtime.removeChannel(channel);
    }
}

TEST_F(RealtimeStandinTest, AnInsertArrivesAndAnUpdateCarriesItsOldRecord)
{
    auto session = signedIn(ana, server->url());
    RealtimeClient realtime(*session);
    QList<PostgresChange> inserts, updates;
    StatusLog log;
    // Both bindings are added before subscribe, because the join frame carries the list of
    // bindings to the server.
    realtime.channel(QStringLiteral("messages_") + ana.id)
        ->onPostgresChanges(QStringLiteral("INSERT"), QStringLiteral("public"), QStringLiteral("messages"), {},
                            [&](const PostgresChange& change) { inserts << change; })
        .onPostgresChanges(QStringLiteral("UPDATE"), QStringLiteral("public"), QStringLiteral("messages"), {},
                           [&](const PostgresChange& change) { updates << change; })
        .subscribe(log.handler());
    // The message is sent only after the join has been accepted, so that the insert falls within
    // the subscription.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(ChannelStatus::subscribed) == 1; }, 15000));

    const QString id = sendFromBen(QStringLiteral("hello"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inserts.isEmpty(); }, 15000));
    EXPECT_EQ(inserts.first().event, QStringLiteral("INSERT"));
    EXPECT_EQ(inserts.first().table, QStringLiteral("messages"));
    EXPECT_EQ(inserts.first().record.value(QStringLiteral("id")).toString(), id);
    // An insert must reach only the INSERT binding, although both bindings share one channel and
    // table.
    EXPECT_TRUE(updates.isEmpty());

    const test::HttpAnswer marked = server->sendJson(
        "PATCH", QStringLiteral("/rest/v1/messages?id=eq.") + id,
        QJsonDocument(QJsonObject{{QStringLiteral("status"), QStringLiteral("delivered")}}), server->serviceKey());
    // Integer division accepts any success status: 200 and 204 both give 2, while 404 gives 4.
    ASSERT_EQ(marked.status / 100, 2) << marked.body.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !updates.isEmpty(); }, 15000));
    EXPECT_EQ(updates.first().record.value(QStringLiteral("status")).toString(), QStringLiteral("delivered"));
    // The message was posted without a status, so "sent" is the value the server filled in, and it
    // has to survive in the old record.
    EXPECT_EQ(updates.first().oldRecord.value(QStringLiteral("status")).toString(), QStringLiteral("sent"));
    // The update must not come through as a second insert.
    EXPECT_EQ(inserts.size(), 1);
}

TEST_F(RealtimeStandinTest, BroadcastsReachTheOtherClientAndNotTheSender)
{
    auto anaSession = signedIn(ana, server->url());
    auto benSession = signedIn(ben, server->url());
    RealtimeClient anaRealtime(*anaSession), benRealtime(*benSession);
    // Both clients join this one topic, so a broadcast from ana on it is one that ben can hear.
    const QString inbox = QStringLiteral("call:") + ben.id;
    QList<QJsonObject> heardByBen, heardByAna;
    StatusLog benLog, anaLog;
    benRealtime.channel(inbox)
        ->onBroadcast(QStringLiteral("signal"), [&](const QJsonObject& message) { heardByBen << message; })
        .subscribe(benLog.handler());
    RealtimeChannel* sender = anaRealtime.channel(inbox);
    // The wildcard would catch any event on the topic, so an echo of ana's own broadcasts could
    // not go unnoticed.
    sender->onBroadcast(QStringLiteral("*"), [&](const QJsonObject& message) { heardByAna << message; })
        .subscribe(anaLog.handler());
    // Both sides have to be joined first, as a broadcast is not kept for those who join later.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return benLog.count(ChannelStatus::subscribed) && anaLog.count(ChannelStatus::subscribed);
    }, 15000));
    // Sent ahead of the signal on the same channel. Once the signal has arrived, a count of one
    // shows that this event was filtered out and is not merely late.
    ASSERT_TRUE(sender->sendBroadcast(QStringLiteral("other"), {{QStringLiteral("n"), 0}}));
    ASSERT_TRUE(sender->sendBroadcast(QStringLiteral("signal"), {{QStringLiteral("signalType"), QStringLiteral("call:cancel")}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heardByBen.isEmpty(); }, 15000));
    EXPECT_EQ(heardByBen.size(), 1);  // the other event has no listener
    // The listener is given the whole message, so the object that was sent lies under its
    // "payload" key.
    EXPECT_EQ(heardByBen.first().value(QStringLiteral("payload")).toObject().value(QStringLiteral("signalType")).toString(),
              QStringLiteral("call:cancel"));
    EXPECT_TRUE(heardByAna.isEmpty());
}

TEST_F(RealtimeStandinTest, ACutLinkIsReportedRejoinedAndNoLaterChangeIsMissed)
{
    CuttableProxy proxy(QUrl(server->url()).port());
    ASSERT_TRUE(proxy.start());
    // Sign-in, REST calls and the socket of this session all use the proxy's address, so one cut
    // affects them all.
    const QString viaProxy = QStringLiteral("http://127.0.0.1:%1").arg(proxy.port());
    auto session = signedIn(ana, viaProxy);
    RealtimeClient realtime(*session);
    // Short delays let the client make many attempts within the waits below.
    realtime.setRetryDelays({50, 100, 200});
    QStringList received;
    StatusLog log;
    realtime.channel(QStringLiteral("messages_") + ana.id)
        ->onPostgresChanges(QStringLiteral("INSERT"), QStringLiteral("public"), QStringLiteral("messages"), {},
                            [&](const PostgresChange& change) {
                                received << change.record.value(QStringLiteral("content")).toString();
                            })
        .subscribe(log.handler());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(ChannelStatus::subscribed) == 1; }, 15000));
    sendFromBen(QStringLiteral("before"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.contains(QStringLiteral("before")); }, 15000));

    proxy.cut();
    // At least one, not exactly one, since attempts made while the link is down may report the
    // error again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(ChannelStatus::channelError) >= 1; }, 15000));
    EXPECT_FALSE(realtime.isConnected());

    // A REST call while the host is away fails after its attempts with the transport's reason.
    RestClient rest(*session);
    SupabaseQueryService queries(*session);
    queries.setRetryDelays(1, 4);
    // The failures are intended here, so their log lines are swallowed.
    queries.setLogSink([](SupabaseQueryService::LogLevel, const QString&) {});
    std::optional<QueryResult> result;
    queries.query(QStringLiteral("fetch_group_participants"), rest, RestQuery::from(QStringLiteral("participants")).select(),
                  2, std::chrono::seconds(12), &context, [&](const QueryResult& r) { result = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    EXPECT_FALSE(result->success);
    // Closing the listener makes the system refuse connections outright, so the call fails with
    // this reason rather than by running out of time.
    EXPECT_TRUE(result->error.contains(QStringLiteral("Connection refused"))) << result->error.toStdString();

    ASSERT_TRUE(proxy.restore());
    // The second subscribed status comes without another call to subscribe: the client has
    // rejoined by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(ChannelStatus::subscribed) == 2; }, 15000));
    sendFromBen(QStringLiteral("after"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.contains(QStringLiteral("after")); }, 15000));
    // One copy only: rejoining must not leave the old subscription delivering next to the new one.
    EXPECT_EQ(received.count(QStringLiteral("after")), 1);
    // A lost link counts as channelError; closed must not appear, since nobody ended the channel.
    EXPECT_EQ(log.count(ChannelStatus::closed), 0);
}

TEST_F(RealtimeStandinTest, RefreshedTokensKeepAChannelOpenPastTheFirstTokensExpiry)
{
    // A server of its own, because the suite's one runs with default options. Declared first, it
    // outlives the session and client that talk to it.
    test::StandinProcess shortLived;
    test::StandinOptions options;
    options.accessTokenSeconds = 4;
    QString error;
    ASSERT_TRUE(shortLived.start(options, &error)) << error.toStdString();
    const test::StandinProcess::User user = shortLived.createUser(QStringLiteral("long"));
    BackendSession session(BackendConfig{QUrl(shortLived.url()), shortLived.anonKey()}, tokens);
    std::optional<std::optional<BackendError>> outcome;
    session.signInWithPassword(user.email, user.password, &context,
                               [&](const std::optional<BackendError>& e) { outcome = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }));
    // Taken right after sign-in, because a refresh moves the session's expiry on.
    const QDateTime firstExpiry = session.expiresAt();
    RealtimeClient realtime(session);
    StatusLog log;
    QStringList received;
    realtime.channel(QStringLiteral("calls_") + user.id)
        ->onPostgresChanges(QStringLiteral("INSERT"), QStringLiteral("public"), QStringLiteral("call_signals"), {},
                            [&](const PostgresChange& change) {
                                received << change.record.value(QStringLiteral("call_id")).toString();
                            })
        .subscribe(log.handler());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(ChannelStatus::subscribed) == 1; }, 15000));
    // Past the first token's expiry, with refreshed tokens handed to the channel meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentDateTimeUtc() > firstExpiry.addSecs(1); }, 15000));
    // The access token is read at the time of the call, so this uses the refreshed one; the first
    // has expired by now.
    const test::HttpAnswer added = shortLived.sendJson(
        "POST", QStringLiteral("/rest/v1/call_signals"),
        QJsonDocument(QJsonObject{{QStringLiteral("call_id"), QStringLiteral("late-call")},
                                  {QStringLiteral("to_user_id"), user.id},
                                  {QStringLiteral("signal_type"), QStringLiteral("call:offer")}}),
        session.accessToken());
    ASSERT_EQ(added.status, 201) << added.body.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.contains(QStringLiteral("late-call")); }, 15000));
    // Neither status may have appeared even once, which shows that the channel stayed open
    // throughout and was not dropped and joined again.
    EXPECT_EQ(log.count(ChannelStatus::closed), 0);
    EXPECT_EQ(log.count(ChannelStatus::channelError), 0);
}

// Accepts sockets, answers every join with the bindings in reverse order (or
// not at all) and never answers a heartbeat.
class WrongEchoServer : public QObject {
public:
    WrongEchoServer()
    {
        connect(&server_, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* socket = server_.nextPendingConnection()) {
                // Never goes down, so it counts every connection made, including reconnects.
                ++connections;
                requestUrl = socket->requestUrl();
                // Sockets are kept until the server object goes, including those the client has
                // already left.
                socket->setParent(this);
                connect(socket, &QWebSocket::textMessageReceived, socket, [this, socket](const QString& text) {
                    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
                    // Stored before the check below, so heartbeats and unanswered joins are
                    // recorded as well.
                    frames << frame;
                    // Looked up for each frame, so a test can turn answers off while clients are
                    // connected.
                    if (frame.value(QStringLiteral("event")).toString() != QLatin1String("phx_join") || silentJoins) return;
                    QJsonArray echoed;
                    // A key missing on the way yields an undefined value and in the end an empty
                    // array, so a join without bindings is answered with an empty list.
                    const QJsonArray asked = frame[QStringLiteral("payload")][QStringLiteral("config")]
                                                  [QStringLiteral("postgres_changes")].toArray();
                    // Each id follows the client's own position, only the order is turned round:
                    // INSERT, UPDATE comes back as UPDATE with id 2, then INSERT with id 1. The
                    // signed index lets the loop end at -1 and skips an empty list.
                    for (qsizetype i = asked.size() - 1; i >= 0; --i) {
                        QJsonObject binding = asked.at(i).toObject();
                        binding.insert(QStringLiteral("id"), int(i) + 1);
                        echoed.append(binding);
                    }
                    // Topic, ref and join_ref are copied from the request so that the client can
                    // match the reply to its join.
                    const QJsonObject reply{
                        {QStringLiteral("topic"), frame.value(QStringLiteral("topic"))},
                        {QStringLiteral("event"), QStringLiteral("phx_reply")},
                        {QStringLiteral("ref"), frame.value(QStringLiteral("ref"))},
                        {QStringLiteral("join_ref"), frame.value(QStringLiteral("join_ref"))},
                        {QStringLiteral("payload"),
                         QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")},
                                     {QStringLiteral("response"), QJsonObject{{QStringLiteral("postgres_changes"), echoed}}}}}};
                    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
                });
            }
        });
    }
    bool listen() { return server_.listen(QHostAddress::LocalHost); }
    // An http address although only WebSocket is spoken here: the client derives the socket
    // address from it, and the test using it makes no HTTP call.
    [[nodiscard]] QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

    int connections = 0;
    bool silentJoins = false;
    QUrl requestUrl;
    QList<QJsonObject> frames;

private:
    QWebSocketServer server_{QStringLiteral("wrong-echo"), QWebSocketServer::NonSecureMode};
};

TEST(RealtimeClientTest, BindingsEchoedOutOfOrderFailTheJoinAndASilentServerIsLeft)
{
    WrongEchoServer fake;
    ASSERT_TRUE(fake.listen());
    NullTokenStore tokens;
    // No sign-in takes place, so the join is made without a user's token.
    BackendSession session(BackendConfig{QUrl(fake.url()), "anon-key"}, tokens);
    RealtimeClient realtime(session);
    realtime.setRetryDelays({20});
    StatusLog log;
    // Two bindings are needed, as a list of one would look the same when reversed.
    realtime.channel(QStringLiteral("messages_u1"))
        ->onPostgresChanges(QStringLiteral("INSERT"), QStringLiteral("public"), QStringLiteral("messages"), {},
                            [](const PostgresChange&) {})
        .onPostgresChanges(QStringLiteral("UPDATE"), QStringLiteral("public"), QStringLiteral("messages"), {},
                           [](const PostgresChange&) {})
        .subscribe(log.handler());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(ChannelStatus::channelError) == 1; }, 15000));
    EXPECT_EQ(log.errors.first(), QStringLiteral("mismatch between server and client bindings for postgres changes"));
    EXPECT_EQ(log.count(ChannelStatus::subscribed), 0);

    // The socket address and join frame the server saw are the ones the official
    // client sends for the same channel (goldens/realtime_join.json), refs aside.
    QFile goldenFile(QStringLiteral(ORVO_REALTIME_JOIN_GOLDEN));
    ASSERT_TRUE(goldenFile.open(QIODevice::ReadOnly));
    const QJsonObject golden = QJsonDocument::fromJson(goldenFile.readAll()).object();
    EXPECT_EQ(fake.requestUrl.path(), golden.value(QStringLiteral("path")).toString());
    // Key and value pairs in an array keep the order and any repeated key, both of which then
    // count in the comparison.
    QJsonArray ourQuery;
    for (const auto& [key, value] : QUrlQuery(fake.requestUrl).queryItems()) ourQuery.append(QJsonArray{key, value});
    EXPECT_EQ(ourQuery, golden.value(QStringLiteral("query")).toArray());
    ASSERT_FALSE(fake.frames.isEmpty());
    // Copies, so that dropping the refs below leaves the recorded frames as they were.
    QJsonObject join = fake.frames.first();
    QJsonObject theirs = golden.value(QStringLiteral("frame")).toObject();
    // Checked before both are removed: a join opens its own sequence, so its ref and join_ref are
    // the same.
    EXPECT_EQ(join.value(QStringLiteral("ref")), join.value(QStringLiteral("join_ref")));
    for (QJsonObject* frame : {&join, &theirs}) {
        frame->remove(QStringLiteral("ref"));
        frame->remove(QStringLiteral("join_ref"));
    }
    EXPECT_EQ(join, theirs) << QJsonDocument(join).toJson().toStdString();

    // A join left unanswered times out and is tried again.
    fake.silentJoins = true;
    realtime.setPushTimeout(50);
    StatusLog silent;
    // This channel has no bindings at all; it still has to send a join and time out on it.
    realtime.channel(QStringLiteral("quiet"))->subscribe(silent.handler());
    // Counts by topic, because the first channel's frames go into the same list. The client puts
    // "realtime:" in front of the channel's name.
    const auto joinsOfQuiet = [&] {
        return std::count_if(fake.frames.begin(), fake.frames.end(), [](const QJsonObject& frame) {
            return frame.value(QStringLiteral("topic")).toString() == QLatin1String("realtime:quiet");
        });
    };
    // Both sides are checked: the statuses show that the timeout came more than once, the frames
    // that the repeated join really reached the server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.count(ChannelStatus::timedOut) >= 2 && joinsOfQuiet() >= 2; }, 15000));
    EXPECT_EQ(silent.count(ChannelStatus::subscribed), 0);

    // Heartbeats go unanswered: the client drops the socket and connects again.
    realtime.setHeartbeatInterval(30);
    // Ends the current socket, so the subscribe that follows has to open a new one.
    realtime.disconnectSocket();
    realtime.channel(QStringLiteral("idle"))->subscribe();
    // One connection for the joins above, one after disconnectSocket, and at least one more once
    // the client gives up on a socket whose heartbeats stay unanswered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.connections >= 3; }, 15000));
}

}  // namespace
}  // namespace orvo::backend
