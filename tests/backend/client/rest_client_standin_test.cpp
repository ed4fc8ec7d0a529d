// The REST sender against the stand-in: a signed-in read with embeds and the
// single shapes, a duplicate seen as 23505 through the query wrapper, a
// refused token refreshed once for two callers and the requests sent again,
// and a host that does not answer failing with a clear error.
#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "backend/client/token_store.h"
#include "tests/backend/standin_process.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QSet>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <map>

namespace orvo::backend {
namespace {

// Keeps secrets in a plain map and calls `done` before returning, so a caller's callback runs
// inside its own call. The map is public because one test edits the saved session between two
// `BackendSession` objects that share the store.
class MapTokenStore : public TokenStore {
public:
    void save(const QString& key, const QString& secret, Done done) override
    {
        secrets[key] = secret;
        done(true, {});
    }
    void load(const QString& key, Loaded done) override
    {
        const auto found = secrets.find(key);
        // An unknown key is passed on as `nullopt` with a default second argument, so "nothing
        // saved" looks different from a stored empty secret.
        done(found == secrets.end() ? std::nullopt : std::optional(found->second), {});
    }
    void erase(const QString& key, Done done) override
    {
        secrets.erase(key);
        done(true, {});
    }
    std::map<QString, QString> secrets;
};

// Counts requests on their way out and still sends them. `createRequest` is the one virtual that
// the manager's get, post and other verbs pass through, so the counters need no knowledge of the
// verb used.
class RefreshCountingNetwork : public QNetworkAccessManager {
public:
    int refreshRequests = 0;
    int restRequests = 0;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        // The two tests look at different parts of the URL, the grant type in the query and the
        // REST prefix in the path. A request that is sent again passes here again, so a repeat
        // adds one more to its counter.
        if (request.url().query().contains(QLatin1String("grant_type=refresh_token"))) ++refreshRequests;
        if (request.url().path().startsWith(QLatin1String("/rest/v1/"))) ++restRequests;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// Turns the asynchronous `send` into a blocking call by running the event loop until the callback
// has stored a response, for up to 30 seconds.
RestResponse sendNow(RestClient& client, const RestQuery& query)
{
    std::optional<RestResponse> response;
    // The context lives only as long as this call and is declared after `response`, so it is
    // destroyed first. The callback writes into a local, so it must not run once the context is
    // gone.
    QObject context;
    client.send(query, &context, [&](const RestResponse& r) { response = r; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 30000));
    // After a timeout the expectation above has already failed the test; the default response
    // avoids reading an empty optional.
    return response.value_or(RestResponse{});
}

class RestClientStandinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new test::StandinProcess;
        QString error;
        // An empty `startError` is what `SetUp` takes as a good start, so a failure without a
        // message must still be given some text. The failure is stored here and turned into a skip
        // for each test.
        if (!server->start({}, &error)) startError = error.isEmpty() ? QStringLiteral("no stand-in") : error;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // The skip leaves `SetUp` at once and keeps the test body from running, so a server that
        // did not start is not asked for a user.
        if (!startError.isEmpty()) GTEST_SKIP() << startError.toStdString();
        user = server->createUser(QStringLiteral("sender"));
        session = std::make_unique<BackendSession>(BackendConfig{QUrl(server->url()), server->anonKey()}, store, &network);
        client = std::make_unique<RestClient>(*session);
    }
    bool signIn()
    {
        // Two levels of optional: the outer one says whether the callback has run, the inner one
        // holds the error if there was one. A good sign-in is therefore an outer value with an
        // empty inner one.
        std::optional<std::optional<BackendError>> outcome;
        session->signInWithPassword(user.email, user.password, &context,
                                    [&](const std::optional<BackendError>& e) { outcome = e; });
        // The order of the operands matters: `outcome` is dereferenced only once the wait has seen
        // a value in it.
        return QTest::qWaitFor([&] { return outcome.has_value(); }) && !outcome->has_value();
    }

    static inline test::StandinProcess* server = nullptr;
    static inline QString startError;
    test::StandinProcess::User user;
    MapTokenStore store;
    RefreshCountingNetwork network;
    QObject context;
    // Members are destroyed in reverse order, so the client goes before the session it was built
    // on, and both go before the context, network and store declared above. Keep them last.
    std::unique_ptr<BackendSession> session;
    std::unique_ptr<RestClient> client;
};

TEST_F(RestClientStandinTest, SignedInReadsWithEmbedsAndTheSingleShapes)
{
    ASSERT_TRUE(signIn());
    const test::StandinProcess::User other = server->createUser(QStringLiteral("peer"));
    const RestResponse conversation = sendNow(
        *client, RestQuery::rpc(QStringLiteral("get_or_create_direct_conversation"),
                                QJsonDocument(QJsonObject{{QStringLiteral("user1_id"), user.id},
                                                          {QStringLiteral("user2_id"), other.id}})));
    ASSERT_TRUE(conversation.ok()) << conversation.error->message.toStdString();
    // The procedure answers with a bare JSON string, not an object or a row. `toString()` gives an
    // empty string for any other JSON type, which the next assertion catches.
    const QString conversationId = conversation.data.toString();
    ASSERT_FALSE(conversationId.isEmpty());
    // Builder calls return a new query and leave this one as it was, so the same base serves the
    // inserts here and the reads below.
    const RestQuery messages = RestQuery::from(QStringLiteral("messages"));
    // The second insert starts only when the first has been answered, so that ordering by
    // `created_at` can put "first" ahead of "second".
    for (const char* text : {"first", "second"}) {
        const RestResponse sent = sendNow(
            *client, messages.insert(QJsonDocument(QJsonObject{{QStringLiteral("conversation_id"), conversationId},
                                                               {QStringLiteral("sender_id"), user.id},
                                                               {QStringLiteral("content"), QString::fromLatin1(text)}}),
                                     Returning::representation));
        ASSERT_TRUE(sent.ok()) << sent.error->message.toStdString();
    }

    const RestQuery read = messages.select(QStringLiteral("content, sender:profiles!sender_id(username), conversations(is_group)"))
                               .eq(QStringLiteral("conversation_id"), conversationId)
                               .order(QStringLiteral("created_at"), Direction::ascending);
    const RestResponse rows = sendNow(*client, read);
    ASSERT_TRUE(rows.ok()) << rows.error->message.toStdString();
    ASSERT_EQ(rows.data.toArray().size(), 2);
    const QJsonObject first = rows.data.toArray().first().toObject();
    EXPECT_EQ(first.value(QStringLiteral("content")).toString(), QStringLiteral("first"));
    // The embed is found under its alias `sender`, while `conversations` has no alias and keeps
    // its table name. The username expected is the part of the user's email before the @.
    EXPECT_EQ(first.value(QStringLiteral("sender")).toObject().value(QStringLiteral("username")).toString(),
              user.email.section(QLatin1Char('@'), 0, 0));
    // The default of true makes a missing embed or field fail; with the usual default of false it
    // would pass unnoticed.
    EXPECT_FALSE(first.value(QStringLiteral("conversations")).toObject().value(QStringLiteral("is_group")).toBool(true));

    struct Case {
        const char* name;
        RestQuery query;
        bool ok;
        bool isObject;
    };
    // `read` matches both messages, and an added content filter narrows it to one row or none.
    // `single()` gives an object for exactly one row, `maybeSingle()` also accepts none and then
    // succeeds with data that is no object, and both refuse two rows.
    const QList<Case> cases = {
        {"single of one row", read.eq(QStringLiteral("content"), QStringLiteral("second")).single(), true, true},
        {"single of two rows", read.single(), false, false},
        {"maybe-single of no row", read.eq(QStringLiteral("content"), QStringLiteral("none")).maybeSingle(), true, false},
        {"maybe-single of two rows", read.maybeSingle(), false, false},
    };
    for (const Case& c : cases) {
        const RestResponse response = sendNow(*client, c.query);
        EXPECT_EQ(response.ok(), c.ok) << c.name;
        EXPECT_EQ(response.data.isObject(), c.isObject) << c.name;
        if (!c.ok) {
            // PGRST116 is PostgREST's code for a row count that does not fit a request for a
            // single object.
            EXPECT_EQ(response.error->code, QStringLiteral("PGRST116")) << c.name;
        }
    }
}

TEST_F(RestClientStandinTest, ALargeAnswerArrivesWholeAndIsDroppedForAGoneCaller)
{
    ASSERT_TRUE(signIn());
    const test::StandinProcess::User other = server->createUser(QStringLiteral("bulk"));
    const RestResponse conversation = sendNow(
        *client, RestQuery::rpc(QStringLiteral("get_or_create_direct_conversation"),
                                QJsonDocument(QJsonObject{{QStringLiteral("user1_id"), user.id},
                                                          {QStringLiteral("user2_id"), other.id}})));
    ASSERT_TRUE(conversation.ok());
    const QString conversationId = conversation.data.toString();
    // 120 rows of just over 1000 characters make an answer above 120,000 bytes. The index added to
    // each text keeps the contents distinct, so a lost row can be noticed.
    const QString filler(1000, QLatin1Char('x'));
    QJsonArray rows;
    for (int i = 0; i < 120; ++i)
        rows.append(QJsonObject{{QStringLiteral("conversation_id"), conversationId}, {QStringLiteral("sender_id"), other.id},
                                {QStringLiteral("content"), filler + QString::number(i)}});
    // All rows go in as one array, past the client under test. They name the other user as sender,
    // so the service key is used instead of the signed-in user's token.
    ASSERT_EQ(server->sendJson("POST", QStringLiteral("/rest/v1/messages"), QJsonDocument(rows), server->serviceKey()).status, 201);

    // Well past the size decoded on a worker.
    const RestQuery read = RestQuery::from(QStringLiteral("messages")).select(QStringLiteral("content"))
                               .eq(QStringLiteral("conversation_id"), conversationId);
    const RestResponse answer = sendNow(*client, read);
    ASSERT_TRUE(answer.ok());
    ASSERT_EQ(answer.data.toArray().size(), 120);
    // The read asks for no order, so the last row is looked up in a set and not by its position.
    QSet<QString> contents;
    for (const QJsonValue& row : answer.data.toArray()) contents.insert(row.toObject().value(QStringLiteral("content")).toString());
    EXPECT_TRUE(contents.contains(filler + QStringLiteral("119")));

    bool gone = false, after = false;
    // The caller is destroyed before the event loop runs again, so its answer cannot have been
    // delivered yet. `gone` must then stay false, while the small request from a living context
    // must still be answered.
    auto caller = std::make_unique<QObject>();
    client->send(read, caller.get(), [&](const RestResponse&) { gone = true; });
    client->send(read.limit(1), &context, [&](const RestResponse&) { after = true; });
    caller.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return after; }, 30000));
    // The large answer may still be on its worker: wait for a later one behind it.
    bool last = false;
    client->send(read, &context, [&](const RestResponse&) { last = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return last; }, 30000));
    EXPECT_FALSE(gone);
}

TEST_F(RestClientStandinTest, ADuplicateReachesTheWrapperCallerAs23505)
{
    ASSERT_TRUE(signIn());
    SupabaseQueryService queries(*session);
    QList<QueryResult> results;
    // Each insert is waited for before the next begins, so the first row is in place when the
    // second one clashes with it.
    for (int i = 0; i < 2; ++i) {
        // A new key id each time; the second row repeats the user's key version.
        const QJsonDocument key(QJsonObject{{QStringLiteral("key_id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                            {QStringLiteral("user_id"), user.id},
                                            {QStringLiteral("public_key"), QStringLiteral("BASE64KEY")},
                                            {QStringLiteral("key_version"), 1}});
        std::optional<QueryResult> result;
        queries.query(QStringLiteral("upsert_public_key"), *client,
                      RestQuery::from(QStringLiteral("user_public_keys")).insert(key), 3, std::chrono::seconds(15),
                      &context, [&](const QueryResult& r) { result = r; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
        results << *result;
    }
    EXPECT_TRUE(results[0].success) << results[0].error.toStdString();
    EXPECT_FALSE(results[1].success);
    // The wrapper must hand on the server's own error and not just a failed result: callers tell a
    // duplicate by PostgreSQL's unique violation code 23505, which arrives with HTTP status 409.
    ASSERT_TRUE(results[1].thrown.has_value()) << results[1].error.toStdString();
    EXPECT_EQ(results[1].thrown->code, QStringLiteral("23505"));
    EXPECT_EQ(results[1].thrown->status, 409);
}

TEST_F(RestClientStandinTest, ARefusedTokenIsRefreshedOnceForEveryCallerAndTheRequestsSentAgain)
{
    ASSERT_TRUE(signIn());
    // A saved session whose access token the server no longer takes.
    QJsonObject saved = QJsonDocument::fromJson(store.secrets.at(QString::fromLatin1(BackendSession::kStoreKey)).toUtf8()).object();
    saved.insert(QStringLiteral("access_token"), QStringLiteral("not-a-token"));
    store.secrets[QString::fromLatin1(BackendSession::kStoreKey)] = QString::fromUtf8(QJsonDocument(saved).toJson());
    // Shares the store, so that it restores the edited session, and the network, so that its
    // requests are counted.
    BackendSession stale(session->config(), store, &network);
    std::optional<std::optional<BackendError>> restored;
    stale.restore(&context, [&](const std::optional<BackendError>& e) { restored = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return restored.has_value(); }));
    ASSERT_FALSE(restored->has_value());
    // Restoring must leave the bad token in use. Had it been replaced already, the requests below
    // would not be refused and the refresh would go untested.
    ASSERT_EQ(stale.accessToken(), QByteArray("not-a-token"));

    RestClient staleClient(stale);
    const RestQuery own = RestQuery::from(QStringLiteral("profiles")).select(QStringLiteral("id")).eq(QStringLiteral("id"), user.id);
    // Cleared after sign-in and restore, so that the counts below cover only the two reads.
    network.refreshRequests = 0;
    network.restRequests = 0;
    std::optional<RestResponse> first, second;
    // Both reads are started before the event loop runs again, so neither can profit from a
    // refresh caused by the other's answer.
    staleClient.send(own.single(), &context, [&](const RestResponse& r) { first = r; });
    staleClient.send(own.maybeSingle(), &context, [&](const RestResponse& r) { second = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return first && second; }, 30000));
    for (const RestResponse* response : {&*first, &*second}) {
        ASSERT_TRUE(response->ok()) << response->error->message.toStdString();
        EXPECT_EQ(response->data.toObject().value(QStringLiteral("id")).toString(), user.id);
        EXPECT_EQ(response->authRetry, AuthRetry::refreshed);
    }
    EXPECT_EQ(network.refreshRequests, 1);
    // Two reads refused and two sent again make four, with a single refresh shared between them. A
    // count of two refreshes would mean that each caller had started its own.
    EXPECT_EQ(network.restRequests, 4);
    EXPECT_NE(stale.accessToken(), QByteArray("not-a-token"));
}

TEST_F(RestClientStandinTest, AHostThatDoesNotAnswerFailsWithAClearErrorAfterItsAttempts)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Listening without a port number lets the system pick a free one. Closing the server straight
    // away leaves a local port where connections are refused at once, so the test need not wait
    // for a timeout.
    const quint16 port = closed.serverPort();
    closed.close();
    BackendSession nowhere(BackendConfig{QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), server->anonKey()}, store);
    RestClient sender(nowhere);
    SupabaseQueryService queries(nowhere);
    // Small delays keep the pauses between attempts from slowing the test down.
    queries.setRetryDelays(1, 4);
    std::optional<QueryResult> result;
    queries.query(QStringLiteral("fetch_group_participants"), sender,
                  RestQuery::from(QStringLiteral("participants")).select(), 2, std::chrono::seconds(12), &context,
                  [&](const QueryResult& r) { result = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    EXPECT_FALSE(result->success);
    EXPECT_TRUE(result->error.contains(QStringLiteral("Connection refused"))) << result->error.toStdString();
    // One failed query raises the count by one, however often its request was sent.
    EXPECT_EQ(queries.consecutiveHostFailures(), 1);
}

}  // namespace
}  // namespace orvo::backend
