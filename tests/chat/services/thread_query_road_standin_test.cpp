// Queries sent from a thread of their own against the stand-in, while the
// session's thread is held: answered there with the session's token, every
// failure handed to the session's road, and a token the session renewed used
// by the next query.
#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/token_store.h"
#include "chat/services/thread_query_road.h"
#include "tests/backend/standin_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>

namespace orvo::chat {
namespace {

using backend::BackendConfig;
using backend::BackendError;
using backend::BackendSession;
using backend::QueryResult;
using backend::RestQuery;

class MapTokenStore : public backend::TokenStore {
public:
    void save(const QString& key, const QString& secret, Done done) override
    {
        secrets[key] = secret;
        done(true, {});
    }
    void load(const QString& key, Loaded done) override
    {
        const auto found = secrets.find(key);
        done(found == secrets.end() ? std::nullopt : std::optional(found->second), {});
    }
    void erase(const QString& key, Done done) override
    {
        secrets.erase(key);
        done(true, {});
    }
    std::map<QString, QString> secrets;
};

// What the session's road was asked; it answers at once, from the asking thread.
struct RoadCalls {
    // Atomic because the callbacks may write on the asking thread while the test reads on its own.
    std::atomic<int> calls = 0;
    std::atomic<int> attempts = 0;
    std::atomic<int> hostAnswered = 0;
};

struct Answer {
    QueryResult result;
    bool onAskingThread = false;
};

class ThreadQueryRoadStandin : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new test::StandinProcess;
        QString error;
        // Keeps startError non-empty even when the server gave no reason, since SetUp() decides by
        // that text whether to skip.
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
        user = server->createUser(QStringLiteral("reader"));
        asking.start();
        // Calls posted to context now run on the asking thread, which is how ask() gets its query
        // there.
        context.moveToThread(&asking);
    }
    void TearDown() override
    {
        // A skipped SetUp() never started the thread, and a blocking call to it would then wait
        // forever.
        if (!asking.isRunning()) return;
        QThread* here = QThread::currentThread();
        // The clients made there end there, with their network managers' timers.
        QMetaObject::invokeMethod(&context, [this, here] {
            qDeleteAll(context.children());
            // An object can only be moved away by the thread it lives in, so this happens here,
            // before that thread ends. The blocking call makes quit() wait for it.
            context.moveToThread(here);
        }, Qt::BlockingQueuedConnection);
        asking.quit();
        asking.wait();
    }

    std::unique_ptr<BackendSession> signedIn(const BackendConfig& config)
    {
        auto session = std::make_unique<BackendSession>(config, store, &network);
        // The outer optional says whether the callback came, the inner one carries its error. No
        // callback within the time therefore counts as a failure below, not as a sign-in without
        // error.
        std::optional<std::optional<BackendError>> outcome;
        session->signInWithPassword(user.email, user.password, nullptr, [&](const auto& e) { outcome = e; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 15000));
        EXPECT_FALSE(outcome.value_or(BackendError{}).has_value());
        return session;
    }

    // A signed-in session whose access token the server no longer takes.
    std::unique_ptr<BackendSession> refused()
    {
        (void)signedIn(config());
        const QString key = QString::fromLatin1(BackendSession::kStoreKey);
        // Only the access token is replaced in what the first sign-in saved; the other fields
        // stay, so the session can still be renewed later.
        QJsonObject saved = QJsonDocument::fromJson(store.secrets.at(key).toUtf8()).object();
        saved.insert(QStringLiteral("access_token"), QStringLiteral("not-a-token"));
        store.secrets[key] = QString::fromUtf8(QJsonDocument(saved).toJson());
        auto session = std::make_unique<BackendSession>(config(), store, &network);
        std::optional<std::optional<BackendError>> restored;
        session->restore(nullptr, [&](const auto& e) { restored = e; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return restored.has_value(); }, 15000));
        // Makes sure that restore() kept the bad token; had it fetched a new one, the query would
        // not be refused.
        EXPECT_EQ(session->accessToken(), QByteArray("not-a-token"));
        return session;
    }

    BackendConfig config() const { return {QUrl(server->url()), server->anonKey()}; }

    ThreadQueryRoad::Port port(BackendSession& session, const BackendConfig& to, RoadCalls& road)
    {
        return ThreadQueryRoad::port(
            {to, backend::SharedAccessToken::follow(session),
             [&road](const QString&, const RestQuery&, int attempts, int, QObject*, IncomingMessagePorts::Reply<QueryResult> done) {
                 ++road.calls;
                 road.attempts = attempts;
                 done(QueryResult::failure(QStringLiteral("through the road")));
             },
             [&road] { ++road.hostAnswered; }});
    }

    // Asked on the asking thread; this (the session's) thread waits without serving events.
    Answer ask(const ThreadQueryRoad::Port& query, int attempts, int timeoutMs)
    {
        // Shared with the callback, so the promise still exists if the answer comes after this
        // function has stopped using it.
        auto answered = std::make_shared<std::promise<Answer>>();
        std::future<Answer> answer = answered->get_future();
        const RestQuery own = RestQuery::from(QStringLiteral("profiles")).select(QStringLiteral("id")).eq(QStringLiteral("id"), user.id);
        QMetaObject::invokeMethod(&context, [this, query, own, attempts, timeoutMs, answered] {
            QThread* mine = QThread::currentThread();
            query(QStringLiteral("own_profile"), own, attempts, timeoutMs, &context, [answered, mine](const QueryResult& r) {
                answered->set_value({r, QThread::currentThread() == mine});
            });
        });
        // Blocks without serving events. A query that needed this thread to proceed would run into
        // the 30 seconds and fail here.
        EXPECT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        return answer.valid() ? answer.get() : Answer{};
    }

    static inline test::StandinProcess* server = nullptr;
    static inline QString startError;
    test::StandinProcess::User user;
    MapTokenStore store;
    QNetworkAccessManager network;
    QThread asking;
    // Declared after asking, so it is destroyed before the thread object.
    QObject context;
};

TEST_F(ThreadQueryRoadStandin, AnsweredOnTheAskingThreadOrHandedToTheSessionsRoad)
{
    // Accepts and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const BackendConfig nowhere{QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())), server->anonKey()};
    struct Case {
        const char* name;
        bool refusedToken;
        bool silentHost;
        bool answeredHere;
        int roadAttempts;  // 0: the road was not asked
    };
    // Each case asks with two attempts. A refused token leaves both to the road, so it sees 2; a
    // timeout has used one up, so it sees 1.
    const Case cases[] = {
        {"a token the server takes", false, false, true, 0},
        {"a refused token: the road refreshes it", true, false, false, 2},
        {"no answer in time: the road's later attempts", false, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<BackendSession> session = c.refusedToken ? refused() : signedIn(config());
        RoadCalls road;
        // The silent host gets only 300 ms, as that case has to run into its timeout; the others
        // have 15 seconds to be answered.
        const Answer answer = ask(port(*session, c.silentHost ? nowhere : config(), road), 2, c.silentHost ? 300 : 15000);
        // Holds for the handed-over cases too, because the stub replies at once on the thread that
        // called it.
        EXPECT_TRUE(answer.onAskingThread);
        EXPECT_EQ(answer.result.success, c.answeredHere) << answer.result.error.toStdString();
        EXPECT_EQ(road.calls, c.roadAttempts == 0 ? 0 : 1);
        if (c.roadAttempts != 0) {
            EXPECT_EQ(road.attempts, c.roadAttempts);
        }
        // Reported only for a query answered directly: a refused token leaves it at 0 although the
        // server did reply.
        EXPECT_EQ(road.hostAnswered, c.answeredHere ? 1 : 0);
        if (c.answeredHere) {
            ASSERT_EQ(answer.result.data.toArray().size(), 1);
            EXPECT_EQ(answer.result.data.toArray().first().toObject().value(QStringLiteral("id")).toString(), user.id);
        }
    }
}

TEST_F(ThreadQueryRoadStandin, ATokenTheSessionRenewedIsUsedByTheNextQuery)
{
    std::unique_ptr<BackendSession> session = refused();
    RoadCalls road;
    // One port serves both queries, so the second succeeds only if the port follows the session's
    // token and did not keep the one it started with.
    const ThreadQueryRoad::Port query = port(*session, config(), road);
    EXPECT_FALSE(ask(query, 2, 15000).result.success);
    ASSERT_EQ(road.calls, 1);

    std::optional<std::optional<BackendError>> renewed;
    // The stub road renews nothing, so the test does it itself, on the session's thread and with
    // events served.
    session->refresh(nullptr, [&](const auto& e) { renewed = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return renewed.has_value(); }, 15000));
    ASSERT_FALSE(renewed->has_value());

    const Answer answer = ask(query, 2, 15000);
    EXPECT_TRUE(answer.result.success) << answer.result.error.toStdString();
    // Still the one call from the first query: the second was answered without the road.
    EXPECT_EQ(road.calls, 1);
}

}  // namespace
}  // namespace orvo::chat
