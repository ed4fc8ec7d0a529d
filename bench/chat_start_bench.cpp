// The chat's start and its live channel on a backend stand-in (needs the test
// cluster, ORVO_TEST_PG_*). A messaging facade's start until its channel
// "messages_<uid>" is subscribed, against a bare realtime client of the same
// signed-in session joining that one channel; and a rebuild after the
// connection is cut (the keeper's wait set to 0, so the 2 s wait is not in
// it; each cut comes once the last rebuild's backfill has ended, as the wait
// would let it), against the bare client rejoining after the same cut. Each
// reports the median and p99 of 100 runs (aim: at most 1.5x the bare figures).
// Each run comes after 100 ms of quiet (settle()).
//
// How it is measured, so that neither side is favoured:
// - Every wait sleeps until an event comes (bench/event_wait.h). A spinning
//   wait kept the bare client's thread hot while the service's slept.
// - A facade's time ends when its channel's status arrives, on the service's
//   thread (the keeper logs "📡 REALTIME STATUS: SUBSCRIBED"), as the bare
//   client's ends in its status callback. When the UI thread hears of it is
//   reported beside ("heard_*").
// - The proxy, which the cuts need, stands for the network: it runs on a
//   thread of its own, so neither client shares a thread with it (served by
//   the UI thread it held the network up while the program worked there).
//   A cut's time starts on that thread, when it cuts. The starts talk to the
//   stand-in straight.
// - The stand-in stands for a remote backend: it runs on the machine's
//   processors outside the program's set (bench/standin_processors.h), or,
//   with none outside, gets one of the set when there are three or more:
//   this machine's scheduler packs woken threads onto busy processors, which
//   left it queued behind the program's threads (and them behind it).
// - The bare client also runs on a thread of its own, as the message service
//   does ("...OnThread"): woken there by the socket, as the service is.
#include "backend/client/backend_session.h"
#include "backend/client/realtime_channel.h"
#include "backend/client/realtime_client.h"
#include "backend/client/token_store.h"
#include "bench/event_wait.h"
#include "bench/monotonic_clock.h"
#include "bench/standin_processors.h"
#include "chat/database/chat_database.h"
#include "chat/services/chat_session.h"
#include "chat/services/orvo_chat.h"
#include "chat/services/orvo_messaging_service.h"
#include "chat/services/sync_coordinator.h"
#include "tests/backend/standin_process.h"
#include "tests/support/loopback_proxy.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

#include <sched.h>

namespace {

using namespace orvo;

// When the chat last logged its channel subscribed, from whichever thread.
std::atomic<qint64> subscribedLoggedNs{0};
QtMessageHandler previousHandler = nullptr;

void watchLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const QString subscribed = QString::fromUtf8("📡 REALTIME STATUS: SUBSCRIBED");
    if (message == subscribed) subscribedLoggedNs = bench::monotonicNs();
    if (previousHandler) previousHandler(type, context, message);
}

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

// The proxy on a thread of its own; made, cut and ended there.
class ProxyThread {
public:
    ~ProxyThread()
    {
        if (!thread_.isRunning()) return;
        QMetaObject::invokeMethod(&anchor_, [this] { proxy_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    bool start(quint16 targetPort)
    {
        anchor_.moveToThread(&thread_);
        thread_.start();
        bool listening = false;
        QMetaObject::invokeMethod(
            &anchor_,
            [&] {
                proxy_ = std::make_unique<test::LoopbackProxy>(targetPort);
                listening = proxy_->start();
                url_ = proxy_->url();
            },
            Qt::BlockingQueuedConnection);
        return listening;
    }
    [[nodiscard]] QString url() const { return url_; }
    // Cuts every connection; the moment of the cut.
    qint64 cut();

private:
    QThread thread_;
    QObject anchor_;
    std::unique_ptr<test::LoopbackProxy> proxy_;
    QString url_;
};

struct Setup {
    test::StandinProcess server;
    ProxyThread proxy;
    test::StandinProcess::User user;
    KeepingStore proxiedStore;
    KeepingStore directStore;
    KeepingStore keys;
    std::unique_ptr<backend::BackendSession> proxied;  // through the proxy: for the cuts
    std::unique_ptr<backend::BackendSession> direct;   // to the stand-in: for the starts
    QTemporaryDir dir;
    std::shared_ptr<chat::ChatDatabase> database;
    bool ok = false;
};

std::unique_ptr<Setup> shared;
int standinCpu = -1;

qint64 ProxyThread::cut()
{
    qint64 at = 0;
    QMetaObject::invokeMethod(
        &anchor_,
        [&] {
            at = bench::monotonicNs();
            proxy_->cutConnections();
        },
        Qt::BlockingQueuedConnection);
    return at;
}

template <typename Done>
bool waitUntil(Done done, int timeoutMs = 30000)
{
    return bench::EventWaitApplication::waitFor(done, timeoutMs);
}

// Keeps the last processor of this program's set for the stand-in when the
// machine has none outside the set (bench/standin_processors.h); the
// program's threads, made later, inherit the rest.
void setProcessorAside()
{
    if (bench::processorsOutsideProgram()) return;
    cpu_set_t mine;
    if (sched_getaffinity(0, sizeof mine, &mine) != 0 || CPU_COUNT(&mine) < 3) return;
    int last = -1;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &mine)) last = c;
    CPU_CLR(last, &mine);
    if (sched_setaffinity(0, sizeof mine, &mine) == 0) standinCpu = last;
}

void pinStandin(qint64 pid)
{
    if (bench::moveOffProgramProcessors(pid)) return;
    if (standinCpu < 0 || pid <= 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(standinCpu, &one);
    if (sched_setaffinity(pid_t(pid), sizeof one, &one) != 0) perror("stand-in's processor");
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
    pinStandin(s.server.processId());
    s.user = s.server.createUser(QStringLiteral("bench"));
    if (!s.proxy.start(quint16(QUrl(s.server.url()).port()))) return s;
    const auto signedIn = [&s](const QString& url, KeepingStore& store) -> std::unique_ptr<backend::BackendSession> {
        auto session =
            std::make_unique<backend::BackendSession>(backend::BackendConfig{QUrl(url), s.server.anonKey()}, store);
        std::optional<std::optional<backend::BackendError>> answer;
        session->signInWithPassword(s.user.email, s.user.password, nullptr, [&](const auto& e) { answer = e; });
        if (!waitUntil([&] { return answer.has_value(); }) || answer->has_value()) return nullptr;
        return session;
    };
    s.proxied = signedIn(s.proxy.url(), s.proxiedStore);
    s.direct = signedIn(s.server.url(), s.directStore);
    if (!s.proxied || !s.direct) return s;
    s.database = std::make_shared<chat::ChatDatabase>(s.dir.filePath(QStringLiteral("orvo_chat.db")));
    s.ok = true;
    return s;
}

std::unique_ptr<chat::OrvoMessagingService> facade(Setup& s, backend::BackendSession& session)
{
    auto make = [&s, &session] {
        chat::ChatSessionSetup p;
        p.backend = &session;
        p.database = s.database;
        p.keyStore = &s.keys;
        p.groupKeySalt = QStringLiteral("bench-salt-18-chars");
        p.timings.rebuildStepMs = 0;  // the rebuild's own work, without its wait
        p.socketRetryDelaysMs = {0};
        return p;
    };
    return std::make_unique<chat::OrvoMessagingService>(
        session, chat::MessagingEnvironment{s.server.url(), QString::fromUtf8(s.server.anonKey())}, make);
}

void endRunning()
{
    if (auto running = chat::ChatSession::current()) {
        auto ended = running->end();
        waitUntil([&] { return ended.isFinished(); });
    }
    chat::OrvoChat::resetForTests();
}

// Every timed run, of either side, starts after the same quiet: a start
// comes long after anything this client did, and a cut at least the keeper's
// 2 s wait after the last rebuild, when all that it started has ended. Run
// back to back, the bare client found everything hot from its last run a
// fraction of a millisecond before, and the facade did not (its dispose, or
// the rebuild's backfill, lay between).
constexpr int kSettleMs = 100;

void settle()
{
    QEventLoop loop;
    QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
    loop.exec();
}

double msSince(qint64 startNs, qint64 endNs) { return double(endNs - startNs) / 1e6; }

void putFigures(benchmark::State& state, const char* prefix, std::vector<double> ms)
{
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters[std::string(prefix) + "median_ms"] = ms[ms.size() / 2];
    state.counters[std::string(prefix) + "p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
}

// One timed run: `ms` to the status, `heardMs` to when the UI thread knew.
struct Figures {
    std::vector<double> ms;
    std::vector<double> heardMs;

    void add(benchmark::State& state, double toStatus, double toHeard)
    {
        state.SetIterationTime(toStatus / 1000.0);
        ms.push_back(toStatus);
        heardMs.push_back(toHeard);
    }
    void report(benchmark::State& state) const
    {
        putFigures(state, "", ms);
        putFigures(state, "heard_", heardMs);
    }
};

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

// One start and its dispose; false when it never went live.
bool startOnce(Setup& s, benchmark::State* state, Figures* figures)
{
    settle();
    subscribedLoggedNs = 0;
    const qint64 started = bench::monotonicNs();
    auto shell = facade(s, *s.direct);
    QFuture<void> initialized = shell->initialize();
    const bool live = waitUntil([&] {
        const auto running = chat::ChatSession::current();
        return running && running->timesSubscribed() > 0;
    });
    const qint64 heard = bench::monotonicNs();
    if (live && figures) figures->add(*state, msSince(started, subscribedLoggedNs), msSince(started, heard));
    waitUntil([&] { return initialized.isFinished(); });
    auto disposed = shell->dispose();
    waitUntil([&] { return disposed.isFinished(); });
    endRunning();
    return live && subscribedLoggedNs > started;
}

void BM_FacadeStartToSubscribed(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    // The first start ever makes the device keys; the timed ones find them.
    if (!startOnce(s, nullptr, nullptr)) return state.SkipWithError("never subscribed");
    Figures figures;
    for (auto _ : state)
        if (!startOnce(s, &state, &figures)) return state.SkipWithError("never subscribed");
    figures.report(state);
}

void BM_BareJoinToSubscribed(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    Figures figures;
    for (auto _ : state) {
        settle();
        const qint64 started = bench::monotonicNs();
        backend::RealtimeClient client(s.direct->config(), s.direct->accessToken());
        qint64 subscribedNs = 0;
        bareChannel(client, s.user.id)->subscribe([&](backend::ChannelStatus status, const QString&) {
            if (status == backend::ChannelStatus::subscribed) subscribedNs = bench::monotonicNs();
        });
        if (!waitUntil([&] { return subscribedNs != 0; })) return state.SkipWithError("never subscribed");
        figures.add(state, msSince(started, subscribedNs), msSince(started, bench::monotonicNs()));
        client.disconnectSocket();
    }
    figures.report(state);
}

// A thread of its own for a bare client, as the message service has; ended
// with the client on it.
class ClientThread {
public:
    ClientThread()
    {
        anchor_.moveToThread(&thread_);
        thread_.start();
    }
    ~ClientThread()
    {
        run([this] { client.reset(); });
        thread_.quit();
        thread_.wait();
    }
    // Makes the client there, subscribed to the channel; `subscribedNs` is
    // stamped there and `heard` counted on the main thread.
    void join(const backend::BackendSession& session, const QString& userId, bool retryAtOnce)
    {
        QMetaObject::invokeMethod(&anchor_, [this, config = session.config(), token = session.accessToken(), userId,
                                             retryAtOnce] {
            client = std::make_unique<backend::RealtimeClient>(config, token);
            if (retryAtOnce) client->setRetryDelays({0});
            bareChannel(*client, userId)->subscribe([this](backend::ChannelStatus status, const QString&) {
                if (status != backend::ChannelStatus::subscribed) return;
                subscribedNs = bench::monotonicNs();
                QMetaObject::invokeMethod(&here_, [this] { ++heard; });
            });
        });
    }
    template <typename Work>
    void run(Work work)
    {
        QMetaObject::invokeMethod(&anchor_, std::move(work), Qt::BlockingQueuedConnection);
    }

    std::unique_ptr<backend::RealtimeClient> client;  // on the thread
    std::atomic<qint64> subscribedNs{0};
    int heard = 0;

private:
    QThread thread_;
    QObject anchor_;
    QObject here_;
};

// The same bare client on a thread of its own, as the message service: its
// socket is served there and the main thread hears of the join.
void BM_BareJoinOnThreadToSubscribed(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    ClientThread on;
    Figures figures;
    for (auto _ : state) {
        settle();
        const int before = on.heard;
        const qint64 started = bench::monotonicNs();
        on.join(*s.direct, s.user.id, false);
        if (!waitUntil([&] { return on.heard > before; })) return state.SkipWithError("never subscribed");
        figures.add(state, msSince(started, on.subscribedNs), msSince(started, bench::monotonicNs()));
        on.run([&] { on.client.reset(); });
    }
    figures.report(state);
}

void BM_RebuildAfterCut(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    auto shell = facade(s, *s.proxied);
    QFuture<void> started = shell->initialize();
    waitUntil([&] { return started.isFinished(); });
    const auto running = chat::ChatSession::current();
    if (!running || !waitUntil([&] { return running->timesSubscribed() > 0; }))
        return state.SkipWithError("never subscribed");
    Figures figures;
    for (auto _ : state) {
        // Rebuilds are at least the keeper's 2 s wait apart: the backfill the
        // last rebuild started has ended before the next cut, as it would then.
        if (!waitUntil([] { return !chat::SyncCoordinator::instance().isSyncing(); }))
            return state.SkipWithError("backfill never ended");
        const int before = running->timesSubscribed();
        subscribedLoggedNs = 0;
        settle();
        const qint64 cut = s.proxy.cut();
        if (!waitUntil([&] { return running->timesSubscribed() > before; }) || subscribedLoggedNs <= cut)
            return state.SkipWithError("never rebuilt");
        figures.add(state, msSince(cut, subscribedLoggedNs), msSince(cut, bench::monotonicNs()));
    }
    figures.report(state);
    auto disposed = shell->dispose();
    waitUntil([&] { return disposed.isFinished(); });
    endRunning();
}

void BM_BareRejoinAfterCut(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    backend::RealtimeClient client(s.proxied->config(), s.proxied->accessToken());
    client.setRetryDelays({0});
    int subscribed = 0;
    qint64 subscribedNs = 0;
    bareChannel(client, s.user.id)->subscribe([&](backend::ChannelStatus status, const QString&) {
        if (status != backend::ChannelStatus::subscribed) return;
        subscribedNs = bench::monotonicNs();
        ++subscribed;
    });
    if (!waitUntil([&] { return subscribed > 0; })) return state.SkipWithError("never subscribed");
    Figures figures;
    for (auto _ : state) {
        const int before = subscribed;
        settle();
        const qint64 cut = s.proxy.cut();
        if (!waitUntil([&] { return subscribed > before; })) return state.SkipWithError("never rejoined");
        figures.add(state, msSince(cut, subscribedNs), msSince(cut, bench::monotonicNs()));
    }
    figures.report(state);
    client.disconnectSocket();
}

// The same bare client on a thread of its own, as the message service, idle
// there between cuts as the service is.
void BM_BareRejoinOnThreadAfterCut(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    ClientThread on;
    on.join(*s.proxied, s.user.id, true);
    if (!waitUntil([&] { return on.heard > 0; })) return state.SkipWithError("never subscribed");
    Figures figures;
    for (auto _ : state) {
        const int before = on.heard;
        settle();
        const qint64 cut = s.proxy.cut();
        if (!waitUntil([&] { return on.heard > before; })) return state.SkipWithError("never rejoined");
        figures.add(state, msSince(cut, on.subscribedNs), msSince(cut, bench::monotonicNs()));
    }
    figures.report(state);
}

}  // namespace

BENCHMARK(BM_FacadeStartToSubscribed)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();
BENCHMARK(BM_BareJoinToSubscribed)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();
BENCHMARK(BM_BareJoinOnThreadToSubscribed)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();
BENCHMARK(BM_RebuildAfterCut)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();
BENCHMARK(BM_BareRejoinAfterCut)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();
BENCHMARK(BM_BareRejoinOnThreadAfterCut)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();

int main(int argc, char** argv)
{
    setProcessorAside();
    previousHandler = qInstallMessageHandler(watchLog);
    // The chat's preferences go to a folder of this run, not the user's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    bench::EventWaitApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    endRunning();
    shared.reset();
    return 0;
}
