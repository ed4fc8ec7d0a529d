// The backend client's REST read of 200 messages with one embed against the
// same request sent with a bare QNetworkAccessManager (both decode the JSON
// answer; compare the two times, aim at most 1.3x), and decoding a 200-row
// answer on a worker against decoding it in place. Runs against a stand-in on
// the test cluster (ORVO_TEST_PG_*).
#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/token_store.h"
#include "tests/backend/standin_process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Keeps nothing: a save reports success and drops its value, and a load finds no token. Each
// callback runs before the call returns.
class BenchTokenStore : public orvo::backend::TokenStore {
public:
    void save(const QString&, const QString&, Done done) override { done(true, {}); }
    void load(const QString&, Loaded done) override { done(std::nullopt, {}); }
    void erase(const QString&, Done done) override { done(true, {}); }
};

// Members are destroyed in reverse order, so the client goes before the session it was made from,
// the session before the token store, and the server last. Keep that order when adding members.
struct Setup {
    orvo::test::StandinProcess server;
    orvo::test::StandinProcess::User reader;
    QString conversation;
    BenchTokenStore tokens;
    std::unique_ptr<orvo::backend::BackendSession> session;
    std::unique_ptr<orvo::backend::RestClient> client;
    QByteArray answer;  // one 200-row answer, for the decode runs
    bool ok = false;
};

std::unique_ptr<Setup> shared;

Setup& setup()
{
    // The pointer is filled before the server starts, so a failed start is not tried again: later
    // callers get the same object with ok still false, and must check it before touching session
    // or client, which are then null.
    if (shared) return *shared;
    shared = std::make_unique<Setup>();
    Setup& s = *shared;
    QString error;
    if (!s.server.start({}, &error)) {
        qWarning("stand-in: %s", qPrintable(error));
        return s;
    }
    const auto sender = s.server.createUser(QStringLiteral("bench_sender"));
    s.reader = s.server.createUser(QStringLiteral("bench_reader"));
    const auto conv = s.server.sendJson("POST", QStringLiteral("/rest/v1/rpc/get_or_create_direct_conversation"),
                                        QJsonDocument(QJsonObject{{QStringLiteral("user1_id"), sender.id},
                                                                  {QStringLiteral("user2_id"), s.reader.id}}),
                                        sender.accessToken);
    // The function answers with a bare JSON string, so the quotes are stripped to leave the id
    // that the filter and the rows need.
    s.conversation = QString::fromUtf8(conv.body).remove(QLatin1Char('"'));
    QJsonArray rows;
    for (int i = 0; i < 200; ++i)
        rows.append(QJsonObject{{QStringLiteral("conversation_id"), s.conversation}, {QStringLiteral("sender_id"), sender.id},
                                {QStringLiteral("encrypted_content"), QStringLiteral("cipher-%1").arg(i)}});
    // All 200 rows go in as one array in one request, sent with the service key instead of a
    // user's token.
    s.server.sendJson("POST", QStringLiteral("/rest/v1/messages"), QJsonDocument(rows), s.server.serviceKey());
    s.session = std::make_unique<orvo::backend::BackendSession>(
        orvo::backend::BackendConfig{QUrl(s.server.url()), s.server.anonKey()}, s.tokens);
    bool signedIn = false;
    s.session->signInWithPassword(s.reader.email, s.reader.password, nullptr,
                                  [&](const std::optional<orvo::backend::BackendError>& e) { signedIn = !e; });
    // The callback only sets a flag; qWaitFor runs the event loop until it is set or 30 seconds
    // have passed. A refused sign-in leaves the flag false, so it also ends here with ok false.
    s.ok = QTest::qWaitFor([&] { return signedIn; }, 30000);
    s.client = std::make_unique<orvo::backend::RestClient>(*s.session);
    return s;
}

orvo::backend::RestQuery readQuery(const Setup& s)
{
    using namespace orvo::backend;
    return RestQuery::from(QStringLiteral("messages"))
        .select(QStringLiteral("*,sender:profiles!sender_id(username,display_name)"))
        .eq(QStringLiteral("conversation_id"), s.conversation)
        .order(QStringLiteral("created_at"), Direction::ascending)
        .limit(200);
}

void BM_ClientRead200(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    // Built once outside the timed loop, so the passes measure sending, waiting and decoding but
    // not the building of the query.
    const orvo::backend::RestRequest request = readQuery(s).toRequest();
    for (auto _ : state) {
        QEventLoop loop;
        qsizetype rows = 0;
        s.client->send(request, &loop, [&](const orvo::backend::RestResponse& response) {
            // An answer that is not an array counts as 0 rows and so ends the run as a short
            // answer.
            rows = response.data.toArray().size();
            loop.quit();
        });
        loop.exec();
        if (rows != 200) return state.SkipWithError("short answer");
    }
}

void BM_BareRead200(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    const orvo::backend::RestRequest request = readQuery(s).toRequest();
    QNetworkAccessManager network;
    // Path and query come from the same RestRequest as the client's run, so both ask the server
    // for exactly the same thing.
    const QUrl url(s.server.url() + request.path + QLatin1Char('?') + QString::fromLatin1(request.encodedQuery()));
    for (auto _ : state) {
        QNetworkRequest http(url);
        http.setRawHeader("apikey", s.server.anonKey());
        http.setRawHeader("Authorization", "Bearer " + s.session->accessToken());
        QNetworkReply* reply = network.get(http);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // The body is read before the reply is handed to deleteLater, which leaves the deletion to
        // a later turn of an event loop.
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        if (QJsonDocument::fromJson(body).array().size() != 200) return state.SkipWithError("short answer");
        // The first full answer is kept for the two decode benchmarks. They have no other source
        // for it, so a filter that leaves this benchmark out makes them skip.
        if (s.answer.isEmpty()) s.answer = body;
    }
}

void BM_Decode200InPlace(benchmark::State& state)
{
    Setup& s = setup();
    if (s.answer.isEmpty()) return state.SkipWithError("no answer captured");
    for (auto _ : state)
        benchmark::DoNotOptimize(orvo::backend::RestResponse::decode(200, s.answer, orvo::backend::ResultShape::many));
}

void BM_Decode200OnWorker(benchmark::State& state)
{
    Setup& s = setup();
    if (s.answer.isEmpty()) return state.SkipWithError("no answer captured");
    // The lambda takes its own QByteArray, which shares the bytes by reference count, so the
    // hand-over to the worker does not copy the answer.
    const QByteArray body = s.answer;
    for (auto _ : state) {
        QFuture<orvo::backend::RestResponse> decoded = QtConcurrent::run([body] {
            return orvo::backend::RestResponse::decode(200, body, orvo::backend::ResultShape::many);
        });
        // result() blocks until the worker is done, so a pass holds the queueing and the wake-up
        // as well as the decoding; the difference from the in-place run is the price of the
        // hand-over.
        benchmark::DoNotOptimize(decoded.result());
    }
}

}  // namespace

// Benchmarks run in the order they are registered, and the bare read must come before the decode
// runs that use its answer. Wall time is used where the measuring thread mostly waits, since its
// CPU time would leave the waiting out.
BENCHMARK(BM_ClientRead200)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BareRead200)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Decode200InPlace)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_Decode200OnWorker)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Done while the application object still exists; left to static destruction, the session and
    // the server process would outlive it.
    shared.reset();
    return 0;
}
