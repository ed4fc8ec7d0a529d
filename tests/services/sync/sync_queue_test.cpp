// The request queue on a hand-driven clock: the shared debounce, the
// selection order, retries and the manual request, with an executor that
// records what it is handed and answers when the test says.
#include "app/core/user_session.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_clash_desk.h"
#include "app/services/sync/sync_progress_service.h"
#include "tests/services/sync/fake_sync_clock.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace {

using orvo::AutoSyncService;
using orvo::SyncPriority;
using orvo::SyncRequest;
using orvo::SyncRequestExecutor;
using orvo::SyncRequestType;
using Outcome = SyncRequestExecutor::Outcome;

// Holds each request until the test answers it (or answers at once when `autoAnswer`).
class HeldExecutor : public SyncRequestExecutor {
public:
    void execute(const SyncRequest& request, std::function<void(Outcome, const QString&)> done) override
    {
        handed.push_back(request);
        if (autoAnswer) {
            QMetaObject::invokeMethod(
                &context, [done, this] { done(failAll ? Outcome::failed : Outcome::succeeded, QStringLiteral("boom")); },
                Qt::QueuedConnection);
            return;
        }
        pending.push_back(std::move(done));
    }
    void stop() override {}
    void cancelCurrent() override { ++cancels; }
    void answer(Outcome outcome)
    {
        auto done = std::move(pending.front());
        pending.pop_front();
        done(outcome, QStringLiteral("remote refused"));
    }

    std::vector<SyncRequest> handed;
    std::deque<std::function<void(Outcome, const QString&)>> pending;
    bool autoAnswer = false;
    bool failAll = false;
    int cancels = 0;
    QObject context;
};

class SyncQueueTest : public ::testing::Test {
protected:
    void SetUp() override { service.resetForTesting(AutoSyncService::kDebounceMs, AutoSyncService::kPeriodicIntervalMs, &clock); }
    void TearDown() override { service.resetForTesting(); }

    [[nodiscard]] bool drained() const { return !service.isProcessingQueue() && service.queuedRequests().empty(); }

    orvo::test::FakeSyncClock clock;
    AutoSyncService& service = AutoSyncService::instance();
};

TEST_F(SyncQueueTest, TriggersWithinTheDebounceQueueOneRequestTwoSecondsAfterTheLast)
{
    struct Case {
        const char* name;
        std::vector<SyncRequestType> triggers;  // 200 ms apart
        SyncRequestType queued;
    };
    const Case cases[] = {
        {"ten product changes", std::vector<SyncRequestType>(10, SyncRequestType::productChange),
         SyncRequestType::productChange},
        {"a product change, then an invoice change",
         {SyncRequestType::productChange, SyncRequestType::invoiceChange}, SyncRequestType::invoiceChange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.resetForTesting(AutoSyncService::kDebounceMs, AutoSyncService::kPeriodicIntervalMs, &clock);
        for (const SyncRequestType trigger : c.triggers) {
            service.requestFollowUp(trigger);
            clock.advance(200);
        }
        clock.advance(AutoSyncService::kDebounceMs - 200 - 1);
        EXPECT_TRUE(service.queuedRequests().empty()) << "queued before 2 s after the last trigger";
        clock.advance(1);
        ASSERT_EQ(service.queuedRequests().size(), 1u);
        EXPECT_EQ(service.queuedRequests().front().type, c.queued);
        clock.advance(10 * AutoSyncService::kDebounceMs);
        EXPECT_EQ(service.queuedRequests().size(), 1u);
    }
}

TEST_F(SyncQueueTest, AFailingRequestRunsThreeTimesThenIsDropped)
{
    auto executor = std::make_shared<HeldExecutor>();
    executor->autoAnswer = true;
    executor->failAll = true;
    service.setExecutor(executor);
    service.requestFollowUp(SyncRequestType::invoiceChange);
    clock.advance(AutoSyncService::kDebounceMs);
    ASSERT_TRUE(QTest::qWaitFor([this] { return drained(); }, 10000));
    ASSERT_EQ(executor->handed.size(), 3u);
    const char* descriptions[] = {"Invoice change auto-sync", "Invoice change auto-sync (retry)",
                                  "Invoice change auto-sync (retry) (retry)"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(executor->handed[i].description, QString::fromLatin1(descriptions[i]));
        EXPECT_EQ(executor->handed[i].priority, i == 0 ? SyncPriority::high : SyncPriority::low);
        EXPECT_EQ(executor->handed[i].retryCount.value_or(0), i);
    }

    // A manual request is never retried.
    executor->handed.clear();
    ASSERT_TRUE(service.triggerManualSync());
    ASSERT_TRUE(QTest::qWaitFor([this] { return drained(); }, 10000));
    EXPECT_EQ(executor->handed.size(), 1u);
}

TEST_F(SyncQueueTest, ManualRunsFirstThenHighNormalLow)
{
    // A held invoice request fails after the executor was taken away, leaving its low copy queued.
    auto first = std::make_shared<HeldExecutor>();
    service.setExecutor(first);
    service.requestFollowUp(SyncRequestType::invoiceChange);
    clock.advance(AutoSyncService::kDebounceMs);
    ASSERT_EQ(first->handed.size(), 1u);
    EXPECT_TRUE(service.isProcessingQueue());
    EXPECT_FALSE(service.triggerManualSync()) << "refused while the queue is processed";
    EXPECT_TRUE(service.queuedRequests().empty());
    service.setExecutor(nullptr);
    first->answer(Outcome::failed);
    EXPECT_FALSE(service.isProcessingQueue());

    service.startPeriodicSyncIfEnabled();
    clock.advance(AutoSyncService::kPeriodicIntervalMs);
    service.stopPeriodicSyncTimer();
    service.requestFollowUp(SyncRequestType::contactChange);
    clock.advance(AutoSyncService::kDebounceMs);
    ASSERT_TRUE(service.triggerManualSync());
    ASSERT_EQ(service.queuedRequests().size(), 4u);

    auto recorder = std::make_shared<HeldExecutor>();
    recorder->autoAnswer = true;
    service.setExecutor(recorder);
    ASSERT_TRUE(QTest::qWaitFor([this] { return drained(); }, 10000));
    std::vector<SyncRequestType> order;
    for (const SyncRequest& r : recorder->handed) order.push_back(r.type);
    EXPECT_EQ(order, (std::vector<SyncRequestType>{SyncRequestType::manual, SyncRequestType::contactChange,
                                                   SyncRequestType::periodic, SyncRequestType::invoiceChange}));
}

TEST_F(SyncQueueTest, StatusFollowsTheQueue)
{
    QVariantMap status = service.getStatus();
    EXPECT_EQ(status.value(QStringLiteral("queueLength")).toInt(), 0);
    for (auto it = status.cbegin(); it != status.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("has")) || it.key().startsWith(QLatin1String("is"))) {
            EXPECT_FALSE(it.value().toBool()) << it.key().toStdString();
        }
    }
    service.requestFollowUp(SyncRequestType::invoiceChange);
    clock.advance(AutoSyncService::kDebounceMs);
    status = service.getStatus();
    EXPECT_EQ(status.value(QStringLiteral("queueLength")).toInt(), 1);
    EXPECT_FALSE(status.value(QStringLiteral("isAutoSyncQueued")).toBool());
    EXPECT_TRUE(status.value(QStringLiteral("autoSyncEnabled")).toBool());
    EXPECT_TRUE(status.value(QStringLiteral("periodicSyncEnabled")).toBool());

    // The retry copy counts as queued: a new change of its kind is not queued beside it.
    auto held = std::make_shared<HeldExecutor>();
    service.setExecutor(held);
    service.setExecutor(nullptr);
    held->answer(Outcome::failed);
    ASSERT_EQ(service.queuedRequests().size(), 1u);
    service.requestFollowUp(SyncRequestType::invoiceChange);
    clock.advance(AutoSyncService::kDebounceMs);
    EXPECT_EQ(service.queuedRequests().size(), 1u);
}

TEST_F(SyncQueueTest, TriggersFromAnotherThreadReachTheQueue)
{
    std::thread writer([this] { service.requestFollowUp(SyncRequestType::contactChange); });
    writer.join();
    ASSERT_TRUE(QTest::qWaitFor([this] { return service.isDebouncePending(); }, 10000));
    clock.advance(AutoSyncService::kDebounceMs);
    ASSERT_EQ(service.queuedRequests().size(), 1u);
    EXPECT_EQ(service.queuedRequests().front().type, SyncRequestType::contactChange);

    // Asked by a run of alice's, reaching this thread once bob signed in: not bob's.
    service.resetForTesting(AutoSyncService::kDebounceMs, AutoSyncService::kPeriodicIntervalMs, &clock);
    (void)orvo::UserSession::begin(QStringLiteral("alice"));
    std::thread run([this] {
        service.requestFollowUp(SyncRequestType::contactChange);
        service.requestSyncOfWrite();
    });
    run.join();
    (void)orvo::UserSession::begin(QStringLiteral("bob"));
    QCoreApplication::sendPostedEvents(&service);
    EXPECT_FALSE(service.isDebouncePending());
    EXPECT_FALSE(service.isWriteSyncPending());
    orvo::UserSession::end();
}

TEST_F(SyncQueueTest, AReturningConnectionSyncsNowOnlyWhileSignedIn)
{
    service.connectivityChanged(true);
    EXPECT_TRUE(service.queuedRequests().empty()) << "signed out: no periodic timer";
    service.startPeriodicSyncIfEnabled();
    service.connectivityChanged(false);
    EXPECT_TRUE(service.queuedRequests().empty());
    service.connectivityChanged(true);
    service.connectivityChanged(true);
    ASSERT_EQ(service.queuedRequests().size(), 1u) << "one periodic request at a time";
    EXPECT_EQ(service.queuedRequests().front().type, SyncRequestType::periodic);
    EXPECT_EQ(service.queuedRequests().front().priority, SyncPriority::normal);
}

// The auto-sync switch and the module gates hold back new change triggers
// only: a debounce armed before keeps its time and still queues, while the
// manual request and the periodic tick go on; switching periodic sync off
// leaves its queued request.
TEST_F(SyncQueueTest, SwitchesHoldBackOnlyNewChangeTriggers)
{
    service.requestFollowUp(SyncRequestType::contactChange);
    clock.advance(AutoSyncService::kDebounceMs / 2);
    service.requestFollowUp(SyncRequestType::employeeChange);  // the people module is off
    clock.advance(AutoSyncService::kDebounceMs / 2);
    ASSERT_EQ(service.queuedRequests().size(), 1u) << "the contact debounce was not restarted";
    EXPECT_EQ(service.queuedRequests().back().type, SyncRequestType::contactChange);

    service.requestFollowUp(SyncRequestType::settingsChange);
    service.setAutoSyncEnabled(false);
    service.requestFollowUp(SyncRequestType::productChange);
    clock.advance(AutoSyncService::kDebounceMs);
    service.startPeriodicSyncIfEnabled();
    clock.advance(AutoSyncService::kPeriodicIntervalMs);
    EXPECT_TRUE(service.triggerManualSync());
    service.setPeriodicSyncEnabled(false);
    EXPECT_FALSE(service.isPeriodicTimerActive());
    std::vector<SyncRequestType> types;
    for (const SyncRequest& r : service.queuedRequests()) types.push_back(r.type);
    EXPECT_EQ(types, (std::vector<SyncRequestType>{SyncRequestType::contactChange, SyncRequestType::settingsChange,
                                                   SyncRequestType::periodic, SyncRequestType::manual}));
}

// Answers every switch off and checks nothing.
class QuietEnvironment : public orvo::SyncRunEnvironment {
public:
    void checkAppVersion() override {}
    bool isFeatureEnabled(const QString&) override { return false; }
    std::optional<QString> accountDatabase() override { return std::nullopt; }
    void checkStillCurrent() override {}
    void triggerSupabaseNurserySync() override {}
    orvo::SyncClashResolver productClashResolver() override { return {}; }
};

// While the full sync runs nothing joins the queue: a change whose debounce
// ends then, the periodic tick and the manual request are all turned away,
// and they queue again once it has ended.
TEST_F(SyncQueueTest, NothingJoinsTheQueueWhileAFullSyncRuns)
{
    service.startPeriodicSyncIfEnabled();
    service.requestFollowUp(SyncRequestType::invoiceChange);
    bool manualAccepted = true;
    std::size_t queuedDuring = 99;
    orvo::FunctionSyncStep during([&](const orvo::SyncProgressCallback&, const orvo::SyncClashResolver&) {
        clock.advance(AutoSyncService::kPeriodicIntervalMs);  // the debounce and a tick fall due
        manualAccepted = service.triggerManualSync();
        queuedDuring = service.queuedRequests().size();
    });
    QuietEnvironment environment;
    orvo::SyncProgressService::instance().startSync({{{.key = QStringLiteral("schema_features")}, &during, {}}},
                                                    environment);
    ASSERT_FALSE(orvo::SyncProgressService::instance().isSyncRunning());
    EXPECT_FALSE(manualAccepted);
    EXPECT_EQ(queuedDuring, 0u);

    service.requestFollowUp(SyncRequestType::invoiceChange);
    clock.advance(AutoSyncService::kPeriodicIntervalMs);
    EXPECT_TRUE(service.triggerManualSync());
    std::vector<SyncRequestType> types;
    for (const SyncRequest& r : service.queuedRequests()) types.push_back(r.type);
    EXPECT_EQ(types, (std::vector<SyncRequestType>{SyncRequestType::invoiceChange, SyncRequestType::periodic,
                                                   SyncRequestType::manual}));
}

// Turning periodic sync on starts a fresh minute, whether or not anyone is
// signed in; turning it off and on again begins the minute anew.
TEST_F(SyncQueueTest, TurningPeriodicSyncOnStartsAFreshMinute)
{
    service.setPeriodicSyncEnabled(true);
    EXPECT_TRUE(service.isPeriodicTimerActive());
    clock.advance(AutoSyncService::kPeriodicIntervalMs / 2);
    service.setPeriodicSyncEnabled(false);
    service.setPeriodicSyncEnabled(true);
    clock.advance(AutoSyncService::kPeriodicIntervalMs / 2);
    EXPECT_TRUE(service.queuedRequests().empty()) << "the minute began again";
    clock.advance(AutoSyncService::kPeriodicIntervalMs / 2);
    ASSERT_EQ(service.queuedRequests().size(), 1u);
    EXPECT_EQ(service.queuedRequests().front().type, SyncRequestType::periodic);
}

// A committed write asks for a run within seconds; writes in a burst ask once;
// one made while a run goes on (which may have sent its table already) runs
// after it; a full sync waiting in the queue takes it.
TEST_F(SyncQueueTest, AWriteIsSentWithinSecondsAndOneDuringARunFollowsIt)
{
    auto executor = std::make_shared<HeldExecutor>();
    service.setExecutor(executor);
    for (int i = 0; i < 5; ++i) service.requestSyncOfWrite();
    clock.advance(AutoSyncService::kWriteDebounceMs - 1);
    EXPECT_TRUE(executor->handed.empty());
    clock.advance(1);
    ASSERT_EQ(executor->handed.size(), 1u);
    EXPECT_EQ(executor->handed[0].type, SyncRequestType::periodic);
    EXPECT_EQ(executor->handed[0].description, QStringLiteral("Local change auto-sync"));

    service.requestSyncOfWrite();  // while that run goes on
    clock.advance(AutoSyncService::kWriteDebounceMs);
    EXPECT_EQ(executor->handed.size(), 1u);
    EXPECT_TRUE(service.isWriteSyncPending());
    executor->answer(Outcome::succeeded);
    ASSERT_EQ(executor->handed.size(), 2u) << "the write waits for no periodic run";
    executor->answer(Outcome::succeeded);
    EXPECT_TRUE(drained());
    EXPECT_FALSE(service.isWriteSyncPending());

    // Offline: the write waits for the server's return, whatever the periodic switch.
    auto& connectivity = orvo::ConnectivityService::instance();
    connectivity.setProbe([] { return orvo::ConnectivityService::ProbeResult{}; });
    connectivity.reportServerUnreachable();
    service.setPeriodicSyncEnabled(false);
    service.requestSyncOfWrite();
    clock.advance(AutoSyncService::kWriteDebounceMs);
    EXPECT_EQ(executor->handed.size(), 2u) << "a run bound to fail";
    EXPECT_TRUE(service.isWriteSyncPending());
    connectivity.reportServerAnswered();
    service.connectivityChanged(true);
    ASSERT_EQ(executor->handed.size(), 3u);
    executor->answer(Outcome::succeeded);
    EXPECT_FALSE(service.isWriteSyncPending());
    connectivity.resetForTesting();

    // Switched off: a write asks for nothing.
    service.setAutoSyncEnabled(false);
    service.requestSyncOfWrite();
    clock.advance(AutoSyncService::kWriteDebounceMs);
    EXPECT_EQ(executor->handed.size(), 3u);
}

// Writes that keep coming closer together than the debounce (a till ringing
// up sale after sale) still go up: the first of a burst waits at most the
// longest wait, the debounce restarting at every write or not.
TEST_F(SyncQueueTest, WritesThatNeverPauseStillGoUpWithinTheLongestWait)
{
    auto executor = std::make_shared<HeldExecutor>();
    service.setExecutor(executor);
    constexpr int kGap = AutoSyncService::kWriteDebounceMs - 500;  // never quiet long enough
    static_assert(AutoSyncService::kWriteLongestWaitMs > AutoSyncService::kWriteDebounceMs);
    const auto writeFor = [&](long long ms) {
        for (long long at = 0; at < ms; at += kGap) {
            service.requestSyncOfWrite();
            clock.advance(kGap);
        }
    };
    const long long start = clock.now();
    service.requestSyncOfWrite();
    while (executor->handed.empty() && clock.now() - start < 4 * AutoSyncService::kWriteLongestWaitMs) {
        clock.advance(kGap);
        service.requestSyncOfWrite();
    }
    ASSERT_EQ(executor->handed.size(), 1u) << "the writes waited for a quiet moment";
    EXPECT_LE(clock.now() - start, AutoSyncService::kWriteLongestWaitMs + kGap);
    EXPECT_EQ(executor->handed[0].description, QStringLiteral("Local change auto-sync"));

    // While that run goes on the writes keep coming: one run follows it, at once.
    writeFor(3 * AutoSyncService::kWriteLongestWaitMs);
    EXPECT_EQ(executor->handed.size(), 1u) << "one run at a time";
    executor->answer(Outcome::succeeded);
    ASSERT_EQ(executor->handed.size(), 2u);
    executor->answer(Outcome::succeeded);
    EXPECT_TRUE(drained());

    // The last write's debounce, still running, may bring one more run.
    clock.advance(AutoSyncService::kWriteLongestWaitMs);
    while (!executor->pending.empty()) executor->answer(Outcome::succeeded);
    ASSERT_TRUE(drained());
    const std::size_t before = executor->handed.size();

    // A burst ended by a pause runs after the debounce, not the longest wait,
    // and its longest wait goes with it; the next burst has one of its own.
    service.requestSyncOfWrite();
    clock.advance(AutoSyncService::kWriteDebounceMs - 1);
    EXPECT_EQ(executor->handed.size(), before);
    clock.advance(1);
    ASSERT_EQ(executor->handed.size(), before + 1);
    executor->answer(Outcome::succeeded);
    clock.advance(AutoSyncService::kWriteLongestWaitMs);
    EXPECT_EQ(executor->handed.size(), before + 1) << "the burst's longest wait went with its run";
    const long long next = clock.now();
    while (executor->handed.size() == before + 1 && clock.now() - next < 4 * AutoSyncService::kWriteLongestWaitMs) {
        service.requestSyncOfWrite();
        clock.advance(kGap);
    }
    ASSERT_EQ(executor->handed.size(), before + 2);
    EXPECT_LE(clock.now() - next, AutoSyncService::kWriteLongestWaitMs + kGap);
    executor->answer(Outcome::succeeded);
}

// Between periodic runs a look at the server's change mark every few seconds
// pulls at once when another device wrote. A run that pushed rows moves the
// mark too and one more pull follows, which pushes nothing and rests; nothing
// is looked at while a run goes on or without the periodic switch.
TEST_F(SyncQueueTest, AMovedServerMarkPullsWithinSeconds)
{
    auto executor = std::make_shared<HeldExecutor>();
    service.setExecutor(executor);
    std::optional<qint64> mark = 100;
    int looks = 0;
    service.setChangeCheck([&](const AutoSyncService::ChangeMarkAnswer& answer) {
        ++looks;
        answer(mark);
    });
    service.setPeriodicSyncEnabled(true);
    ASSERT_TRUE(service.isChangeCheckActive());
    EXPECT_EQ(looks, 1) << "the first look comes at once, before any run the start brings";
    const auto pulls = [&] {
        return std::count_if(executor->handed.begin(), executor->handed.end(),
                             [](const SyncRequest& r) { return r.description == QLatin1String("Server change sync"); });
    };
    clock.advance(2 * AutoSyncService::kChangeCheckMs);
    EXPECT_EQ(looks, 3);
    EXPECT_TRUE(executor->handed.empty()) << "the first look only takes the mark";

    mark = 101;  // another device's sale reached the server
    clock.advance(AutoSyncService::kChangeCheckMs);
    ASSERT_EQ(pulls(), 1);
    EXPECT_EQ(executor->handed.back().type, SyncRequestType::periodic);
    clock.advance(3 * AutoSyncService::kChangeCheckMs);
    EXPECT_EQ(looks, 4) << "no look while the run goes on";
    mark = 105;  // what the run itself pushed, and another device meanwhile
    executor->answer(Outcome::succeeded);
    clock.advance(AutoSyncService::kChangeCheckMs);
    ASSERT_EQ(pulls(), 2) << "a mark moved during a run is pulled again";
    executor->answer(Outcome::succeeded);  // it pushed nothing: the mark rests
    clock.advance(3 * AutoSyncService::kChangeCheckMs);
    EXPECT_EQ(pulls(), 2);

    // A server that does not answer asks for nothing; its return is a change only if the mark moved.
    mark.reset();
    clock.advance(3 * AutoSyncService::kChangeCheckMs);
    mark = 105;
    clock.advance(AutoSyncService::kChangeCheckMs);
    EXPECT_EQ(pulls(), 2);
    EXPECT_TRUE(drained());

    service.setPeriodicSyncEnabled(false);
    EXPECT_FALSE(service.isChangeCheckActive());
    const int before = looks;
    mark = 200;
    clock.advance(5 * AutoSyncService::kChangeCheckMs);
    EXPECT_EQ(looks, before);
    EXPECT_EQ(pulls(), 2);
}

// The queue and its timers are the signed-in user's: what one user's session
// asked for, armed or was running never runs for the next user, and what was
// asked while nobody was signed in goes with the next sign-in.
TEST_F(SyncQueueTest, ASessionsQueueAndTimersEndWithIt)
{
    auto executor = std::make_shared<HeldExecutor>();
    service.setExecutor(executor);
    int idles = 0;
    QObject context;
    QObject::connect(&service, &AutoSyncService::queueIdle, &context, [&idles] { ++idles; });

    const auto alice = orvo::UserSession::begin(QStringLiteral("alice"));
    service.startAfterSignIn(true);
    ASSERT_EQ(executor->handed.size(), 1u) << "the first sync after sign-in";
    EXPECT_TRUE(alice->part<orvo::SyncSchedule>()) << "the session holds its schedule";
    service.requestFollowUp(SyncRequestType::invoiceChange);
    clock.advance(AutoSyncService::kDebounceMs);
    service.requestFollowUp(SyncRequestType::productChange);
    service.requestSyncOfWrite();
    EXPECT_EQ(service.queuedRequests().size(), 1u);
    EXPECT_TRUE(service.isPeriodicTimerActive());
    EXPECT_TRUE(service.isDebouncePending());
    EXPECT_TRUE(service.isWriteSyncPending());
    service.setAutoSyncEnabled(false);  // alice's own choice, for her session
    service.setPeriodicSyncEnabled(false);

    const auto bob = orvo::UserSession::begin(QStringLiteral("bob"));
    EXPECT_FALSE(alice->part<orvo::SyncSchedule>()) << "ended with alice's session";
    EXPECT_TRUE(service.getStatus().value(QStringLiteral("autoSyncEnabled")).toBool()) << "not bob's choice";
    EXPECT_TRUE(service.getStatus().value(QStringLiteral("periodicSyncEnabled")).toBool());
    EXPECT_TRUE(service.queuedRequests().empty());
    EXPECT_FALSE(service.isProcessingQueue());
    EXPECT_FALSE(service.isPeriodicTimerActive());
    EXPECT_FALSE(service.isDebouncePending());
    EXPECT_FALSE(service.isWriteSyncPending());
    executor->answer(Outcome::failed);  // alice's run answers late: not retried for bob
    clock.advance(10 * AutoSyncService::kPeriodicIntervalMs);
    EXPECT_EQ(executor->handed.size(), 1u) << "nothing of alice's ran for bob";
    EXPECT_TRUE(service.queuedRequests().empty());
    EXPECT_EQ(idles, 0);

    // Bob's own requests run, and his queue empties as before.
    ASSERT_TRUE(service.triggerManualSync());
    ASSERT_EQ(executor->handed.size(), 2u);
    executor->answer(Outcome::succeeded);
    EXPECT_TRUE(drained());
    EXPECT_EQ(idles, 1);

    orvo::UserSession::end();
    service.setExecutor(nullptr);  // so the request waits
    service.requestFollowUp(SyncRequestType::contactChange);
    clock.advance(AutoSyncService::kDebounceMs);
    EXPECT_EQ(service.queuedRequests().size(), 1u) << "asked while nobody is signed in";
    (void)orvo::UserSession::begin(QStringLiteral("carol"));
    EXPECT_TRUE(service.queuedRequests().empty()) << "no one's requests are not carol's";
    orvo::UserSession::end();
}

// A clash's question and the user's answer are the signed-in user's: the next
// user is asked again, and an answer given after its user left is dropped.
TEST_F(SyncQueueTest, AClashAnsweredForOneUserIsNotAppliedForTheNext)
{
    orvo::SyncClashDesk& desk = orvo::SyncClashDesk::instance();
    const QVariantMap info{{QStringLiteral("localContact"), QVariantMap{{QStringLiteral("id"), QStringLiteral("c1")},
                                                                         {QStringLiteral("name"), QStringLiteral("Ann")}}},
                           {QStringLiteral("conflictType"), QStringLiteral("phone")},
                           {QStringLiteral("remoteName"), QStringLiteral("Ann B")}};
    const QVariantMap keepMine{{QStringLiteral("action"), QStringLiteral("keepLocal")}};
    const QString key = orvo::SyncClashDesk::keyOf(QStringLiteral("contact"), info);

    (void)orvo::UserSession::begin(QStringLiteral("alice"));
    ASSERT_TRUE(desk.ask(QStringLiteral("contact"), info).showQuestion);
    desk.choose(key, keepMine);
    (void)orvo::UserSession::begin(QStringLiteral("bob"));
    const auto asked = desk.ask(QStringLiteral("contact"), info);
    EXPECT_FALSE(asked.choice) << "alice's answer";
    EXPECT_TRUE(asked.showQuestion) << "bob is asked himself";

    // A question shown to bob, answered once carol signed in, answers nobody.
    std::vector<orvo::SyncClashDialogs::Done> open;
    service.setClashDialogs({[] { return true; },
                             [&open](const QString&, const QVariantMap&, orvo::SyncClashDialogs::Done done) {
                                 open.push_back(std::move(done));
                             }});
    desk.clear();
    (void)service.contactClashResolver()(info);
    ASSERT_TRUE(QTest::qWaitFor([&open] { return !open.empty(); }, 10000));
    (void)orvo::UserSession::begin(QStringLiteral("carol"));
    open.front()(keepMine);
    EXPECT_FALSE(desk.ask(QStringLiteral("contact"), info).choice);
    EXPECT_FALSE(service.isDebouncePending()) << "no follow-up sync for carol";
    orvo::UserSession::end();
    desk.clear();
}

}  // namespace
