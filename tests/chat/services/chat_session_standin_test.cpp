// The chat started for user B on the backend stand-in, B's client behind its
// own loopback proxy (which reads the realtime frames B sends): the shell's
// and a page's facades share one channel "messages_<B>" joined once with its
// four listeners, a page's dispose leaves it live, a message from A arrives;
// sign-out leaves the channel, empties the chat tables and removes the chat
// keys; a cut connection is rebuilt after the 2 s wait and A's next message
// arrives on the new channel.
#include "backend/client/backend_session.h"
#include "chat/database/chat_database.h"
#include "chat/link_preview/link_preview_provider.h"
#include "chat/services/chat_session.h"
#include "chat/services/group_key_catchup.h"
#include "chat/services/orvo_chat.h"
#include "chat/services/orvo_messaging_service.h"
#include "chat/transfer/worker_ports.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "tests/backend/standin_suite.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/chat/support/fake_status_clock.h"
#include "tests/support/loopback_proxy.h"
#include "tests/support/temp_preferences.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QTemporaryDir>
#include <QUuid>

namespace orvo::test {
namespace {

// Makes conversation ids as well as message ids. Without the braces the text has the plain UUID
// form, so it can be compared directly with the id in an incoming row.
QString freshSessionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Rows the message listener handed on, from the service's thread.
struct HeardRows {
    // The hooks write from the service's thread while the test's thread polls inside qWaitFor, so
    // the lists are read and written under the mutex.
    void add(const QJsonObject& row)
    {
        QMutexLocker lock(&mutex);
        ids << row.value(QStringLiteral("id")).toString();
    }
    bool has(const QString& id)
    {
        QMutexLocker lock(&mutex);
        return ids.contains(id);
    }
    // The ids are kept in a list and not a set, so a row handed on twice gives 2 here, while has()
    // gives the same answer for one delivery or two.
    int times(const QString& id)
    {
        QMutexLocker lock(&mutex);
        return int(ids.count(id));
    }
    // The time is the fake clock's. Tests without a fake clock leave the hook unset, and the list
    // stays empty there.
    void rebuiltAt(qint64 ms)
    {
        QMutexLocker lock(&mutex);
        rebuilds.push_back(ms);
    }
    // Returns a copy taken under the lock, so the caller can look through it while the service's
    // thread adds more.
    std::vector<qint64> rebuildTimes()
    {
        QMutexLocker lock(&mutex);
        return rebuilds;
    }
    void refreshed(const QString& conversation)
    {
        QMutexLocker lock(&mutex);
        refreshes << conversation;
    }
    QStringList refreshedChats()
    {
        QMutexLocker lock(&mutex);
        return refreshes;
    }
    // Guards the three containers below. It is not recursive: code that holds it directly must not
    // call has() or times(), which would lock it again and hang.
    QMutex mutex;
    QStringList ids;
    QStringList refreshes;
    std::vector<qint64> rebuilds;
};

// Fixture with two routes to one backend: B's session talks through the proxy, which can cut,
// refuse and record its traffic, while A's messages are posted straight to the server. The backend
// can so be down for B and still take rows from A.
class ChatSessionStandin : public StandinSuite {
protected:
    void SetUp() override
    {
        if (!server) GTEST_SKIP() << startError.toStdString();
        // The chat state and the diagnostic log outlive one test. The tests expect exact numbers
        // of log lines, so lines left by an earlier test would break them.
        chat::OrvoChat::resetForTests();
        chat::DiagnosticLogBuffer::clear();
        a = server->createUser(QStringLiteral("anna"));
        b = server->createUser(QStringLiteral("ben"));
        proxy = std::make_unique<LoopbackProxy>(QUrl(server->url()).port());
        ASSERT_TRUE(proxy->start());
        session = std::make_unique<backend::BackendSession>(
            backend::BackendConfig{QUrl(proxy->url()), server->anonKey()}, sessionStore, &network);
        // The outer optional tells whether the callback has run, the inner one holds its error. A
        // successful sign-in is therefore a filled outer optional around an empty inner one.
        std::optional<std::optional<backend::BackendError>> answer;
        session->signInWithPassword(b.email, b.password, nullptr, [&](const auto& e) { answer = e; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 15000));
        ASSERT_FALSE(answer->has_value());
        // The file lies in this test's temporary directory, so rows do not carry over between
        // tests. The fixture keeps its own share of the database, which lets a test read it after
        // the facade is disposed.
        database = std::make_shared<chat::ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));
    }
    void TearDown() override
    {
        // The facades go first, then a session that is still current is ended and waited for. Its
        // hooks capture this fixture, so the service must have stopped before the members are
        // destroyed.
        facades.clear();
        if (auto running = chat::ChatSession::current()) {
            auto ended = running->end();
            EXPECT_TRUE(QTest::qWaitFor([&] { return ended.isFinished(); }, 15000)) << "the chat session did not end";
        }
        chat::OrvoChat::resetForTests();
    }

    // The facade is owned by the facades list. It sits behind a unique_ptr, so the returned
    // reference stays valid when later calls make the vector grow. Passing a url replaces the
    // server's address in the environment and leaves the session's address as it is.
    chat::OrvoMessagingService& newFacade(const std::optional<QString>& url = std::nullopt)
    {
        // The lambda reads the members when it is called, not when the fixture is built, so
        // whatever a test changes for its session must be in place before initialize().
        auto setup = [this] {
            chat::ChatSessionSetup p;
            // The backend, the key store and the clock are handed over as raw pointers and stay
            // owned by the fixture, so they must outlive the chat session.
            p.backend = session.get();
            p.database = database;
            p.keyStore = &keys;
            p.groupKeySalt = QStringLiteral("test-salt-18-chars");
            p.hooks.handleIncomingMessage = [this](const QJsonObject& row) { heard.add(row); };
            // The open chat is fixed to this id, so a background write for "open-chat" counts as
            // the chat on screen and one for "other-chat" does not.
            p.hooks.activeChatId = [] { return std::optional(QStringLiteral("open-chat")); };
            p.hooks.refreshActiveChat = [this](const QString& conversation) { heard.refreshed(conversation); };
            // These are the waits between the socket's own retries. They are separate from the 2 s
            // the keeper waits before it rebuilds the channel, and all shorter than it.
            p.socketRetryDelaysMs = {200, 500, 1000};
            if (fakeClock) {
                p.clock = fakeClock.get();
                // Called once the first channel and each rebuilt one are live, on the service's thread.
                p.hooks.catchUpMissedPeerRekeySignals = [this](const QString&) { heard.rebuiltAt(fakeClock->nowMs()); };
            }
            return p;
        };
        facades.push_back(std::make_unique<chat::OrvoMessagingService>(
            *session, chat::MessagingEnvironment{url.value_or(server->url()), QString::fromUtf8(server->anonKey())},
            setup));
        return *facades.back();
    }
    // Gives false for a timeout as well as for an exception. The error text is filled in for an
    // exception alone, so an empty text beside a failure points to the 30 s running out.
    template <typename T>
    static bool finished(QFuture<T> future, QString* error = nullptr)
    {
        // Waiting this way keeps the event loop of the test's thread turning. Blocking on the
        // future at once could stall work that has to be delivered to this thread.
        if (!QTest::qWaitFor([&] { return future.isFinished(); }, 30000)) return false;
        try {
            // The future is already finished, so this does not block; it is called because it
            // rethrows an exception stored in the future.
            future.waitForFinished();
        } catch (const std::exception& e) {
            if (error) *error = QString::fromUtf8(e.what());
            return false;
        }
        return true;
    }
    // Counts the lines that contain the text since SetUp cleared the buffer, a line with two
    // matches counting once. A short text also matches longer messages that include it.
    static int logged(const QString& text)
    {
        int n = 0;
        for (const QString& line : chat::DiagnosticLogBuffer::lines())
            if (line.contains(text)) ++n;
        return n;
    }
    // Frames B sent on its realtime channel, by event.
    QList<QJsonObject> framesOf(const QString& event) const
    {
        // A text that is not a JSON object parses to an empty object, has no topic and drops out.
        // Frames of other topics on the same socket are left out too.
        QList<QJsonObject> frames;
        for (const QString& text : proxy->clientTexts()) {
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            if (frame.value(QStringLiteral("topic")) == QStringLiteral("realtime:messages_") + b.id &&
                frame.value(QStringLiteral("event")) == event)
                frames << frame;
        }
        return frames;
    }
    // The number is a total since SetUp, not a count from this call: 2 means the first join and
    // one more.
    bool waitSubscribed(int times)
    {
        return QTest::qWaitFor([&] { return logged(QStringLiteral("✅ REALTIME: Subscribed")) >= times; }, 30000);
    }
    // A direct conversation of A and B on the server.
    QString conversation()
    {
        // The conversation row is written before the two participant rows that name it.
        const QString id = freshSessionId();
        post(QStringLiteral("conversations"),
             QJsonArray{QJsonObject{{"id", id}, {"is_group", false}, {"created_by", a.id}}});
        post(QStringLiteral("participants"), QJsonArray{QJsonObject{{"conversation_id", id}, {"user_id", a.id}},
                                                        QJsonObject{{"conversation_id", id}, {"user_id", b.id}}});
        return id;
    }
    // The id is returned as soon as the row is posted. Its arrival at B is a separate step, which
    // the tests wait for through heard.
    QString messageFromA(const QString& conversationId)
    {
        const QString id = freshSessionId();
        post(QStringLiteral("messages"), QJsonArray{QJsonObject{{"id", id},
                                                                {"conversation_id", conversationId},
                                                                {"sender_id", a.id},
                                                                {"content", "hi"},
                                                                {"status", "sent"}}});
        return id;
    }
    // A fatal assertion needs a function that returns void. It leaves post() alone, so after a
    // refused insert the caller records the failure and still goes on with its id.
    void post(const QString& table, const QJsonArray& rows)
    {
        const auto answer = server->sendJson("POST", QStringLiteral("/rest/v1/") + table, QJsonDocument(rows),
                                             server->serviceKey());
        ASSERT_LT(answer.status, 300) << answer.body.toStdString();
    }

    TempPreferences preferences;
    QTemporaryDir dir;
    StandinProcess::User a, b;
    std::unique_ptr<LoopbackProxy> proxy;
    DeviceStore sessionStore;
    DeviceStore keys;
    QNetworkAccessManager network;
    // Members are destroyed from the bottom up, so the session goes before the network manager and
    // the store it was built with. Keep it declared below them.
    std::unique_ptr<backend::BackendSession> session;
    std::shared_ptr<chat::ChatDatabase> database;
    std::vector<std::unique_ptr<chat::OrvoMessagingService>> facades;
    HeardRows heard;
    // Set before the first facade: the keeper's and timers' time, moved by hand on the service's thread.
    std::unique_ptr<FakeStatusClock> fakeClock;
    // The step runs on the service's thread and this call blocks until it is done, so the test can
    // read the clock between steps without a race. It does nothing when no session is current, and
    // needs fakeClock to be set.
    void advance(qint64 ms)
    {
        if (auto running = chat::ChatSession::current())
            running->onServiceThreadBlocking([this, ms](chat::MessageService&) { fakeClock->advance(ms); });
    }
    // Reads the session's own counter and not the log. With no current session the answer is 0.
    [[nodiscard]] int subscriptions() const
    {
        auto running = chat::ChatSession::current();
        return running ? running->timesSubscribed() : 0;
    }
};

TEST_F(ChatSessionStandin, ShellAndPageFacadesShareOneChannelAndAPageDisposeOnlyLetsGo)
{
    chat::OrvoMessagingService& shell = newFacade();
    QString error;
    ASSERT_TRUE(finished(shell.initialize(), &error)) << error.toStdString();
    chat::OrvoMessagingService& page = newFacade();
    ASSERT_TRUE(finished(page.initialize(), &error)) << error.toStdString();
    EXPECT_TRUE(shell.ownsSession());
    EXPECT_FALSE(page.ownsSession());
    EXPECT_EQ(shell.session(), page.session());
    ASSERT_TRUE(waitSubscribed(1));
    // The page is disposed before the frames are read, so the expected single join covers the
    // page's start as well as the shell's.
    ASSERT_TRUE(finished(page.dispose()));

    const QList<QJsonObject> joins = framesOf(QStringLiteral("phx_join"));
    ASSERT_EQ(joins.size(), 1);
    QStringList bindings;
    // The bindings are compared as an ordered list, so a changed order of the listeners fails the
    // test just as a missing one does.
    for (const QJsonValue& change : joins.first()["payload"]["config"]["postgres_changes"].toArray()) {
        const QJsonObject c = change.toObject();
        EXPECT_EQ(c.value(QStringLiteral("schema")), QStringLiteral("public"));
        EXPECT_FALSE(c.contains(QStringLiteral("filter")));
        bindings << c.value(QStringLiteral("event")).toString() + QLatin1Char(' ') + c.value(QStringLiteral("table")).toString();
    }
    EXPECT_EQ(bindings, (QStringList{"INSERT messages", "UPDATE messages", "INSERT group_encryption_epochs",
                                     "INSERT group_peer_rekey_signals"}));
    EXPECT_TRUE(framesOf(QStringLiteral("phx_leave")).isEmpty());

    // Still live after the page let go; the user row and the device keys are there.
    const QString message = messageFromA(conversation());
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.has(message); }, 15000));
    // Each facade records the user; only the first made the keys.
    EXPECT_EQ(logged(QStringLiteral("Current user initialized in local database: ") + b.id), 2);
    EXPECT_EQ(logged(QStringLiteral("ECDH key pair generated and uploaded for user: ") + b.id), 1);
    EXPECT_EQ(chat::OrvoChat::groupCatchupAllowed(), std::optional(true));
    EXPECT_TRUE(shell.session()->groupKeyCatchup().encryptionEnabled());

    // Background writes: every "inserted" re-runs the watchers; only the open chat is refreshed.
    const QString port = QString::fromLatin1(chat::WorkerPorts::kBgWritesMain);
    // The start may have logged such lines already, so the check below works on the growth since
    // here.
    const int before = logged(QStringLiteral("BG_WRITE_PORT: received inserted"));
    EXPECT_TRUE(chat::WorkerPorts::post(port, {{"event", "inserted"}, {"convId", "other-chat"}, {"msgId", "123456789"}}));
    EXPECT_TRUE(chat::WorkerPorts::post(port, {{"event", "inserted"}, {"convId", "open-chat"}, {"msgId", "abc"}}));
    // A write with an empty convId is expected to be passed over: three posts go out, yet the
    // count must grow by 2.
    EXPECT_TRUE(chat::WorkerPorts::post(port, {{"event", "inserted"}, {"convId", ""}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("BG_WRITE_PORT: received inserted")) == before + 2; },
                                5000));
    EXPECT_EQ(logged(QStringLiteral("convId=other-chat msgId=12345678")), 1);
    // The list must equal one entry exactly, so a refresh for "other-chat" would fail it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.refreshedChats() == QStringList{"open-chat"}; }, 5000));

    auto asked = shell.getOrCreateDirectConversation(a.id);
    ASSERT_TRUE(finished(asked, &error)) << error.toStdString();
    EXPECT_FALSE(asked.result().isEmpty());
    EXPECT_EQ(page.getOrCreateDirectConversation(a.id).isFinished(), true);  // disposed: refused at once
}

// The socket a start opens ahead of its message service is the one its
// channel joins on; a start that fails closes it.
TEST_F(ChatSessionStandin, TheSocketOpenedAheadOfAStartCarriesItsJoinAndAFailedStartClosesIt)
{
    // The sign-in in SetUp has already gone through the proxy, so new connections are counted from
    // this value.
    const int before = proxy->connectionsAccepted();
    QString error;
    // The bad url goes into the environment alone. The backend session still points at the proxy,
    // which is why a socket can open although the start fails.
    EXPECT_FALSE(finished(newFacade(QStringLiteral("not a url")).initialize(), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Invalid backend settings"))) << error.toStdString();
    // Wait for the connection to arrive first: the check for no open sockets would otherwise be
    // met before any had been opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return proxy->connectionsAccepted() > before; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return proxy->openWebSockets() == 0; }, 10000));
    EXPECT_EQ(chat::ChatSession::current(), nullptr);

    chat::OrvoMessagingService& shell = newFacade();
    ASSERT_TRUE(finished(shell.initialize(), &error)) << error.toStdString();
    ASSERT_TRUE(waitSubscribed(1));
    // A REST connection just opened counts until its request arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return proxy->openWebSockets() == 1; }, 10000));
    // The total includes the failed start, so that one must not have sent a join.
    EXPECT_EQ(framesOf(QStringLiteral("phx_join")).size(), 1);
    const QString message = messageFromA(conversation());
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.has(message); }, 15000));
}

// The chat file and keys stay for the user's next sign-in on this device.
TEST_F(ChatSessionStandin, SignOutLeavesTheChannelStopsTimersAndKeepsTablesAndKeys)
{
    chat::OrvoMessagingService& shell = newFacade();
    ASSERT_TRUE(finished(shell.initialize()));
    ASSERT_TRUE(waitSubscribed(1));
    bool timersBefore = false;
    // The service may be asked on its own thread alone. The call blocks, so the lambda can write
    // to the local by reference.
    shell.session()->onServiceThreadBlocking([&](chat::MessageService& service) { timersBefore = service.hasTimers(); });
    EXPECT_TRUE(timersBefore);
    EXPECT_FALSE(keys.entries.isEmpty());
    const auto keysBefore = keys.entries;
    // Adds up the rows of six tables, so that emptying one of them on sign-out would make the sum
    // differ.
    const auto rowCount = [this] {
        const auto counts = database->run([](chat::ChatDatabaseBase& db) {
            int rows = 0;
            for (const char* table : {"messages", "chats", "users", "user_public_keys", "status_retry_queue",
                                      "outgoing_ack_queue"}) {
                rows += int(db.connection().queryValue(std::string("SELECT COUNT(*) FROM ") + table)->integer());
            }
            return rows;
        });
        EXPECT_TRUE(finished(counts));
        return counts.result();
    };
    // This share keeps the session object alive past the dispose, so its link previews can still
    // be asked for afterwards. The QPointer turns null by itself when the provider is destroyed.
    const std::shared_ptr<chat::ChatSession> session = shell.session();
    const QPointer<chat::LinkPreviewProvider> previews = session->linkPreviews();
    ASSERT_TRUE(previews);
    EXPECT_EQ(session->linkPreviews(), previews.data());
    // The signed-in chat user is known to workers started without the screens.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chat::OrvoChat::getStoredUserId() == session->userId(); }, 5000));

    const int rowsBefore = rowCount();
    ASSERT_TRUE(finished(shell.dispose()));
    // The link cards of this user go with the session.
    EXPECT_TRUE(previews.isNull());
    EXPECT_EQ(session->linkPreviews(), nullptr);
    EXPECT_EQ(chat::OrvoChat::getStoredUserId(), std::nullopt);
    EXPECT_FALSE(shell.isInitialized());
    EXPECT_EQ(chat::ChatSession::current(), nullptr);
    EXPECT_EQ(logged(QStringLiteral("Message service disposed")), 1);
    EXPECT_EQ(logged(QStringLiteral("OrvoChat reset complete")), 1);
    EXPECT_EQ(keys.entries, keysBefore) << keys.entries.keys().join(QLatin1Char(' ')).toStdString();
    // The leave frame reaches the proxy some time after dispose() has finished, so it is waited
    // for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return framesOf(QStringLiteral("phx_leave")).size() == 1; }, 5000));
    EXPECT_GT(rowsBefore, 0);
    EXPECT_EQ(rowCount(), rowsBefore) << "the chat file is kept";
    // Nothing reconnects after the dispose.
    const int joins = int(framesOf(QStringLiteral("phx_join")).size());
    QTest::qWait(0);
    EXPECT_EQ(logged(QStringLiteral("RECONNECT: Attempting")), 0);
    EXPECT_EQ(framesOf(QStringLiteral("phx_join")).size(), joins);
}

TEST_F(ChatSessionStandin, ACutConnectionIsRebuiltAfterTwoSecondsAndTheNextMessageArrives)
{
    chat::OrvoMessagingService& shell = newFacade();
    ASSERT_TRUE(finished(shell.initialize()));
    ASSERT_TRUE(waitSubscribed(1));
    const QString talk = conversation();
    const QString before = messageFromA(talk);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.has(before); }, 15000));

    QElapsedTimer sinceCut;
    // Started before the cut, so the measured time includes the whole wait. The lower bound is
    // 2000 ms less 5 %, which is 1900 ms.
    sinceCut.start();
    proxy->cutConnections();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return logged(QStringLiteral("REALTIME: Channel error — reconnecting immediately")) == 1; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return logged(QStringLiteral("RECONNECT: Subscription successfully reconnected")) == 1; }, 15000));
    // The wait is a coarse timer, which may end up to 5 % early.
    EXPECT_GE(sinceCut.elapsed(), 1900);
    // The "successfully reconnected" line tells of a rebuilt channel, not of a confirmed join:
    // with the backend refused it is logged while the subscription count stays put. The join is
    // therefore waited for separately before A writes.
    ASSERT_TRUE(waitSubscribed(2));
    const QString after = messageFromA(talk);
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.has(after); }, 15000));
    // The old channel was left for the new one: one rejoin, never two live.
    EXPECT_EQ(framesOf(QStringLiteral("phx_join")).size(), 2);
    EXPECT_EQ(logged(QStringLiteral("RECONNECT: Attempting reconnection")), 1);
}

TEST_F(ChatSessionStandin, AQuickRefreshRejoinsWithAllFourListenersAndUploadChangesRerunWatchers)
{
    chat::OrvoMessagingService& shell = newFacade();
    ASSERT_TRUE(finished(shell.initialize()));
    ASSERT_TRUE(waitSubscribed(1));
    QFuture<void> refreshed;
    // The lambda just starts the refresh and brings its future back. Waiting for it in there would
    // hold up the service's thread, which the refresh needs.
    shell.session()->onServiceThreadBlocking(
        [&](chat::MessageService& service) { refreshed = service.quickRefreshSubscription(); });
    ASSERT_TRUE(finished(refreshed));
    ASSERT_TRUE(waitSubscribed(2));
    EXPECT_EQ(logged(QStringLiteral("QUICK REFRESH: Subscription refreshed and statuses synced")), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return framesOf(QStringLiteral("phx_leave")).size() == 1; }, 5000));
    const QList<QJsonObject> joins = framesOf(QStringLiteral("phx_join"));
    ASSERT_EQ(joins.size(), 2);
    EXPECT_EQ(joins.last()["payload"]["config"]["postgres_changes"].toArray().size(), 4);
    const QString message = messageFromA(conversation());
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.has(message); }, 15000));

    // An upload's progress written on the transfer thread re-runs the watch queries.
    QObject context;
    int reads = 0;
    // The first read comes from the watch itself and is waited for, so the second can be put down
    // to the post. The query gives 0 both times, so the watcher is called again even for an
    // unchanged result.
    auto watch = database->watch({QStringLiteral("messages")}, [](chat::ChatDatabaseBase&) { return 0; }, &context,
                                 [&](int) { ++reads; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads == 1; }, 5000));
    EXPECT_TRUE(chat::WorkerPorts::post(QString::fromLatin1(chat::WorkerPorts::kBgWritesMain),
                                        {{"event", "upload_update"}, {"msgId", "m1"}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reads == 2; }, 5000));
}

TEST_F(ChatSessionStandin, ABackendDown20SecondsIsRebuiltAtMostEvery2SecondsAndLiveSoonAfterItReturns)
{
    fakeClock = std::make_unique<FakeStatusClock>();
    chat::OrvoMessagingService& shell = newFacade();
    ASSERT_TRUE(finished(shell.initialize()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return subscriptions() == 1; }, 30000));
    const QString talk = conversation();

    proxy->refuse();
    // The clock stands still until advance(), so this is the time of the outage however long the
    // real waits take.
    const qint64 down = fakeClock->nowMs();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return logged(QStringLiteral("REALTIME: Channel error — reconnecting immediately")) == 1; }, 15000));
    // 20 s of the keeper's time, while the socket's own retries keep failing in
    // real time; each rebuild is logged inside the step that makes it.
    std::vector<qint64> rebuilds;
    const QString rebuilt = QStringLiteral("RECONNECT: Subscription successfully reconnected");
    // 40 steps of 500 ms make the 20 s. The 20 ms pauses add about 0.8 s of real time, in which
    // the socket can retry.
    for (int step = 0; step < 40; ++step) {
        advance(500);
        QTest::qWait(20);
        // Stamps the rebuilds logged since the last step with the current time: with two stored
        // and three logged, one is added. Two in the same step would get the same stamp and fail
        // the 2000 ms check below.
        for (int seen = int(rebuilds.size()); seen < logged(rebuilt); ++seen) rebuilds.push_back(fakeClock->nowMs());
    }
    ASSERT_GE(rebuilds.size(), 1u);  // at least one rebuild while down
    for (size_t i = 1; i < rebuilds.size(); ++i) EXPECT_GE(rebuilds[i] - rebuilds[i - 1], 2000) << i;
    EXPECT_GE(rebuilds[0] - down, 2000);
    // The channel was rebuilt while down but could not join, so the count is still that of the
    // first start.
    EXPECT_EQ(subscriptions(), 1);
    // The rekey catch-up waits for a rebuilt channel's join: none while down.
    EXPECT_EQ(heard.rebuildTimes().size(), 1u);

    ASSERT_TRUE(proxy->allow());
    const qint64 back = fakeClock->nowMs();
    // A step first gives the join 1.5 s of real time and moves the clock by 1000 ms only if it has
    // not come. 35 steps add at most 35000 ms.
    for (int second = 0; second < 35 && subscriptions() < 2; ++second) {
        (void)QTest::qWaitFor([&] { return subscriptions() >= 2; }, 1500);  // else the clock moves on
        if (subscriptions() < 2) advance(1000);
    }
    ASSERT_GE(subscriptions(), 2);
    EXPECT_LE(fakeClock->nowMs() - back, 35000);
    // Once live again, one catch-up of what was missed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.rebuildTimes().size() >= 2u; }, 5000));
    const QString message = messageFromA(talk);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.has(message); }, 15000));
    QTest::qWait(200);  // a second live channel would hand the row on twice
    EXPECT_EQ(heard.times(message), 1);
}

TEST_F(ChatSessionStandin, CutEvery5SecondsForAMinuteNeverLeavesTwoChannelsAndDisposeLeavesNoTimer)
{
    fakeClock = std::make_unique<FakeStatusClock>();
    chat::OrvoMessagingService& shell = newFacade();
    ASSERT_TRUE(finished(shell.initialize()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return subscriptions() == 1; }, 30000));
    const QString talk = conversation();
    // 12 rounds of 3000 ms and 2000 ms make the minute. The first start counts as one
    // subscription, so round 1 waits for 2 and round 12 for 13.
    for (int cut = 1; cut <= 12; ++cut) {
        advance(3000);
        proxy->cutConnections();
        // The error must be seen before the clock moves on. The keeper's wait starts with it, so
        // an earlier step would pass before there was a timer to run out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("❌ REALTIME ERROR: ")) == cut; }, 15000)) << cut;
        advance(2000);  // the keeper's wait before its rebuild
        ASSERT_TRUE(QTest::qWaitFor([&] { return subscriptions() == cut + 1; }, 15000)) << cut;
        const QString message = messageFromA(talk);
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.has(message); }, 15000)) << cut;
    }
    // Leaves time for a late second copy of a row to arrive before the ids are counted.
    QTest::qWait(200);
    // The list is walked under the lock and counted directly, because times() would try to take
    // the same mutex again.
    QMutexLocker lock(&heard.mutex);
    for (const QString& id : heard.ids) EXPECT_EQ(heard.ids.count(id), 1) << id.toStdString();
    // Released before the dispose: the service's thread may still need the mutex to hand on a row,
    // and the test would then wait for a thread that waits for it.
    lock.unlock();
    // One attempt for each cut, so no cut started a second rebuild beside the first.
    EXPECT_EQ(logged(QStringLiteral("RECONNECT: Attempting reconnection")), 12);

    ASSERT_TRUE(finished(shell.dispose()));
    EXPECT_EQ(fakeClock->liveTimers(), 0);
}

}  // namespace
}  // namespace orvo::test
