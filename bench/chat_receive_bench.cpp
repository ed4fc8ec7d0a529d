// A's sealed texts to B, 1,000 at 10 a second, through the stand-in on
// loopback: the time from A's insert to B's stored row announced (the
// messaging facade's received-messages stream, emitted once the row is
// committed and the chat watchers are told), against the time the same insert
// takes to reach a bare realtime subscriber of B's channel in the same
// process. Both are measured for the same messages in one run; the counters
// give medians and 99th percentiles in milliseconds (aim: median at most 1.5x
// the bare one, p99 under 100 ms). Runs against a stand-in on the test
// cluster (ORVO_TEST_PG_*).
#include "backend/client/backend_session.h"
#include "backend/client/realtime_channel.h"
#include "backend/client/realtime_client.h"
#include "chat/database/chat_database.h"
#include "chat/services/chat_session.h"
#include "chat/services/orvo_chat.h"
#include "chat/services/orvo_messaging_service.h"
#include "chat/utils/logger.h"
#include "tests/backend/standin_process.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/support/temp_preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using orvo::test::StandinProcess;

// Takes its samples by value, so sorting leaves the caller's vector in arrival order and the same
// vector can be asked for both the median and the 99th percentile. No samples gives 0.
double percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank, rounded by the added 0.5: for 1,000 samples p = 0.99 gives 0.99 * 999 + 0.5 =
    // 989.51, so index 989, and p = 0.5 gives index 500. The minimum keeps the index inside the
    // vector.
    const auto index = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// Keeps the event loop turning while it waits, which the network callbacks and futures below need
// in order to complete. The result is false when the time runs out first.
bool waitFor(const std::function<bool()>& done, int ms)
{
    return QTest::qWaitFor(done, ms);
}

void BM_ReceiveOneThousandAtTenASecond(benchmark::State& state)
{
    orvo::test::TempPreferences preferences;
    StandinProcess server;
    QString error;
    if (!server.start({}, &error)) return state.SkipWithError("no stand-in");
    orvo::test::Device a(server, server.createUser(QStringLiteral("anna")));
    if (!a.generate()) return state.SkipWithError("no keys for A");
    const StandinProcess::User b = server.createUser(QStringLiteral("ben"));

    // B's chat, as the program runs it.
    orvo::test::DeviceStore sessionStore;
    orvo::test::DeviceStore keys;
    QNetworkAccessManager network;
    orvo::backend::BackendSession session({QUrl(server.url()), server.anonKey()}, sessionStore, &network);
    // Two levels: the outer optional tells that the callback has come, the inner one holds the
    // error, if there was one. Success is therefore an outer value with an empty inside.
    std::optional<std::optional<orvo::backend::BackendError>> signedIn;
    session.signInWithPassword(b.email, b.password, nullptr, [&](const auto& e) { signedIn = e; });
    if (!waitFor([&] { return signedIn.has_value(); }, 15000) || signedIn->has_value())
        return state.SkipWithError("B not signed in");
    QTemporaryDir dir;
    auto database = std::make_shared<orvo::chat::ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));
    // Captures the session, database and key store by reference. They are declared above the
    // facade, so they are still alive when it is destroyed.
    auto setup = [&] {
        orvo::chat::ChatSessionSetup p;
        p.backend = &session;
        p.database = database;
        p.keyStore = &keys;
        p.groupKeySalt = QStringLiteral("bench-salt-18-char");
        return p;
    };
    orvo::chat::OrvoMessagingService facade(session, {server.url(), QString::fromUtf8(server.anonKey())}, setup);
    auto started = facade.initialize();
    if (!waitFor([&] { return started.isFinished(); }, 60000)) return state.SkipWithError("B's chat did not start");

    // The bare subscriber of B's channel.
    orvo::backend::RealtimeClient bare({QUrl(server.url()), server.anonKey()}, b.accessToken);
    bool bareJoined = false;
    // Three stamps for each message id, all read from the one clock below, so that differences
    // between them are real durations.
    QHash<QString, qint64> sentAt, bareAt, storedAt;
    QElapsedTimer clock;
    clock.start();
    bare.channel(QStringLiteral("messages_") + b.id)
        ->onPostgresChanges(QStringLiteral("INSERT"), QStringLiteral("public"), QStringLiteral("messages"), {},
                            [&](const orvo::backend::PostgresChange& change) {
                                bareAt.insert(change.record.value(QStringLiteral("id")).toString(), clock.nsecsElapsed());
                            })
        .subscribe([&](orvo::backend::ChannelStatus status, const QString&) {
            if (status == orvo::backend::ChannelStatus::subscribed) bareJoined = true;
        });
    QObject::connect(&facade, &orvo::chat::OrvoMessagingService::messageReceived, &facade, [&](const QJsonObject& m) {
        storedAt.insert(m.value(QStringLiteral("id")).toString(), clock.nsecsElapsed());
    });
    // No row may be sent before the bare channel has joined: an insert made earlier would not
    // reach it, and the run would then wait for a stamp that cannot come.
    if (!waitFor([&] { return bareJoined; }, 30000)) return state.SkipWithError("bare subscriber not joined");

    // The direct conversation and 1,000 sealed rows, made before timing.
    std::optional<orvo::backend::RestResponse> made;
    QObject context;
    a.rest->send(orvo::backend::RestQuery::rpc(QStringLiteral("get_or_create_direct_conversation"),
                                               QJsonDocument(QJsonObject{{"user1_id", a.user.id}, {"user2_id", b.id}})),
                 &context, [&](const orvo::backend::RestResponse& r) { made = r; });
    if (!waitFor([&] { return made.has_value(); }, 15000) || !made->ok()) return state.SkipWithError("no conversation");
    const QString conversation = made->data.toString();
    const int count = int(state.range(0));
    // Sealing is finished for every row up front, so the cost of A's encryption is in neither
    // measured time and cannot disturb the sending pace.
    std::vector<QJsonObject> rows;
    for (int i = 0; i < count; ++i) {
        const QString text = QStringLiteral("message %1 of the benchmark").arg(i);
        const auto sealed = orvo::test::await<orvo::chat::EncryptedData>(
            [&](QObject* c, auto d) { a.service->encryptMessage(text, a.user.id, b.id, conversation, c, d); });
        if (!sealed.ok()) return state.SkipWithError("sealing failed");
        // The id is chosen here rather than by the database, because it is the key that joins the
        // sent, bare and stored stamps. The plain content stays empty; the text travels only in
        // its encrypted form.
        rows.push_back({{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"conversation_id", conversation},
                        {"sender_id", a.user.id}, {"content", ""}, {"message_type", "text"}, {"is_encrypted", true},
                        {"encrypted_content", sealed.value->encrypted},
                        {"encryption_metadata", sealed.value->toJsonMediaMetadata()}, {"status", "sent"}});
    }

    // The benchmark is registered with a single iteration. A second pass would insert the same ids
    // again and overwrite the stamps of the first.
    for (auto _ : state) {
        int next = 0;
        QTimer pace;
        pace.setInterval(100);
        QObject::connect(&pace, &QTimer::timeout, [&] {
            // The tick after the last row stops the timer. With 1,000 rows at 100 ms the sending
            // takes about 100 seconds.
            if (next >= count) return pace.stop();
            const QJsonObject& row = rows[std::size_t(next++)];
            // Stamped before the request leaves, so both latencies include the insert's own way to
            // the server. The insert's response is ignored; the arrival stamps tell whether it
            // worked.
            sentAt.insert(row.value(QStringLiteral("id")).toString(), clock.nsecsElapsed());
            a.rest->send(orvo::backend::RestQuery::from(QStringLiteral("messages")).insert(QJsonDocument(QJsonArray{row})),
                         &facade, [](const orvo::backend::RestResponse&) {});
        });
        // A real event loop, as the program's UI thread runs one (a polling wait would add its naps).
        QEventLoop loop;
        QTimer check;
        check.setInterval(50);
        // This check only decides when the loop ends. The stamps are taken in the arrival
        // callbacks, so its 50 ms step adds nothing to the latencies.
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (next >= count && storedAt.size() >= count && bareAt.size() >= count) loop.quit();
        });
        // Upper bound for a run in which some rows do not arrive: 1,000 * 100 + 60,000 = 160,000
        // ms, which is the sending time plus a minute.
        QTimer::singleShot(count * 100 + 60000, &loop, &QEventLoop::quit);
        check.start();
        pace.start();
        loop.exec();
    }
    std::vector<double> stored, bareTimes;
    // Walks the sent ids, so an arrival that this run did not send is left out. A message without
    // an arrival stamp gives no sample, which is why the "stored" counter must be read beside the
    // medians: below the count, some messages are missing from them.
    for (auto it = sentAt.begin(); it != sentAt.end(); ++it) {
        if (storedAt.contains(it.key())) stored.push_back(double(storedAt.value(it.key()) - it.value()) / 1e6);
        if (bareAt.contains(it.key())) bareTimes.push_back(double(bareAt.value(it.key()) - it.value()) / 1e6);
    }
    state.counters["stored"] = double(stored.size());
    state.counters["stored_median_ms"] = percentile(stored, 0.5);
    state.counters["stored_p99_ms"] = percentile(stored, 0.99);
    state.counters["bare_median_ms"] = percentile(bareTimes, 0.5);
    state.counters["bare_p99_ms"] = percentile(bareTimes, 0.99);
    // The floor of 0.001 ms avoids a division by zero when the bare side has no samples. Medians
    // of 30 and 20 ms give a ratio of 1.5.
    state.counters["median_ratio"] = percentile(stored, 0.5) / std::max(0.001, percentile(bareTimes, 0.5));
    // Waited for with the event loop running, while the session, network and server that the
    // facade was built on still exist.
    auto ended = facade.dispose();
    waitFor([&] { return ended.isFinished(); }, 15000);
}
// The argument becomes state.range(0), the number of rows sealed and sent.
BENCHMARK(BM_ReceiveOneThousandAtTenASecond)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    // Has to exist before the benchmarks run, as their timers, event loops and network requests
    // depend on it.
    QCoreApplication app(argc, argv);
    orvo::chat::OrvoChat::resetForTests();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
