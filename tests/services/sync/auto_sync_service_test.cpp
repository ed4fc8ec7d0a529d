/*
 * Drives one shared AutoSyncService through its public calls and checks the queue of requests that
 * results. A follow-up request arms a debounce, and its expiry puts a request in the queue; manual
 * syncs, the periodic timer and a sign-in reach the same queue by their own routes. The fixture
 * resets the shared instance with short intervals around the tests, so a queue size counts what
 * one test caused. Timers fire from the event loop, so a test has to turn that loop before it
 * looks for a delayed request.
 */
#include "app/services/sync/auto_sync_service.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using orvo::AutoSyncService;
using orvo::SyncPriority;
using orvo::SyncRequestType;

class AutoSyncServiceTest : public ::testing::Test {
protected:
    // The instance outlives a test, so without this reset a queue, switch or feature gate from an
    // earlier test would change the counts here.
    void SetUp() override { service.resetForTesting(kDebounce, kPeriodic); }
    void TearDown() override { service.resetForTesting(); }

    // Turns the event loop until a timer started now with `ms` has fired. Due
    // timers fire in the order of their deadlines, so every timer armed
    // earlier with a shorter interval has fired (or was stopped) by then.
    static void passTimer(int ms)
    {
        // Both locals are captured by reference or tied to the timer. If the wait gives up,
        // destroying the context drops the timer, so the lambda cannot write to a dead flag.
        QObject context;
        bool fired = false;
        QTimer::singleShot(ms, &context, [&fired] { fired = true; });
        // The 30000 ms are a ceiling for slow machines; the wait ends as soon as the flag is set.
        // A failed assertion returns from this helper, not from the calling test.
        ASSERT_TRUE(QTest::qWaitFor([&fired] { return fired; }, 30000));
    }
    // Past the debounce armed so far.
    static void settle() { passTimer(kDebounce * 2); }

    static constexpr int kDebounce = 50;
    static constexpr int kPeriodic = 80;
    AutoSyncService& service = AutoSyncService::instance();
};

TEST_F(AutoSyncServiceTest, TriggersShareOneDebounceAndTheLatestKindWins)
{
    service.requestFollowUp(SyncRequestType::contactChange);
    // Replaces the kind still waiting in the debounce, so the contact change gets no request of
    // its own.
    service.requestFollowUp(SyncRequestType::invoiceChange);
    EXPECT_TRUE(service.isDebouncePending());
    settle();
    ASSERT_EQ(service.queuedRequests().size(), 1u);
    const auto& request = service.queuedRequests().front();
    EXPECT_EQ(request.type, SyncRequestType::invoiceChange);
    EXPECT_EQ(request.priority, SyncPriority::high);
    EXPECT_EQ(request.description, QStringLiteral("Invoice change auto-sync"));
    EXPECT_EQ(request.toString(),
              QStringLiteral("_SyncRequest(_SyncRequestType.invoiceChange, _SyncPriority.high, "
                             "\"Invoice change auto-sync\", retry: null)"));
}

TEST_F(AutoSyncServiceTest, AKindAlreadyQueuedIsNotQueuedTwice)
{
    service.requestFollowUp(SyncRequestType::productChange);
    // Settling between the calls matters: without it they would merge in one debounce and the
    // check for duplicates would not be reached. The queue goes 1, 1, 2.
    settle();
    service.requestFollowUp(SyncRequestType::productChange);
    settle();
    service.requestFollowUp(SyncRequestType::settingsChange);
    settle();
    ASSERT_EQ(service.queuedRequests().size(), 2u);
    EXPECT_TRUE(service.isSyncTypeQueued(QStringLiteral("productChange")));
    EXPECT_TRUE(service.isSyncTypeQueued(QStringLiteral("settingsChange")));
    // The name has to match as a whole; "product" is merely the start of a queued kind.
    EXPECT_FALSE(service.isSyncTypeQueued(QStringLiteral("product")));
}

TEST_F(AutoSyncServiceTest, SwitchAndFeatureGateStopTriggersBeforeTheDebounce)
{
    service.setAutoSyncEnabled(false);
    service.requestFollowUp(SyncRequestType::contactChange);
    EXPECT_FALSE(service.isDebouncePending());
    // Switched on again so that the refusals below come from the feature gate and not from this
    // switch.
    service.setAutoSyncEnabled(true);

    service.requestFollowUp(SyncRequestType::warehouseChange);  // no module is on yet
    EXPECT_FALSE(service.isDebouncePending());
    service.setFeatureGate([](const QString& id) { return id == QLatin1String("warehouse"); });
    service.requestFollowUp(SyncRequestType::expenseChange);
    EXPECT_FALSE(service.isDebouncePending());
    // The gate opens for "warehouse" alone, and a transfer order change passes it while an expense
    // change does not.
    service.requestFollowUp(SyncRequestType::transferOrderChange);
    settle();
    ASSERT_EQ(service.queuedRequests().size(), 1u);
    EXPECT_EQ(service.queuedRequests().front().type, SyncRequestType::transferOrderChange);
}

TEST_F(AutoSyncServiceTest, ManualSyncIsRefusedWhileOneIsQueued)
{
    EXPECT_TRUE(service.triggerManualSync());
    EXPECT_FALSE(service.triggerManualSync());
    EXPECT_EQ(service.queuedRequests().size(), 1u);
    EXPECT_FALSE(service.isAutoSyncQueued()) << "a manual request is not an auto-sync";
    const QVariantMap status = service.getStatus();
    EXPECT_EQ(status.value(QStringLiteral("queueLength")).toInt(), 1);
    EXPECT_TRUE(status.value(QStringLiteral("hasManualSync")).toBool());
    // The status reports the interval setting in minutes, which stays 1 although the test timer
    // runs at 80 ms.
    EXPECT_EQ(status.value(QStringLiteral("periodicSyncInterval")).toInt(), 1);
}

TEST_F(AutoSyncServiceTest, PeriodicTimerQueuesOneNormalRequestUntilStopped)
{
    service.startPeriodicSyncIfEnabled();
    EXPECT_TRUE(service.isPeriodicTimerActive());
    EXPECT_TRUE(service.queuedRequests().empty()) << "the first tick comes one period later";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !service.queuedRequests().empty(); }, 30000));
    passTimer(kPeriodic * 2);  // past the next tick, which finds its request queued
    ASSERT_EQ(service.queuedRequests().size(), 1u);
    EXPECT_EQ(service.queuedRequests().front().priority, SyncPriority::normal);
    EXPECT_EQ(service.queuedRequests().front().description, QStringLiteral("Periodic sync (1 min)"));
    EXPECT_TRUE(service.isAutoSyncQueued());
    service.stopPeriodicSyncTimer();
    EXPECT_FALSE(service.isPeriodicTimerActive());

    // The timer was stopped just above, so finding it inactive after the start call shows that the
    // setting held it back.
    service.setPeriodicSyncEnabled(false);
    service.startPeriodicSyncIfEnabled();
    EXPECT_FALSE(service.isPeriodicTimerActive());
}

// A sign-in the server just answered queues the full sync at once (once,
// however often it is told); a session restored offline waits for the
// connection; with periodic sync off nothing starts.
TEST_F(AutoSyncServiceTest, ASignInQueuesTheFirstFullSyncAtOnceWhenTheServerAnswered)
{
    struct Case {
        const char* name;
        bool periodicOn;
        bool serverAnswered;
        std::size_t queued;
    };
    for (const Case& c : {Case{"online", true, true, 1}, Case{"offline restore", true, false, 0},
                          Case{"periodic off", false, true, 0}}) {
        // The cases share one fixture, so the request queued by the first would otherwise be
        // counted in the second.
        service.resetForTesting(kDebounce, kPeriodic);
        service.setPeriodicSyncEnabled(c.periodicOn);
        service.startAfterSignIn(c.serverAnswered);
        service.startAfterSignIn(c.serverAnswered);
        // The timer follows the periodic setting alone: an offline restore starts it too, but
        // queues nothing yet.
        EXPECT_EQ(service.isPeriodicTimerActive(), c.periodicOn) << c.name;
        ASSERT_EQ(service.queuedRequests().size(), c.queued) << c.name;
        if (c.queued) {
            EXPECT_EQ(service.queuedRequests().front().type, SyncRequestType::periodic) << "a full sync";
            // The type is the one for periodic syncs, but the priority is high, where a timer tick
            // queues with normal.
            EXPECT_EQ(service.queuedRequests().front().priority, SyncPriority::high);
        }
    }
}

TEST_F(AutoSyncServiceTest, StopAllTimersDropsAPendingDebounce)
{
    service.startPeriodicSyncIfEnabled();
    service.requestFollowUp(SyncRequestType::contactChange);
    service.stopAllTimers();
    EXPECT_FALSE(service.isPeriodicTimerActive());
    EXPECT_FALSE(service.isDebouncePending());
    // Waits beyond both the debounce and the period, so a timer that was merely reported as
    // stopped would still show up in the queue.
    settle();
    EXPECT_TRUE(service.queuedRequests().empty());
}

}  // namespace
