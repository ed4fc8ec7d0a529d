// The query wrapper with scripted attempts (no server): which failures are
// tried again, what text the caller gets, what is logged, the unique
// violation handed back as the backend's error, time-outs, the circuit, and
// answers dropped once their context is gone. Also the client-side shapes of
// single and maybe-single answers.
#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/supabase_query_service.h"
#include "backend/client/token_store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvo::backend {
namespace {

// Drives the query service against a function that plays scripted steps in place of HTTP requests.
// The fixture's run() starts one query, turns the event loop until the result arrives and returns
// it, while the service's log lines and host reports gather in the fixture's fields. Those fields
// keep growing over the runs of one fixture; only the count of attempts starts anew with each run.
// Time for the circuit is a plain field that a test moves by hand, whereas attempt time-outs and
// retry pauses really pass. The last test needs no service and hands raw bytes to
// RestResponse::decode.
class EmptyTokenStore : public TokenStore {
public:
    void save(const QString&, const QString&, Done done) override { done(true, {}); }
    // Reports no stored session, and does so before load() returns, so the fixture's session has
    // no tokens to start from.
    void load(const QString&, Loaded done) override { done(std::nullopt, {}); }
    void erase(const QString&, Done done) override { done(true, {}); }
};

// One scripted attempt: answer now with a response, or never (a hang).
struct Step {
    std::optional<RestResponse> answer;
};

// The default row {"id":1} is what the table test looks for in every successful result, so
// changing it breaks that check.
Step ok(const QJsonValue& data = QJsonObject{{QStringLiteral("id"), 1}})
{
    RestResponse response;
    response.status = 200;
    response.data = data;
    return {response};
}

// The status goes into both the response and its error, so the two agree whichever is read.
// `retry` says what the sender already did about the token before this answer reached the service.
Step refused(int status, const QString& code, const QString& message, AuthRetry retry = AuthRetry::none)
{
    RestResponse response;
    response.status = status;
    BackendError error;
    error.status = status;
    error.code = code;
    error.message = message;
    response.error = error;
    response.authRetry = retry;
    return {response};
}

// No HTTP status is set, because no answer came from a host; the transport error alone marks the
// failure.
Step unreachable(const QString& message = QStringLiteral("Connection refused"))
{
    RestResponse response;
    response.error = BackendError::transport(message);
    return {response};
}

// A step without an answer: run() counts the attempt but never calls back, so only the service's
// time-out can end it.
Step hang() { return {}; }

class QueryServiceFixture {
public:
    QueryServiceFixture()
        : session(BackendConfig{QUrl(QStringLiteral("http://127.0.0.1:9")), "anon"}, tokens), service(session)
    {
        // Short pauses, since qWaitFor() in run() gives up after five seconds by default and all
        // attempts with their pauses have to fit into that.
        service.setRetryDelays(1, 4);
        // Reads the field at each call, so a test moves the service's time by adding to `clock`.
        service.setClock([this] { return clock; });
        service.setLogSink([this](SupabaseQueryService::LogLevel, const QString& line) { log << line; });
        service.setHostHealth([this](const QString& failure) { hostFailures << failure; }, [this] { ++hostSuccesses; });
    }

    // Runs one call whose attempts follow `steps` (the last one repeats).
    QueryResult run(const QList<Step>& steps, int attempts, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        // Reset here and not in the log or host counts: after a run, `calls` speaks of that run
        // alone, while the others cover the fixture's whole life.
        calls = 0;
        std::optional<QueryResult> result;
        service.query(QStringLiteral("fetch_thing"),
                      [this, steps](QObject* attempt, RestClient::Done answer) {
                          // An index past the end falls back to the last step: with {503, ok} the
                          // attempts get 503, ok, ok and so on. `steps` must not be empty, as
                          // last() is evaluated even when the index is in range.
                          const Step step = steps.value(calls, steps.last());
                          ++calls;
                          // The answer comes from the event loop, not from inside the call, and
                          // the timer is bound to the attempt: if that object is destroyed first,
                          // the answer is never given.
                          if (step.answer)
                              QTimer::singleShot(0, attempt, [answer, response = *step.answer] { answer(response); });
                      },
                      attempts, timeout, &context, [&result](const QueryResult& r) { result = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }));
        // An ASSERT cannot be used in a function that returns a value, so a missing result becomes
        // a failure with its own text and the caller's checks still run.
        return result.value_or(QueryResult::failure(QStringLiteral("no answer")));
    }

    [[nodiscard]] bool logged(const QString& start) const
    {
        // Matches only the start of a line, over every run made on this fixture so far.
        return std::any_of(log.begin(), log.end(), [&](const QString& line) { return line.startsWith(start); });
    }

    // The order of these three matters: members are built in declaration order, the session takes
    // the store and the service takes the session. They are destroyed in reverse.
    EmptyTokenStore tokens;
    BackendSession session;
    SupabaseQueryService service;
    QObject context;
    // In milliseconds, as kCircuitOpenMs is added to it.
    qint64 clock = 1'000'000;
    int calls = 0;
    QStringList log;
    QStringList hostFailures;
    int hostSuccesses = 0;
};

TEST(SupabaseQueryServiceTest, RetriesOnlyWhatCanHealAndTellsTheCallerWhy)
{
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        QList<Step> steps;
        int attempts;
        std::chrono::milliseconds timeout;
        int calls;
        bool success;
        QString error;
        // Reports for the whole query, not for each attempt: two unreachable attempts give one
        // report.
        int hostFailures;
    };
    // A 503 is handed over as the whole error written out. The other kinds differ: a 400 becomes
    // "Database error: " and the message, a transport failure its bare message, and a refused
    // token "Auth error: " with a note on the refresh.
    const QString down = QStringLiteral("BackendError(message: down, code: 503, details: , hint: )");
    // A single step stands for every attempt. In the time-out row both attempts hang for 40 ms, so
    // calls is 2, the text says 0.04s and the host is reported once.
    const QList<Case> cases = {
        {"answer first time", {ok()}, 3, 5s, 1, true, {}, 0},
        {"one attempt is never retried", {refused(503, QStringLiteral("503"), QStringLiteral("down"))}, 1, 5s, 1,
         false, down, 0},
        {"server error heals on the second attempt",
         {refused(503, QStringLiteral("503"), QStringLiteral("down")), ok()}, 3, 5s, 2, true, {}, 0},
        {"server error on every attempt", {refused(503, QStringLiteral("503"), QStringLiteral("down"))}, 2, 5s, 2,
         false, down, 0},
        {"other refusal is tried once", {refused(400, QStringLiteral("22P02"), QStringLiteral("invalid input"))}, 3,
         5s, 1, false, QStringLiteral("Database error: invalid input"), 0},
        {"other refusal naming a retry word is retried",
         {refused(400, QStringLiteral("P0001"), QStringLiteral("upstream 502"))}, 2, 5s, 2, false,
         QStringLiteral("Database error: upstream 502"), 0},
        {"host unreachable on every attempt", {unreachable()}, 2, 5s, 2, false, QStringLiteral("Connection refused"), 1},
        {"unreachable, then an answer", {unreachable(), ok()}, 3, 5s, 2, true, {}, 0},
        {"time-out on every attempt", {hang()}, 2, 40ms, 2, false, QStringLiteral("Query timeout after 0.04s"), 1},
        {"refused token and nobody signed in", {refused(401, QStringLiteral("PGRST301"), QStringLiteral("JWT expired"))},
         3, 5s, 1, false, QStringLiteral("Auth error: JWT expired (refresh failed)"), 0},
        {"refused token whose refresh failed in the sender",
         {refused(403, QStringLiteral("42501"), QStringLiteral("denied"), AuthRetry::refreshFailed)}, 3, 5s, 1, false,
         QStringLiteral("Auth error: denied (refresh failed)"), 0},
        {"refused after the sender refreshed, then an answer",
         {refused(401, QStringLiteral("PGRST301"), QStringLiteral("JWT expired"), AuthRetry::refreshed), ok()}, 3, 5s,
         2, true, {}, 0},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each row, or host failures of one row would count towards the
        // circuit in the next and old log lines would match.
        QueryServiceFixture f;
        const QueryResult result = f.run(c.steps, c.attempts, c.timeout);
        EXPECT_EQ(f.calls, c.calls) << c.name;
        EXPECT_EQ(result.success, c.success) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
        EXPECT_FALSE(result.thrown.has_value()) << c.name;
        EXPECT_EQ(f.hostFailures.size(), c.hostFailures) << c.name;
        if (c.success) {
            EXPECT_EQ(result.data.toObject().value(QStringLiteral("id")).toInt(), 1) << c.name;
        }
        // Compares two truths, so it also fails when a retry is logged for a query that made one
        // call.
        EXPECT_EQ(f.logged(QStringLiteral("RETRY")), c.calls > 1) << c.name;
        // The line names the attempts allowed, not those made: the "22P02" row makes one call of
        // three and still logs "All 3 retries failed".
        EXPECT_EQ(f.logged(QStringLiteral("QUERY FAILED: fetch_thing - All %1 retries failed").arg(c.attempts)),
                  !c.success)
            << c.name;
    }
}

TEST(SupabaseQueryServiceTest, AUniqueViolationIsTriedOnceAndHandedBackAsTheBackendsError)
{
    QueryServiceFixture f;
    // Puts the count at 1 first; without it the zero checked at the end would prove nothing.
    f.run({unreachable()}, 1);
    ASSERT_EQ(f.service.consecutiveHostFailures(), 1);
    const QueryResult result = f.run({refused(409, QStringLiteral("23505"), QStringLiteral("duplicate key"))}, 3);
    EXPECT_EQ(f.calls, 1);
    EXPECT_FALSE(result.success);
    ASSERT_TRUE(result.thrown.has_value());
    EXPECT_TRUE(result.thrown->isUniqueViolation());
    // The host answered: the earlier failure no longer counts towards the circuit.
    EXPECT_EQ(f.service.consecutiveHostFailures(), 0);
    EXPECT_TRUE(f.logged(QStringLiteral("DUPLICATE KEY: fetch_thing")));
    // Covers both runs: the first had a single attempt, the second was not to be repeated.
    EXPECT_FALSE(f.logged(QStringLiteral("RETRY")));
}

TEST(SupabaseQueryServiceTest, TwoHostFailuresInARowOpenTheCircuitForTenSeconds)
{
    QueryServiceFixture f;
    f.run({unreachable()}, 1);
    f.run({ok()}, 1);  // a success in between sets the count back
    f.run({unreachable()}, 1);
    // The count went 1, 0, 1, so two failures with a success between them leave the circuit
    // closed. The next one makes it 2, with a different text.
    EXPECT_FALSE(f.service.circuitIsOpen());
    f.run({unreachable(QStringLiteral("Host 127.0.0.1 not found"))}, 1);
    EXPECT_TRUE(f.service.circuitIsOpen());

    const QueryResult fast = f.run({ok()}, 3);
    // The scripted answer was ready, but no attempt was started at all.
    EXPECT_EQ(f.calls, 0);
    EXPECT_EQ(fast.error, QString::fromLatin1(SupabaseQueryService::kCircuitOpenError));
    EXPECT_TRUE(f.logged(QStringLiteral("🔌 CIRCUIT OPEN: fast-failing fetch_thing")));

    // One millisecond before the end the circuit still refuses; the next step lands exactly on
    // kCircuitOpenMs and a query goes through. The refused queries in between must not start the
    // period again.
    f.clock += SupabaseQueryService::kCircuitOpenMs - 1;
    EXPECT_EQ(f.run({ok()}, 1).error, QString::fromLatin1(SupabaseQueryService::kCircuitOpenError));
    f.clock += 1;
    EXPECT_TRUE(f.run({ok()}, 1).success);
    EXPECT_EQ(f.calls, 1);
    EXPECT_EQ(f.service.consecutiveHostFailures(), 0);
    // The answered runs before and after the open circuit report at least one success each.
    EXPECT_GE(f.hostSuccesses, 2);
}

TEST(SupabaseQueryServiceTest, AnAbandonedAttemptsLateAnswerAndAGoneCallerAreDropped)
{
    QueryServiceFixture f;
    // The first attempt answers only after its time-out; the second one's answer counts.
    QList<RestClient::Done> late;
    std::optional<QueryResult> result;
    f.service.query(QStringLiteral("late"),
                    [&](QObject* attempt, RestClient::Done answer) {
                        if (late.isEmpty()) {
                            // Keeps the first attempt's callback beyond its time-out. Every later
                            // attempt finds the list filled and answers at once.
                            late << answer;
                            return;
                        }
                        QTimer::singleShot(0, attempt, [answer] { answer(ok(QStringLiteral("second")).answer.value()); });
                    },
                    2, std::chrono::milliseconds(30), &f.context, [&](const QueryResult& r) { result = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }));
    // Called by hand after the query has ended. If the service passed it on, `result` would be
    // overwritten and hold "first".
    late.first()(ok(QStringLiteral("first")).answer.value());
    EXPECT_TRUE(result->success);
    EXPECT_EQ(result->data.toString(), QStringLiteral("second"));

    bool answered = false;
    auto gone = std::make_unique<QObject>();
    f.service.query(QStringLiteral("gone"), [](QObject*, RestClient::Done answer) { answer(ok().answer.value()); }, 1,
                    std::chrono::seconds(1), gone.get(), [&](const QueryResult&) { answered = true; });
    // The attempt has already answered, yet the result must not have been delivered inside
    // query(); the context goes before the event loop turns again.
    gone.reset();
    bool after = false;
    // Serves as a marker: this query started later, so once its result is in, the dropped one has
    // had its turn.
    f.service.query(QStringLiteral("after"), [](QObject*, RestClient::Done answer) { answer(ok().answer.value()); }, 1,
                    std::chrono::seconds(1), &f.context, [&](const QueryResult&) { after = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return after; }));
    EXPECT_FALSE(answered);
}

TEST(RestResponseTest, SingleAndMaybeSingleAreDecidedFromTheRows)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        ResultShape shape;
        QJsonValue data;
        QString errorCode;
    };
    const QJsonObject one{{QStringLiteral("id"), 1}};
    // Zero or two rows are an error for single, but only two are for maybe-single. A body that is
    // no array, such as 42, passes unchanged even as single, and an empty body is not taken for a
    // missing row.
    const QList<Case> cases = {
        {"many keeps the array", 200, "[{\"id\":1},{\"id\":2}]", ResultShape::many,
         QJsonArray{one, QJsonObject{{QStringLiteral("id"), 2}}}, {}},
        {"single of one row", 200, "[{\"id\":1}]", ResultShape::single, one, {}},
        {"single of no row", 200, "[]", ResultShape::single, QJsonValue::Null, QStringLiteral("PGRST116")},
        {"single of two rows", 200, "[{\"id\":1},{\"id\":2}]", ResultShape::single, QJsonValue::Null,
         QStringLiteral("PGRST116")},
        {"maybe-single of no row", 200, "[]", ResultShape::maybeSingle, QJsonValue::Null, {}},
        {"maybe-single of one row", 200, "[{\"id\":1}]", ResultShape::maybeSingle, one, {}},
        {"maybe-single of two rows", 200, "[{},{}]", ResultShape::maybeSingle, QJsonValue::Null,
         QStringLiteral("PGRST116")},
        {"procedure's scalar", 200, "\"3f2a\"", ResultShape::many, QStringLiteral("3f2a"), {}},
        {"procedure's number as single", 200, "42", ResultShape::single, 42, {}},
        {"empty body of a minimal write", 201, "", ResultShape::single, QJsonValue::Null, {}},
        {"broken body", 200, "[{\"id\":", ResultShape::many, QJsonValue::Null, QStringLiteral("invalid_json")},
        {"refusal keeps the server's code", 409, "{\"code\":\"23505\",\"message\":\"dup\"}", ResultShape::single,
         QJsonValue::Null, QStringLiteral("23505")},
    };
    for (const Case& c : cases) {
        const RestResponse response = RestResponse::decode(c.status, c.body, c.shape);
        EXPECT_EQ(response.data, c.data) << c.name;
        // An expected code left empty stands for no error.
        EXPECT_EQ(response.error ? response.error->code : QString(), c.errorCode) << c.name;
        // The HTTP status survives a body that cannot be parsed: the broken one still reports 200.
        EXPECT_EQ(response.status, c.status) << c.name;
    }
}

}  // namespace
}  // namespace orvo::backend
