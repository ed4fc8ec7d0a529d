// The chat's start and its live channel on a backend stand-in (needs the test
// cluster, ORVO_TEST_PG_*). A messaging facade's start until its channel
// "messages_<uid>" is subscribed, against a bare realtime client of the same
// signed-in session joining that one channel; and a rebuild after the
// connection is cut (the keeper's wait set to 0, so the 2 s wait is not in
// it; each cut comes once the last rebuild's backfill has ended, as the wait
// would let it), against the bare client rejoining after the same cut. Each reports the
// median and p99 of 100 runs (aim: at most 1.5x the bare figures).
#include "backend/client/backend_session.h"
#include "backend/client/realtime_channel.h"
#include "backend/client/realtime_client.h"
#include "backend/client/token_store.h"
#include "bench/wait_until.h"
#include "chat/database/chat_database.h"
#include "chat/services/chat_session.h"
#include "chat/services/orvo_chat.h"
#include "chat/services/orvo_messaging_service.h"
#include "chat/services/sync_coordinator.h"
#include "tests/backend/standin_process.h"
#include "tests/support/loopback_proxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using namespace orvo;

// Keeps what it is given; erasing changes nothing, so the device keys made by
// the first start serve every later one (as on a real second start).
class KeepingStore : public backend::TokenStore {
public:
    void save(const QString& key, const QString& value, Done done) override
    {
        values_.insert(key, value);
        done(true, {});
    }
    void load(const QString& key, Loaded done) override
    {
        done(values_.contains(key) ? std::optional(values_.value(key)) : std::nullopt, {});
    }
    void erase(const QString&, Done done) override { done(true, {}); }

private:
    QHash<QString, QString> values_;
};

struct Setup {
    test::StandinProcess server;
    std::unique_ptr<test::LoopbackProxy> proxy;
    test::StandinProcess::User user;
    KeepingStore sessionStore;
    KeepingStore keys;
    std::unique_ptr<backend::BackendSession> session;
    QTemporaryDir dir;
    std::shared_ptr<chat::ChatDatabase> database;
    bool ok = false;
};

std::unique_ptr<Setup> shared;

template <typename Done>
bool waitUntil(Done done, int timeoutMs = 30000)
{
    return orvo::bench::waitUntil(done, timeoutMs);
}

Setup& setup()
{
    if (shared) return *shared;
    shared = std::make_unique<Setup>();
    Setup& s = *shared;
    QString error;
    if (!s.server.start({}, &error)) {
        fprintf(stderr, "stand-in: %s\n", qPrintable(error));
        return s;
    }
    s.user = s.server.createUser(QStringLiteral("bench"));
    s.proxy = std::make_unique<test::LoopbackProxy>(QUrl(s.server.url()).port());
    if (!s.proxy->start()) return s;
    s.session = std::make_unique<backend::BackendSession>(
        backend::BackendConfig{QUrl(s.proxy->url()), s.server.anonKey()}, s.sessionStore);
    std::optional<std::optional<backend::BackendError>> answer;
    s.session->signInWithPassword(s.user.email, s.user.password, nullptr, [&](const auto& e) { answer = e; });
    if (!waitUntil([&] { return answer.has_value(); }) || answer->has_value()) return s;
    s.database = std::make_shared<chat::ChatDatabase>(s.dir.filePath(QStringLiteral("orvo_chat.db")));
    s.ok = true;
    return s;
}

std::unique_ptr<chat::OrvoMessagingService> facade(Setup& s)
{
    auto make = [&s] {
        chat::ChatSessionSetup p;
        p.backend = s.session.get();
        p.database = s.database;
        p.keyStore = &s.keys;
        p.groupKeySalt = QStringLiteral("bench-salt-18-chars");
        p.timings.rebuildStepMs = 0;  // the rebuild's own work, without its wait
        p.socketRetryDelaysMs = {0};
        return p;
    };
    return std::make_unique<chat::OrvoMessagingService>(
        *s.session, chat::MessagingEnvironment{s.server.url(), QString::fromUtf8(s.server.anonKey())}, make);
}

void endRunning()
{
    if (auto running = chat::ChatSession::current()) {
        auto ended = running->end();
        waitUntil([&] { return ended.isFinished(); });
    }
    chat::OrvoChat::resetForTests();
}

void report(benchmark::State& state, std::vector<double> ms)
{
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
}

// A bare client of the session with the channel's four bindings.
backend::RealtimeChannel* bareChannel(backend::RealtimeClient& client, const QString& userId)
{
    backend::RealtimeChannel* channel = client.channel(QStringLiteral("messages_") + userId);
    const QString schema = QStringLiteral("public");
    for (const auto& [event, table] : {std::pair{"INSERT", "messages"}, std::pair{"UPDATE", "messages"},
                                       std::pair{"INSERT", "group_encryption_epochs"},
                                       std::pair{"INSERT", "group_peer_rekey_signals"}})
        channel->onPostgresChanges(QString::fromLatin1(event), schema, QString::fromLatin1(table), {},
                                   [](const backend::PostgresChange&) {});
    return channel;
}

// One start and its dispose; the time to "subscribed", or none.
std::optional<double> startOnce(Setup& s)
{
    QElapsedTimer timer;
    timer.start();
    auto shell = facade(s);
    QFuture<void> started = shell->initialize();
    const bool live = waitUntil([&] {
        const auto running = chat::ChatSession::current();
        return running && running->timesSubscribed() > 0;
    });
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    waitUntil([&] { return started.isFinished(); });
    auto disposed = shell->dispose();
    waitUntil([&] { return disposed.isFinished(); });
    endRunning();
    return live ? std::optional(elapsed) : std::nullopt;
}

void BM_FacadeStartToSubscribed(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    // The first start ever makes the device keys; the timed ones find them.
    if (!startOnce(s)) return state.SkipWithError("never subscribed");
    std::vector<double> ms;
    for (auto _ : state) {
        const std::optional<double> elapsed = startOnce(s);
        if (!elapsed) return state.SkipWithError("never subscribed");
        state.SetIterationTime(*elapsed / 1000.0);
        ms.push_back(*elapsed);
    }
    report(state, ms);
}

void BM_BareJoinToSubscribed(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        backend::RealtimeClient client(s.session->config(), s.session->accessToken());
        bool subscribed = false;
        bareChannel(client, s.user.id)->subscribe([&](backend::ChannelStatus status, const QString&) {
            if (status == backend::ChannelStatus::subscribed) subscribed = true;
        });
        const bool live = waitUntil([&] { return subscribed; });
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(elapsed / 1000.0);
        ms.push_back(elapsed);
        if (!live) return state.SkipWithError("never subscribed");
        client.disconnectSocket();
    }
    report(state, ms);
}

void BM_RebuildAfterCut(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    auto shell = facade(s);
    QFuture<void> started = shell->initialize();
    waitUntil([&] { return started.isFinished(); });
    const auto running = chat::ChatSession::current();
    if (!running || !waitUntil([&] { return running->timesSubscribed() > 0; }))
        return state.SkipWithError("never subscribed");
    std::vector<double> ms;
    for (auto _ : state) {
        // Rebuilds are at least the keeper's 2 s wait apart: the backfill the
        // last rebuild started has ended before the next cut, as it would then.
        if (!waitUntil([] { return !chat::SyncCoordinator::instance().isSyncing(); }))
            return state.SkipWithError("backfill never ended");
        const int before = running->timesSubscribed();
        QElapsedTimer timer;
        timer.start();
        s.proxy->cutConnections();
        const bool live = waitUntil([&] { return running->timesSubscribed() > before; });
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(elapsed / 1000.0);
        ms.push_back(elapsed);
        if (!live) return state.SkipWithError("never rebuilt");
    }
    report(state, ms);
    auto disposed = shell->dispose();
    waitUntil([&] { return disposed.isFinished(); });
    endRunning();
}

void BM_BareRejoinAfterCut(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    backend::RealtimeClient client(s.session->config(), s.session->accessToken());
    client.setRetryDelays({0});
    int subscribed = 0;
    bareChannel(client, s.user.id)->subscribe([&](backend::ChannelStatus status, const QString&) {
        if (status == backend::ChannelStatus::subscribed) ++subscribed;
    });
    if (!waitUntil([&] { return subscribed > 0; })) return state.SkipWithError("never subscribed");
    std::vector<double> ms;
    for (auto _ : state) {
        const int before = subscribed;
        QElapsedTimer timer;
        timer.start();
        s.proxy->cutConnections();
        const bool live = waitUntil([&] { return subscribed > before; });
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(elapsed / 1000.0);
        ms.push_back(elapsed);
        if (!live) return state.SkipWithError("never rejoined");
    }
    report(state, ms);
    client.disconnectSocket();
}

}  // namespace

BENCHMARK(BM_FacadeStartToSubscribed)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();
BENCHMARK(BM_BareJoinToSubscribed)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();
BENCHMARK(BM_RebuildAfterCut)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();
BENCHMARK(BM_BareRejoinAfterCut)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();

int main(int argc, char** argv)
{
    // The chat's preferences go to a folder of this run, not the user's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    endRunning();
    shared.reset();
    return 0;
}
