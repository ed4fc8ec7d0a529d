// The session against a stand-in with short-lived access tokens (6 s): sign-in,
// tokens in the credential store only, one refresh request for any number of
// callers, refresh ahead of expiry, restore, sign-out and the health probe.
#include "backend/client/backend_session.h"
#include "backend/client/token_store.h"
#include "tests/backend/standin_process.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace orvo::backend {
namespace {

// The OS credential store is not on this machine; a map stands in for it.
class MemoryTokenStore : public TokenStore {
public:
    // The callback runs before save returns, so a session using this store must cope with being
    // called back inside its own call.
    void save(const QString& key, const QString& secret, Done done) override
    {
        secrets[key] = secret;
        done(true, {});
    }
    void load(const QString& key, Loaded done) override
    {
        // A missing key is an ordinary answer: the callback gets nullopt, and no error text goes
        // with it.
        const auto found = secrets.find(key);
        done(found == secrets.end() ? std::nullopt : std::optional(found->second), {});
    }
    void erase(const QString& key, Done done) override
    {
        secrets.erase(key);
        done(true, {});
    }
    // Public, so that a test can see exactly what the session has left in the store.
    std::map<QString, QString> secrets;
};

// Counts the refresh requests that leave the program.
class CountingNetwork : public QNetworkAccessManager {
public:
    // Starts at zero for each test, because the fixture and its network are built anew each time.
    int refreshRequests = 0;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        if (request.url().query().contains(QLatin1String("grant_type=refresh_token"))) ++refreshRequests;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// Records one asynchronous result. Here done tells "not answered yet" apart from "answered without
// error", since error is empty in both cases.
struct Outcome {
    bool done = false;
    std::optional<BackendError> error;
    BackendSession::Done callback()
    {
        // The lambda holds a pointer to this Outcome, so the object must stay in place until the
        // callback has run or can no longer run.
        return [this](const std::optional<BackendError>& e) {
            done = true;
            error = e;
        };
    }
};

class BackendSessionTest : public ::testing::Test {
protected:
    // One server process serves the whole suite. A failed start is kept in startError, so that the
    // tests are skipped rather than failed.
    static void SetUpTestSuite()
    {
        server = new test::StandinProcess;
        test::StandinOptions options;
        // Short enough for a refresh ahead of expiry to happen within a test's 15 s wait.
        options.accessTokenSeconds = 6;
        QString error;
        // An empty error text is replaced, because SetUp reads an empty startError as a server
        // that is running.
        if (!server->start(options, &error)) startError = error.isEmpty() ? QStringLiteral("no stand-in") : error;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // The skip leaves SetUp at once, so no user or session is made and the test body does not
        // run.
        if (!startError.isEmpty()) GTEST_SKIP() << startError.toStdString();
        user = server->createUser(QStringLiteral("session"));
        session = std::make_unique<BackendSession>(BackendConfig{QUrl(server->url()), server->anonKey()}, store, &network);
    }

    // The error is looked at only once the callback has come; a wait that runs out gives false as
    // well.
    bool signIn()
    {
        Outcome outcome;
        session->signInWithPassword(user.email, user.password, &context, outcome.callback());
        return QTest::qWaitFor([&] { return outcome.done; }) && !outcome.error;
    }
    // With nothing stored this is an empty object, whose values read as empty strings, so callers
    // need no separate check for a missing entry.
    QJsonObject storedSession() const
    {
        const auto found = store.secrets.find(QString::fromLatin1(BackendSession::kStoreKey));
        return found == store.secrets.end() ? QJsonObject() : QJsonDocument::fromJson(found->second.toUtf8()).object();
    }

    static inline test::StandinProcess* server = nullptr;
    static inline QString startError;
    test::StandinProcess::User user;
    MemoryTokenStore store;
    CountingNetwork network;
    QObject context;
    // Declared last and therefore destroyed first, while the store, network and context it was
    // given still exist.
    std::unique_ptr<BackendSession> session;
};

TEST_F(BackendSessionTest, SignInKeepsTokensInTheStoreAndRefusesAWrongPassword)
{
    // The refusal is tried before any sign-in, so the empty store proves that a failed attempt
    // writes nothing.
    Outcome refused;
    session->signInWithPassword(user.email, QStringLiteral("wrong"), &context, refused.callback());
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.done; }));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->status, 400);
    EXPECT_EQ(refused.error->code, QStringLiteral("invalid_credentials"));
    EXPECT_FALSE(session->isSignedIn());
    EXPECT_TRUE(store.secrets.empty());

    ASSERT_TRUE(signIn());
    EXPECT_EQ(session->userId(), user.id);
    // The token in memory and the stored one must be the same, or a restored session would start
    // from a different token.
    EXPECT_EQ(storedSession().value(QStringLiteral("access_token")).toString().toUtf8(), session->accessToken());
    EXPECT_FALSE(storedSession().value(QStringLiteral("refresh_token")).toString().isEmpty());
    // Asks the server itself, so the token is shown to work and not merely to be kept.
    const test::HttpAnswer me = server->send("GET", QStringLiteral("/auth/v1/user"), {}, session->accessToken());
    EXPECT_EQ(me.status, 200);
}

TEST_F(BackendSessionTest, CallersRefreshingAtOnceShareOneRequest)
{
    ASSERT_TRUE(signIn());
    const QString before = storedSession().value(QStringLiteral("refresh_token")).toString();
    // All three calls are made before the event loop runs again, so the reply to the first cannot
    // have been handled when the others arrive.
    Outcome first, second, third;
    session->refresh(&context, first.callback());
    session->refresh(&context, second.callback());
    {
        // Destroyed at the end of the block, before any reply is handled. The third caller must
        // then be dropped without its callback, while the other two still get theirs.
        QObject shortLived;
        session->refresh(&shortLived, third.callback());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.done && second.done; }));
    EXPECT_FALSE(first.error);
    EXPECT_FALSE(second.error);
    EXPECT_FALSE(third.done);  // its context was gone
    // Three calls, one request: the later callers joined the refresh already under way.
    EXPECT_EQ(network.refreshRequests, 1);
    EXPECT_NE(storedSession().value(QStringLiteral("refresh_token")).toString(), before);  // rotated
    EXPECT_EQ(storedSession().value(QStringLiteral("access_token")).toString().toUtf8(), session->accessToken());

    // A later refresh sends the rotated token, which the server still honours.
    Outcome again;
    session->refresh(&context, again.callback());
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.done; }));
    EXPECT_FALSE(again.error);
    EXPECT_EQ(server->send("GET", QStringLiteral("/auth/v1/user"), {}, session->accessToken()).status, 200);
}

TEST_F(BackendSessionTest, RefreshesAheadOfExpiryAndRestoresASavedSession)
{
    ASSERT_TRUE(signIn());
    // Set up after sign-in, so only later token changes are counted. Nothing here calls refresh;
    // the change has to come from the session's own timing.
    QSignalSpy changed(session.get(), &BackendSession::accessTokenChanged);
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }, 15000));
    EXPECT_GE(network.refreshRequests, 1);

    // Has its own session state and network and shares only the store with the first, much as a
    // new start of the program would.
    BackendSession restored(BackendConfig{QUrl(server->url()), server->anonKey()}, store);
    Outcome outcome;
    restored.restore(&context, outcome.callback());
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.done; }));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(restored.userId(), user.id);
}

TEST_F(BackendSessionTest, SignOutEndsTheSessionHereAndOnTheServer)
{
    ASSERT_TRUE(signIn());
    // Read before signing out, since signing out empties the store.
    const QByteArray refreshToken = storedSession().value(QStringLiteral("refresh_token")).toString().toUtf8();
    QSignalSpy signedOut(session.get(), &BackendSession::signedOut);
    Outcome outcome;
    session->signOut(&context, outcome.callback());
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.done; }));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(signedOut.count(), 1);
    EXPECT_FALSE(session->isSignedIn());
    EXPECT_TRUE(store.secrets.empty());
    // The server is told without the caller waiting; its refusal of the old token follows.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return server->sendJson("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                                QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), QString::fromUtf8(refreshToken)}}))
                   .status == 400;
    }));

    Outcome refresh;
    session->refresh(&context, refresh.callback());
    ASSERT_TRUE(QTest::qWaitFor([&] { return refresh.done; }));
    ASSERT_TRUE(refresh.error);
    EXPECT_EQ(refresh.error->code, QStringLiteral("no_session"));
    // Without a session the refresh is refused locally. The polling above does not count, because
    // it bypasses this network object.
    EXPECT_EQ(network.refreshRequests, 0);
}

TEST_F(BackendSessionTest, HealthProbeCountsAnyStatusAsReachable)
{
    // Optionals keep "not called yet" apart from an answer of false.
    std::optional<std::pair<bool, QString>> up, down;
    session->probeHealth(&context, [&](bool reachable, const QString& why) { up = {reachable, why}; });
    // Listening without naming a port makes the system pick a free one. Closing the server again
    // leaves an address where nothing listens, so the second probe fails to connect.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    BackendSession nowhere(BackendConfig{QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), server->anonKey()}, store);
    nowhere.probeHealth(&context, [&](bool reachable, const QString& why) { down = {reachable, why}; });
    // The two probes run side by side and may finish in either order, so both answers are awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return up && down; }));
    EXPECT_TRUE(up->first);
    EXPECT_FALSE(down->first);
    EXPECT_FALSE(down->second.isEmpty());
}

}  // namespace
}  // namespace orvo::backend
