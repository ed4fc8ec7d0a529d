// The backend stand-in against PostgreSQL itself: a REST read of 200 messages
// with a filter and one embed, and an insert with representation, each beside
// the same query sent straight through libpq (requests per second, compare the
// two); and realtime delivery, commit to change frame, over 1,000 inserts
// (median and 99th percentile). Needs the test cluster (ORVO_TEST_PG_*).
#include "tests/backend/standin_process.h"
#include "tests/support/pg_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUuid>
#include <QWebSocket>

#include <benchmark/benchmark.h>
#include <pqxx/pqxx>

#include <algorithm>
#include <memory>

namespace {

// The direct connection is declared last but for the flag, so it is closed before the server
// member is destroyed.
struct Setup {
    orvo::test::StandinProcess server;
    orvo::test::StandinProcess::User sender;
    orvo::test::StandinProcess::User reader;
    QString conversation;
    std::unique_ptr<pqxx::connection> direct;
    bool ok = false;
};

// Made on first use; reset before the application ends, which stops the stand-in.
std::unique_ptr<Setup> shared;

Setup& setup()
{
    if (shared) return *shared;
    // The pointer is set only when the lambda returns. A server that fails to start is therefore
    // remembered with ok false and not tried again, while an exception, such as pqxx failing to
    // connect, leaves it empty.
    shared = [] {
        auto s = std::make_unique<Setup>();
        QString error;
        if (!s->server.start({}, &error)) {
            qWarning("stand-in: %s", qPrintable(error));
            return s;
        }
        s->sender = s->server.createUser(QStringLiteral("bench_a"));
        s->reader = s->server.createUser(QStringLiteral("bench_b"));
        const auto conv = s->server.sendJson("POST", QStringLiteral("/rest/v1/rpc/get_or_create_direct_conversation"),
                                             QJsonDocument(QJsonObject{{QStringLiteral("user1_id"), s->sender.id},
                                                                       {QStringLiteral("user2_id"), s->reader.id}}),
                                             s->sender.accessToken);
        // The answer is a JSON string; without its quotes it is the plain id used in the filter,
        // the rows and the SQL parameters.
        s->conversation = QString::fromUtf8(conv.body).remove(QLatin1Char('"'));
        QJsonArray rows;
        for (int i = 0; i < 200; ++i)
            rows.append(QJsonObject{{QStringLiteral("conversation_id"), s->conversation}, {QStringLiteral("sender_id"), s->sender.id},
                                    {QStringLiteral("encrypted_content"), QStringLiteral("cipher-%1").arg(i)}});
        s->server.sendJson("POST", QStringLiteral("/rest/v1/messages"), QJsonDocument(rows), s->server.serviceKey());
        s->direct = std::make_unique<pqxx::connection>(orvo::test::pgTestServer()->connectionString(s->server.database()));
        s->ok = true;
        return s;
    }();
    return *shared;
}

// The SQL counterpart of the REST read: the same filter, order and limit, with the embedded sender
// built as a JSON object by PostgreSQL. The limit holds the result at 200 rows even after the
// insert benchmarks have added to the conversation.
const char* kDirectRead =
    "SELECT m.*, json_build_object('username', p.username, 'display_name', p.display_name) AS sender"
    " FROM messages m JOIN profiles p ON p.id = m.sender_id WHERE m.conversation_id = $1 ORDER BY m.created_at LIMIT 200";

void BM_RestRead200WithEmbed(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    const QString path = QStringLiteral("/rest/v1/messages?select=*,sender:profiles!sender_id(username,display_name)"
                                        "&conversation_id=eq.%1&order=created_at&limit=200").arg(s.conversation);
    for (auto _ : state) {
        const auto answer = s.server.send("GET", path, {}, s.sender.accessToken);
        if (answer.status != 200) return state.SkipWithError("read failed");
        benchmark::DoNotOptimize(answer.body.size());
    }
    // One item is one request, so the reported items per second are requests per second, as in the
    // libpq runs beside it.
    state.SetItemsProcessed(state.iterations());
}

void BM_LibpqRead200WithJoin(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    const std::string conv = s.conversation.toStdString();
    for (auto _ : state) {
        // A nontransaction sends no BEGIN or COMMIT, so a pass is the query's round trip alone.
        pqxx::nontransaction work(*s.direct);
        const pqxx::result rows = work.exec_params(kDirectRead, conv);
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations());
}

// The same read under the user's role and claims, as the stand-in runs it: the
// row-level policies' cost without HTTP, tokens and JSON.
void BM_LibpqRead200AsUser(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    const std::string conv = s.conversation.toStdString();
    const std::string claims = QStringLiteral(R"({"sub":"%1","role":"authenticated"})").arg(s.sender.id).toStdString();
    for (auto _ : state) {
        // The transaction is needed for the settings below: with true as its third argument,
        // set_config lasts only until the transaction ends. After the commit the shared connection
        // is back in its own role for the benchmarks that follow.
        pqxx::work work(*s.direct);
        work.exec_params("SELECT set_config('role', 'authenticated', true), set_config('request.jwt.claims', $1, true)", claims);
        const pqxx::result rows = work.exec_params(kDirectRead, conv);
        work.commit();
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RestInsertWithRepresentation(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    for (auto _ : state) {
        const auto answer = s.server.sendJson(
            "POST", QStringLiteral("/rest/v1/messages"),
            QJsonDocument(QJsonObject{{QStringLiteral("conversation_id"), s.conversation}, {QStringLiteral("sender_id"), s.sender.id},
                                      {QStringLiteral("encrypted_content"), QStringLiteral("x")}}),
            s.sender.accessToken, {{"Prefer", "return=representation"}});
        if (answer.status != 201) return state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LibpqInsertReturning(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    const std::string conv = s.conversation.toStdString();
    const std::string sender = s.sender.id.toStdString();
    for (auto _ : state) {
        // One transaction for each insert, so the cost of a commit is part of every pass.
        pqxx::work work(*s.direct);
        const pqxx::result row = work.exec_params(
            "INSERT INTO messages (conversation_id, sender_id, encrypted_content) VALUES ($1, $2, 'x') RETURNING *", conv, sender);
        work.commit();
        benchmark::DoNotOptimize(row.size());
    }
    state.SetItemsProcessed(state.iterations());
}

// Each insert commits, then the reader's socket waits for its frame.
void BM_RealtimeCommitToFrame(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    QWebSocket socket;
    QUrl url(s.server.url() + QStringLiteral("/realtime/v1/websocket?vsn=1.0.0&apikey=") + QString::fromUtf8(s.server.anonKey()));
    // The server's address has an HTTP scheme, but QWebSocket opens ws addresses; host, port and
    // query stay as they are.
    url.setScheme(QStringLiteral("ws"));
    int frames = 0;
    bool joined = false;
    // Counts change frames by searching the text, without parsing JSON, to add little to the
    // measured delay. The join's confirmation is recognised the same way. This handler must be
    // connected before the one made for each insert: Qt calls them in the order of connection, so
    // the count is already raised when the later one compares it.
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
        if (text.contains(QLatin1String("\"postgres_changes\",\"payload\"")) || text.contains(QLatin1String("\"event\":\"postgres_changes\"")))
            ++frames;
        if (text.contains(QLatin1String("Subscribed to PostgreSQL"))) joined = true;
    });
    socket.open(url);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000))
        return state.SkipWithError("no socket");
    // Subscribes to inserts into public.messages with the reader's token, while the rows are
    // written in the sender's name.
    const QJsonObject join{{QStringLiteral("topic"), QStringLiteral("realtime:bench")}, {QStringLiteral("event"), QStringLiteral("phx_join")},
                           {QStringLiteral("ref"), QStringLiteral("1")},
                           {QStringLiteral("payload"), QJsonObject{{QStringLiteral("access_token"), QString::fromUtf8(s.reader.accessToken)},
                                                                    {QStringLiteral("config"), QJsonObject{{QStringLiteral("postgres_changes"),
                                                                     QJsonArray{QJsonObject{{QStringLiteral("event"), QStringLiteral("INSERT")},
                                                                                            {QStringLiteral("schema"), QStringLiteral("public")},
                                                                                            {QStringLiteral("table"), QStringLiteral("messages")}}}}}}}}};
    socket.sendTextMessage(QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
    // Waits for the subscription itself and not just the open socket, so that the first insert is
    // not made before anyone listens for it.
    if (!QTest::qWaitFor([&] { return joined; }, 10000)) return state.SkipWithError("no join");
    const std::string conv = s.conversation.toStdString();
    const std::string sender = s.sender.id.toStdString();
    std::vector<double> latencies;
    for (auto _ : state) {
        latencies.clear();
        for (int i = 0; i < 1000; ++i) {
            // Taken before the commit, so that any frame counted from here on ends the wait.
            const int before = frames;
            pqxx::work work(*s.direct);
            work.exec_params("INSERT INTO messages (conversation_id, sender_id, encrypted_content) VALUES ($1, $2, 'rt')", conv, sender);
            work.commit();
            // Started once commit has returned, so the latency leaves out the insert and the
            // commit's own round trip.
            QElapsedTimer clock;
            clock.start();
            // An event loop that ends on the frame itself: polling would add its own interval.
            QEventLoop loop;
            const auto arrived = QObject::connect(&socket, &QWebSocket::textMessageReceived, &loop, [&] {
                if (frames > before) loop.quit();
            });
            // Ends the wait after 10 seconds if no frame comes. The loop is the timer's context
            // object, so a timer still pending when the loop is destroyed does nothing.
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            // The loop runs only while the frame is outstanding: a quit sent before exec would be
            // lost, and the wait would last until the timeout.
            if (frames <= before) loop.exec();
            QObject::disconnect(arrived);
            if (frames <= before) return state.SkipWithError("frame missing");
            // Nanoseconds to milliseconds: 2,500,000 ns is stored as 2.5.
            latencies.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    // Sorting turns percentiles into positions: of 1,000 latencies the median is read at index 500
    // and the 99th percentile at index 990, with nine values after it. A missing frame returns
    // earlier, so these indexes are reached only with a full set.
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
}

}  // namespace

// Wall time: the work happens in the server process and PostgreSQL, not in this one.
BENCHMARK(BM_RestRead200WithEmbed)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
// Registration order is run order: the reads come before the benchmarks that insert, so they meet
// the conversation with just its 200 prepared messages.
BENCHMARK(BM_LibpqRead200WithJoin)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LibpqRead200AsUser)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RestInsertWithRepresentation)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LibpqInsertReturning)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
// One iteration is already 1,000 inserts. Its reported time covers them all; the delay of a single
// frame is in the two counters.
BENCHMARK(BM_RealtimeCommitToFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // The sockets, timers and event loops used by the benchmarks need the application object, so
    // it is made before any of them runs.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared.reset();
    return 0;
}
