// Realtime of the stand-in: postgres-changes bindings echoed in order, change
// frames only for subscribers who may see the row, old records of updates,
// silent sockets closed, channels closed when their token expires.
#include "tests/backend/standin_process.h"

#include <QJsonArray>
#include <QEventLoop>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <csignal>

namespace orvo::test {
namespace {

// One realtime socket with the frames it received; sends heartbeats unless told not to.
class RealtimeClient {
public:
    // Only starts to connect; connected() must be awaited before frames are sent. The handlers are
    // attached before open(), so no early frame is missed.
    RealtimeClient(const StandinProcess& server, bool heartbeats = true)
    {
        QUrl url(server.url() + QStringLiteral("/realtime/v1/websocket?apikey=") + QString::fromUtf8(server.anonKey()) +
                 QStringLiteral("&vsn=1.0.0"));
        // The server's address is an HTTP one, and the socket needs the ws scheme on the same host
        // and port.
        url.setScheme(QStringLiteral("ws"));
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            // Each text message is stored in order of arrival. One that is not a JSON object is
            // stored as an empty object.
            frames.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        socket.open(url);
        if (heartbeats) {
            QObject::connect(&beat, &QTimer::timeout, [this] {
                sendFrame(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {});
            });
            // A beat every 300 ms stays far below the 5 second limit the shared server is started
            // with. The timer fires only while events are handled, which the qWaitFor calls of the
            // tests take care of.
            beat.start(300);
        }
    }

    // Handles events until the handshake is through, and answers false after ten seconds.
    bool connected() { return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000); }

    void sendFrame(const QString& topic, const QString& event, const QJsonObject& payload)
    {
        // The members of a braced list are evaluated from left to right, so ++ref is done before
        // join_ref reads it. Both carry the same number: the first frame has "1" in each, the
        // second "2".
        const QJsonObject frame{{QStringLiteral("topic"), topic}, {QStringLiteral("event"), event},
                                {QStringLiteral("payload"), payload}, {QStringLiteral("ref"), QString::number(++ref)},
                                {QStringLiteral("join_ref"), QString::number(ref)}};
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    }

    // Joins "realtime:<name>" with message bindings; answers the join reply.
    QJsonObject join(const QString& name, const QByteArray& token, const QJsonArray& bindings)
    {
        // The prefix is added here, so callers pass the bare name to join() but the full topic to
        // sendFrame().
        const QString topic = QStringLiteral("realtime:") + name;
        sendFrame(topic, QStringLiteral("phx_join"),
                  {{QStringLiteral("config"), QJsonObject{{QStringLiteral("broadcast"), QJsonObject{{QStringLiteral("self"), false}}},
                                                          {QStringLiteral("postgres_changes"), bindings}}},
                   {QStringLiteral("access_token"), QString::fromUtf8(token)}});
        // Stays empty when no reply comes within ten seconds; a check of its status then sees an
        // empty string and fails.
        QJsonObject replyFrame;
        (void)QTest::qWaitFor([&] {
            // The search starts at the oldest frame, so joining one topic twice on the same client
            // would return the first reply again. The tests therefore use each name once per
            // client.
            for (const QJsonObject& frame : frames)
                if (frame.value(QStringLiteral("topic")).toString() == topic &&
                    frame.value(QStringLiteral("event")).toString() == QLatin1String("phx_reply")) {
                    replyFrame = frame;
                    return true;
                }
            return false;
        }, 10000);
        return replyFrame;
    }

    // Picks the row changes out of the stored frames and unwraps payload.data, in order of
    // arrival. The list is built anew on each call, so it can be polled while frames still come
    // in.
    QList<QJsonObject> changes() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& frame : frames)
            if (frame.value(QStringLiteral("event")).toString() == QLatin1String("postgres_changes"))
                out.append(frame[QStringLiteral("payload")][QStringLiteral("data")].toObject());
        return out;
    }
    // Matches the kind of change and the id of the new record together, so an UPDATE of a message
    // does not count as its INSERT.
    bool receivedRecord(const QString& type, const QString& id) const
    {
        for (const QJsonObject& change : changes())
            if (change.value(QStringLiteral("type")).toString() == type &&
                change[QStringLiteral("record")][QStringLiteral("id")].toString() == id)
                return true;
        return false;
    }

    QWebSocket socket;
    QTimer beat;
    QList<QJsonObject> frames;
    // Set once the connection has ended and not reset; tests poll it to see the server hang up.
    bool closed = false;
    int ref = 0;
};

// The order counts: the server echoes bindings in the order sent, and the first test expects
// INSERT before UPDATE.
QJsonArray messageBindings()
{
    QJsonArray bindings;
    for (const char* event : {"INSERT", "UPDATE"})
        bindings.append(QJsonObject{{QStringLiteral("event"), QString::fromLatin1(event)}, {QStringLiteral("schema"), QStringLiteral("public")},
                                    {QStringLiteral("table"), QStringLiteral("messages")}});
    return bindings;
}

// One server process serves all tests of this fixture. They share its database too, so each test
// creates users of its own and looks for changes by message id.
class StandinRealtimeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new StandinProcess;
        QString error;
        StandinOptions options;
        // Short enough for the silent-socket test to see the time-out within its 30 seconds, yet
        // long against the clients' 300 ms beat.
        options.heartbeatTimeoutSeconds = 5;
        started = server->start(options, &error);
        // A failed start is kept as text, since the tests are skipped one by one in SetUp().
        if (!started) startError = error;
    }
    static void TearDownTestSuite()
    {
        // The destructor stops the server and drops its database.
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // Skipping in SetUp() keeps the test body from running, so the bodies can use the server
        // without checking it.
        if (!started) GTEST_SKIP() << startError.toStdString();
    }
    // Asks for the conversation of two users in the name of the first, and returns its id.
    static QString directConversation(const StandinProcess::User& one, const StandinProcess::User& two)
    {
        const HttpAnswer answer = server->sendJson("POST", QStringLiteral("/rest/v1/rpc/get_or_create_direct_conversation"),
                                                   QJsonDocument(QJsonObject{{QStringLiteral("user1_id"), one.id},
                                                                             {QStringLiteral("user2_id"), two.id}}),
                                                   one.accessToken);
        // The answer is a bare JSON string and not an object, so removing the quotes leaves the
        // id.
        return QString::fromUtf8(answer.body).remove(QLatin1Char('"'));
    }
    static QString send(const StandinProcess::User& sender, const QString& conversation)
    {
        // The id is chosen here and not by the server, so a test can wait for exactly this row in
        // the change frames.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const HttpAnswer answer = server->sendJson("POST", QStringLiteral("/rest/v1/messages"),
                                                   QJsonDocument(QJsonObject{{QStringLiteral("id"), id},
                                                                             {QStringLiteral("conversation_id"), conversation},
                                                                             {QStringLiteral("sender_id"), sender.id},
                                                                             {QStringLiteral("encrypted_content"), QStringLiteral("x")}}),
                                                   sender.accessToken);
        // An expectation and not an assertion, because gtest's fatal assertions can only be used
        // in functions returning void.
        EXPECT_EQ(answer.status, 201) << answer.body.toStdString();
        return id;
    }

    // Static because the suite's set-up and tear-down are static and gtest makes a new fixture
    // object for each test.
    static inline StandinProcess* server = nullptr;
    static inline bool started = false;
    static inline QString startError;
};

// A shares one conversation with B and another with C. A message in either must therefore reach A
// and one of the two others, but not the third.
TEST_F(StandinRealtimeTest, InsertReachesParticipantsOnlyAndUpdateCarriesTheOldRecord)
{
    const auto a = server->createUser(QStringLiteral("kai"));
    const auto b = server->createUser(QStringLiteral("lea"));
    const auto c = server->createUser(QStringLiteral("max"));
    const QString ab = directConversation(a, b);
    const QString ac = directConversation(a, c);
    // The sockets belong to A, B and C in this order. What a socket may see is decided by the
    // token sent with its join, as all three connect with the same anon key.
    RealtimeClient sender(*server), reader(*server), outsider(*server);
    ASSERT_TRUE(sender.connected() && reader.connected() && outsider.connected());

    const QJsonObject joined = reader.join(QStringLiteral("messages_") + b.id, b.accessToken, messageBindings());
    EXPECT_EQ(joined[QStringLiteral("payload")][QStringLiteral("status")].toString(), QStringLiteral("ok"));
    const QJsonArray echoed = joined[QStringLiteral("payload")][QStringLiteral("response")][QStringLiteral("postgres_changes")].toArray();
    // Stops here when the count is wrong, since both entries are indexed next.
    ASSERT_EQ(echoed.size(), 2);
    EXPECT_EQ(echoed[0][QStringLiteral("event")].toString(), QStringLiteral("INSERT"));
    EXPECT_EQ(echoed[1][QStringLiteral("event")].toString(), QStringLiteral("UPDATE"));
    // The server gives each binding an id of its own, rising in the order of the request.
    EXPECT_LT(echoed[0][QStringLiteral("id")].toInt(), echoed[1][QStringLiteral("id")].toInt());
    // The join reply is not the last word: a separate "system" frame with status ok follows. It is
    // awaited before the first message is written.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const QJsonObject& frame : reader.frames)
            if (frame.value(QStringLiteral("event")).toString() == QLatin1String("system") &&
                frame[QStringLiteral("payload")][QStringLiteral("status")].toString() == QLatin1String("ok"))
                return true;
        return false;
    }, 10000));
    // The other two join before any message is sent, and join() returns only after their reply or
    // its time-out.
    outsider.join(QStringLiteral("messages_") + c.id, c.accessToken, messageBindings());
    sender.join(QStringLiteral("messages_") + a.id, a.accessToken, messageBindings());

    const QString toB = send(a, ab);
    // Waiting for the frame itself takes only as long as delivery does; ten seconds is just the
    // upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reader.receivedRecord(QStringLiteral("INSERT"), toB); }, 10000));
    // Changes arrive in commit order: once C has the later message, he would have had the first.
    const QString toC = send(a, ac);
    EXPECT_TRUE(QTest::qWaitFor([&] { return outsider.receivedRecord(QStringLiteral("INSERT"), toC); }, 10000));
    // Checked only after C has received the later message, so a missing frame here is not merely
    // one still under way.
    EXPECT_FALSE(outsider.receivedRecord(QStringLiteral("INSERT"), toB));
    EXPECT_FALSE(reader.receivedRecord(QStringLiteral("INSERT"), toC));

    // B reports delivery; A sees the update with the whole old row.
    server->sendJson("POST", QStringLiteral("/rest/v1/rpc/update_message_status_batch"),
                     QJsonDocument(QJsonObject{{QStringLiteral("updates"),
                                                QJsonArray{QJsonObject{{QStringLiteral("message_id"), toB},
                                                                       {QStringLiteral("status"), QStringLiteral("delivered")}}}}}),
                     b.accessToken);
    // The update is reported by B but awaited on A's socket, as A takes part in the conversation
    // too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sender.receivedRecord(QStringLiteral("UPDATE"), toB); }, 10000));
    // A's socket also holds the INSERT frames of its own two messages, and these are passed over.
    for (const QJsonObject& change : sender.changes()) {
        if (change.value(QStringLiteral("type")).toString() != QLatin1String("UPDATE")) continue;
        const QJsonObject old = change.value(QStringLiteral("old_record")).toObject();
        EXPECT_EQ(old.value(QStringLiteral("status")).toString(), QStringLiteral("sent"));
        // The content was not touched by the update, yet it must be in the old record, which shows
        // that the record holds more than the changed columns.
        EXPECT_EQ(old.value(QStringLiteral("encrypted_content")).toString(), QStringLiteral("x"));
        EXPECT_EQ(change[QStringLiteral("record")][QStringLiteral("status")].toString(), QStringLiteral("delivered"));
        EXPECT_FALSE(change.value(QStringLiteral("columns")).toArray().isEmpty());
    }
}

// The hosted backend answers a join apart from its REST requests: a join read
// before some requests is answered before they are served, not held in the
// socket's buffer while the server's one thread works on them.
TEST_F(StandinRealtimeTest, AJoinIsAnsweredBeforeRequestsReadAfterIt)
{
    // Freezes the server, queues a join and ten requests while it stands still, then lets it run
    // and counts how many requests were answered before the join.
    const auto a = server->createUser(QStringLiteral("ida"));
    RealtimeClient client(*server);
    ASSERT_TRUE(client.connected());
    // Opened after the socket, so the server reads it after the join.
    QTcpSocket rest;
    // A plain socket allows the ten requests to be written back to back on one connection without
    // waiting for answers.
    rest.connectToHost(QStringLiteral("127.0.0.1"), quint16(QUrl(server->url()).port()));
    ASSERT_TRUE(rest.waitForConnected(10000));
    // Ten reads in a row on one connection: some milliseconds of the server's thread.
    constexpr int kRequests = 10;
    QByteArray requests;
    for (int i = 0; i < kRequests; ++i)
        requests += "GET /rest/v1/messages?select=id HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + server->anonKey() +
                    "\r\nAuthorization: Bearer " + a.accessToken + "\r\n\r\n";
    // Both sockets are watched by one loop, so the handlers run in the order in which the answers
    // are noticed. Being declared after the sockets, the loop is destroyed before them, and the
    // handlers tied to it go with it.
    QEventLoop loop;
    QByteArray answers;
    bool joinAnswered = false;
    // Stays at -1 until the join is answered, so 0 can only mean an answer that came before the
    // first request's.
    int answersBeforeJoin = -1;
    // Ends the loop only when the join and all ten requests are answered; either handler may be
    // the one to see this.
    const auto done = [&] { return joinAnswered && answers.count("HTTP/1.1 200") == kRequests; };
    QObject::connect(&rest, &QTcpSocket::readyRead, &loop, [&] {
        answers += rest.readAll();
        if (done()) loop.quit();
    });
    const QString topic = QStringLiteral("realtime:messages_") + a.id;
    QObject::connect(&client.socket, &QWebSocket::textMessageReceived, &loop, [&](const QString& text) {
        const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
        // Only the first frame on the topic counts as the answer. Later ones on the same topic
        // must not overwrite the number taken then.
        if (joinAnswered || frame.value(QStringLiteral("topic")).toString() != topic) return;
        joinAnswered = true;
        answersBeforeJoin = int(answers.count("HTTP/1.1 200"));
        if (done()) loop.quit();
    });
    // Both wait in the server's sockets until it runs again, the join first.
    ASSERT_EQ(::kill(pid_t(server->processId()), SIGSTOP), 0);
    // Sent with sendFrame() and not join(), which would wait for a reply that the stopped server
    // cannot give.
    client.sendFrame(topic, QStringLiteral("phx_join"),
                     {{QStringLiteral("config"), QJsonObject{{QStringLiteral("postgres_changes"), messageBindings()}}},
                      {QStringLiteral("access_token"), QString::fromUtf8(a.accessToken)}});
    // Without the explicit flushes the data could stay in Qt's buffers until the loop runs, which
    // is after the server continues, and the order of arrival would no longer be fixed. The join
    // is flushed first for the same reason.
    client.socket.flush();
    rest.write(requests);
    rest.flush();
    // From here on the server finds both the join and the requests waiting in its sockets.
    ASSERT_EQ(::kill(pid_t(server->processId()), SIGCONT), 0);
    // Ends the loop if an answer never comes; done() is then false and the assertion below fails.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(done());
    // Not one of the ten requests may have been answered by the time the join reply was read.
    EXPECT_EQ(answersBeforeJoin, 0);
}

// Three things on shared sockets: a binding limited by a filter, a broadcast between two members
// of a topic, and leaving a channel.
TEST_F(StandinRealtimeTest, FiltersBroadcastAndLeave)
{
    const auto a = server->createUser(QStringLiteral("ned"));
    const auto b = server->createUser(QStringLiteral("ola"));
    const QString ab = directConversation(a, b);
    RealtimeClient watcher(*server), peer(*server);
    ASSERT_TRUE(watcher.connected() && peer.connected());
    // Event "*" takes any kind of change, while the filter lets through only rows whose sender is
    // B. A is a member of the conversation and could see both messages, so only the filter can
    // hold one back.
    const QJsonArray filtered{QJsonObject{{QStringLiteral("event"), QStringLiteral("*")}, {QStringLiteral("schema"), QStringLiteral("public")},
                                          {QStringLiteral("table"), QStringLiteral("messages")},
                                          {QStringLiteral("filter"), QStringLiteral("sender_id=eq.") + b.id}}};
    const QJsonObject joined = watcher.join(QStringLiteral("filtered"), a.accessToken, filtered);
    // The filter is echoed in the binding just as it was sent.
    EXPECT_EQ(joined[QStringLiteral("payload")][QStringLiteral("response")][QStringLiteral("postgres_changes")][0]
                  [QStringLiteral("filter")].toString(), QStringLiteral("sender_id=eq.") + b.id);
    // A's message is written first. Once B's later one has arrived, A's would have been there
    // already if the filter had let it pass.
    const QString fromA = send(a, ab);
    const QString fromB = send(b, ab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.receivedRecord(QStringLiteral("INSERT"), fromB); }, 10000));
    EXPECT_FALSE(watcher.receivedRecord(QStringLiteral("INSERT"), fromA));

    const QJsonObject badFilter = watcher.join(QStringLiteral("bad"), a.accessToken,
                                               QJsonArray{QJsonObject{{QStringLiteral("event"), QStringLiteral("INSERT")},
                                                                      {QStringLiteral("schema"), QStringLiteral("public")},
                                                                      {QStringLiteral("table"), QStringLiteral("messages")},
                                                                      {QStringLiteral("filter"), QStringLiteral("id=approx.1")}}});
    // An unknown operator fails only this join: it gets an error reply, and the same socket goes
    // on to join the next topic.
    EXPECT_EQ(badFilter[QStringLiteral("payload")][QStringLiteral("status")].toString(), QStringLiteral("error"));

    // Broadcast on a call inbox reaches the other member of the topic, not the sender.
    const QString inbox = QStringLiteral("call:") + b.id;
    // Neither join asks for row changes; the empty list leaves only the broadcast part of the
    // channel.
    peer.join(inbox, b.accessToken, {});
    watcher.join(inbox, a.accessToken, {});
    // The outer event marks the frame as a broadcast, and the payload holds the sender's own event
    // name and data.
    watcher.sendFrame(QStringLiteral("realtime:") + inbox, QStringLiteral("broadcast"),
                      {{QStringLiteral("type"), QStringLiteral("broadcast")}, {QStringLiteral("event"), QStringLiteral("signal")},
                       {QStringLiteral("payload"), QJsonObject{{QStringLiteral("signalType"), QStringLiteral("call:cancel")}}}});
    const auto gotBroadcast = [](const RealtimeClient& client) {
        for (const QJsonObject& frame : client.frames)
            if (frame.value(QStringLiteral("event")).toString() == QLatin1String("broadcast")) return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return gotBroadcast(peer); }, 10000));
    // The join asked for broadcast with self set to false, so the sender gets no copy. This is
    // checked after the peer has its frame.
    EXPECT_FALSE(gotBroadcast(watcher));

    // Leaves the first channel only; the server must confirm it with a phx_close frame.
    watcher.sendFrame(QStringLiteral("realtime:filtered"), QStringLiteral("phx_leave"), {});
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const QJsonObject& frame : watcher.frames)
            if (frame.value(QStringLiteral("event")).toString() == QLatin1String("phx_close")) return true;
        return false;
    }, 10000));
}

TEST_F(StandinRealtimeTest, SilentSocketIsClosed)
{
    // Without the heartbeat timer this client sends no frame at all after connecting.
    RealtimeClient silent(*server, false);
    ASSERT_TRUE(silent.connected());
    // The server's limit is 5 seconds, so 30 leaves ample room for its check to come round.
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent.closed; }, 30000));
}

// Sends malformed frames through a proper client first, then broken bytes below the frame level,
// and at the end checks that the shared server still answers.
TEST_F(StandinRealtimeTest, NastyFramesLeaveTheServerServing)
{
    RealtimeClient client(*server);
    ASSERT_TRUE(client.connected());
    // The rows go from text that is no JSON, through JSON of the wrong shape such as a number for
    // a topic or payload, to bindings that are no objects, a token for a channel not joined, and
    // 200000 nested brackets.
    const QList<QByteArray> nasty = {
        "", "not json", "[1,2,3]", "{\"topic\":5}", "{\"event\":\"phx_join\"}", "{\"topic\":\"realtime:x\",\"event\":\"phx_join\",\"payload\":7}",
        "{\"topic\":\"realtime:x\",\"event\":\"phx_join\",\"payload\":{\"config\":{\"postgres_changes\":[1,\"a\",null]}}}",
        "{\"topic\":\"realtime:x\",\"event\":\"access_token\",\"payload\":{\"access_token\":\"a.b.c\"}}",
        QByteArray(200000, '['), "{\"topic\":\"\xff\xfe\",\"event\":\"\x00\"}",
    };
    // All are sent in a row on one socket, without waiting for an answer in between.
    for (const QByteArray& text : nasty) client.socket.sendTextMessage(QString::fromUtf8(text));
    client.socket.sendBinaryMessage("binary is refused");
    // The binary message comes last, so the socket must be closed by then at the latest.
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.closed; }, 10000));

    // Raw garbage after a proper handshake, and a frame announcing an absurd length.
    const QUrl url(server->url());
    // The first tail is a text frame header: 0xff sets the mask bit and length code 127, and the
    // eight bytes after it announce 2^63 - 1 bytes of data. The second is 5000 zero bytes, which
    // read as continuation frames without a message to continue and without the mask that clients
    // must set. Their sizes are given explicitly because a zero byte would end a plain string.
    for (const QByteArray& tail : {QByteArray("\x81\xff\x7f\xff\xff\xff\xff\xff\xff\xff", 10), QByteArray(5000, '\x00')}) {
        QTcpSocket raw;
        raw.connectToHost(url.host(), quint16(url.port()));
        ASSERT_TRUE(raw.waitForConnected(5000));
        // The handshake is written by hand, as QWebSocket offers no way to send a broken frame
        // after it.
        raw.write("GET /realtime/v1/websocket?apikey=" + server->anonKey() +
                  "&vsn=1.0.0 HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QByteArray answer;
        // Reads up to the blank line that ends the response headers, so the tail is sent only
        // after the upgrade.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            answer += raw.readAll();
            return answer.contains("\r\n\r\n");
        }, 10000));
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 101")) << answer.left(60).toStdString();
        raw.write(tail);
        raw.flush();
        // The server has to hang up by itself; waiting for the announced length would keep the
        // socket open and fail here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return raw.state() == QAbstractSocket::UnconnectedState; }, 10000));
    }
    // An ordinary request shows that the process survived all of the above.
    EXPECT_EQ(server->send("GET", QStringLiteral("/auth/v1/health")).status, 200);
}

// Separate from the shared fixture, because this test needs a server with short token lifetimes.
class StandinRealtimeExpiryTest : public ::testing::Test {};

TEST_F(StandinRealtimeExpiryTest, ChannelWhoseTokenExpiresIsClosed)
{
    StandinProcess server;
    QString error;
    StandinOptions options;
    // Tokens live 5 seconds, counted from the sign-in in createUser(). Both channels have to be
    // joined with the first token within that time.
    options.accessTokenSeconds = 5;
    if (!server.start(options, &error)) GTEST_SKIP() << error.toStdString();
    const auto user = server.createUser(QStringLiteral("pia"));
    RealtimeClient client(server);
    ASSERT_TRUE(client.connected());
    // A second channel gets a fresh token on the way and outlives the first.
    RealtimeClient renewed(server);
    ASSERT_TRUE(renewed.connected());
    // This channel starts with the same token as the other, so only the token sent to it later can
    // explain why it outlives the first.
    ASSERT_EQ(renewed.join(QStringLiteral("renewed"), user.accessToken, messageBindings())[QStringLiteral("payload")]
                  [QStringLiteral("status")].toString(), QStringLiteral("ok"));
    // Reads the exp claim from the token's middle part without checking the signature. A missing
    // or broken token gives 0, which the wait below treats as not yet newer.
    const auto expiryOf = [](const QByteArray& token) {
        const QByteArray payload = QByteArray::fromBase64(token.split('.').value(1), QByteArray::Base64UrlEncoding);
        return QJsonDocument::fromJson(payload).object().value(QStringLiteral("exp")).toInteger();
    };
    // Refreshes until the new token outlives the first one (expiries count in whole seconds).
    QByteArray refreshToken = user.refreshToken;
    QByteArray fresh;
    // Each round uses the refresh token from the answer before. A token issued within the same
    // second has the same expiry: if the first ends at second 105, a refresh at once gives 105
    // again, and one a second later gives 106 and ends the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto answer = server.sendJson("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                                            QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), QString::fromUtf8(refreshToken)}}));
        refreshToken = answer.json().object().value(QStringLiteral("refresh_token")).toString().toUtf8();
        fresh = answer.json().object().value(QStringLiteral("access_token")).toString().toUtf8();
        return expiryOf(fresh) > expiryOf(user.accessToken);
    }, 10000));
    // Hands the new token to the channel that is already joined; no new join is needed.
    renewed.sendFrame(QStringLiteral("realtime:renewed"), QStringLiteral("access_token"),
                      {{QStringLiteral("access_token"), QString::fromUtf8(fresh)}});
    // The other channel joins with the first token and never gets a newer one, so it is closed
    // when that token runs out.
    const QJsonObject joined = client.join(QStringLiteral("messages_") + user.id, user.accessToken, messageBindings());
    ASSERT_EQ(joined[QStringLiteral("payload")][QStringLiteral("status")].toString(), QStringLiteral("ok"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const QJsonObject& frame : client.frames)
            if (frame.value(QStringLiteral("event")).toString() == QLatin1String("phx_close")) return true;
        return false;
    }, 30000));
    // Looked up after phx_close has arrived, so the explaining "system" frame must have come
    // before the close.
    bool systemError = false;
    for (const QJsonObject& frame : client.frames)
        if (frame.value(QStringLiteral("event")).toString() == QLatin1String("system") &&
            frame[QStringLiteral("payload")][QStringLiteral("status")].toString() == QLatin1String("error"))
            systemError = frame[QStringLiteral("payload")][QStringLiteral("message")].toString().startsWith(QStringLiteral("Token has expired"));
    EXPECT_TRUE(systemError);
    // The renewed channel still receives changes after the old token's expiry.
    const QString conv = QString::fromUtf8(server.sendJson("POST", QStringLiteral("/rest/v1/rpc/get_or_create_direct_conversation"),
                                                           QJsonDocument(QJsonObject{{QStringLiteral("user1_id"), user.id},
                                                                                     {QStringLiteral("user2_id"), server.createUser(QStringLiteral("quin")).id}}),
                                                           server.serviceKey()).body).remove(QLatin1Char('"'));
    // By now the user's first token has expired, so the conversation and the message are made with
    // the service key.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    server.sendJson("POST", QStringLiteral("/rest/v1/messages"),
                    QJsonDocument(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("conversation_id"), conv},
                                              {QStringLiteral("sender_id"), user.id}}),
                    server.serviceKey());
    // The status of the insert is not looked at; the arriving change is the proof that the row was
    // written and that the channel still works.
    EXPECT_TRUE(QTest::qWaitFor([&] { return renewed.receivedRecord(QStringLiteral("INSERT"), id); }, 10000));
    // Covers each frame since the start, including the time after the first token's expiry.
    for (const QJsonObject& frame : renewed.frames) EXPECT_NE(frame.value(QStringLiteral("event")).toString(), QStringLiteral("phx_close"));
    // An expired token cannot join again.
    const QJsonObject refused = client.join(QStringLiteral("again"), user.accessToken, messageBindings());
    // The reply comes over the same socket, so expiry closed the channel and not the connection.
    // The name "again" is new, because join() would otherwise find the earlier reply.
    EXPECT_EQ(refused[QStringLiteral("payload")][QStringLiteral("status")].toString(), QStringLiteral("error"));
}

}  // namespace
}  // namespace orvo::test
