// The 16 ms update queue per key and the record of live view-state entries
// with its cleanup of entries older than 30 minutes, on a hand-driven clock.
#include "chat/state/provider_memory_manager.h"
#include "chat/state/state_synchronization_utils.h"

#include "tests/chat/support/fake_status_clock.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace orvo;
using namespace orvo::chat;

namespace {

// The 16 ms run from the first action and later ones do not push them back: queued at 0, 2 and 5
// ms, nothing has run at 15 and all three have at 16.
TEST(StateSyncQueueTest, ABurstRunsInOrderInOneTickAfterTheFirst)
{
    test::FakeStatusClock clock;
    StateSynchronizationUtils queue(clock);
    QStringList ran;
    queue.queueUpdate(QStringLiteral("audio_playback"), [&] { ran << QStringLiteral("a"); });
    clock.advance(2);
    queue.queueUpdate(QStringLiteral("audio_playback"), [&] { ran << QStringLiteral("b"); });
    clock.advance(3);
    queue.queueUpdate(QStringLiteral("audio_playback"), [&] { ran << QStringLiteral("c"); });
    // Three actions of one key share a single timer.
    EXPECT_EQ(clock.liveTimers(), 1);
    clock.advance(10);
    EXPECT_TRUE(ran.isEmpty());
    clock.advance(1);
    EXPECT_EQ(ran, (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(queue.isScheduled(QStringLiteral("audio_playback")));
}

TEST(StateSyncQueueTest, AnActionQueuedFromInsideWaitsForTheNextTick)
{
    test::FakeStatusClock clock;
    StateSynchronizationUtils queue(clock);
    const QString key = QStringLiteral("playback_speed");
    QStringList ran;
    // The outer action runs at 16 ms and queues on its own key while that key's run is going on.
    // The inner one is due 16 ms later: still waiting at 31, run at 32.
    queue.queueUpdate(key, [&] {
        ran << QStringLiteral("outer");
        queue.queueUpdate(key, [&] { ran << QStringLiteral("inner"); });
    });
    clock.advance(16);
    EXPECT_EQ(ran, QStringList{"outer"});
    clock.advance(15);
    EXPECT_EQ(ran, QStringList{"outer"});
    clock.advance(1);
    EXPECT_EQ(ran, (QStringList{"outer", "inner"}));
}

TEST(StateSyncQueueTest, AFailingActionDoesNotStopTheNext)
{
    test::FakeStatusClock clock;
    StateSynchronizationUtils queue(clock);
    bool secondRan = false;
    // The queue has to catch this itself; an exception leaving advance() would end the test before
    // the expectation.
    queue.queueUpdate(QStringLiteral("k"), [] { throw std::runtime_error("boom"); });
    queue.queueUpdate(QStringLiteral("k"), [&] { secondRan = true; });
    clock.advance(16);
    EXPECT_TRUE(secondRan);
}

TEST(ProviderMemoryManagerTest, The101stKeyForgetsOnlyEntriesOlderThan30Minutes)
{
    struct Case {
        int oldKeys;
        int expectedLeft;
    };
    // With 25 old keys, 75 new ones fill up to 100; the 101st drops the 25, leaving 76. With none
    // old, all 101 stay, so the count alone removes nothing.
    for (const Case c : {Case{0, 101}, Case{25, 76}}) {
        SCOPED_TRACE(c.oldKeys);
        test::FakeStatusClock clock;
        ProviderMemoryManager manager(clock);
        for (int i = 0; i < c.oldKeys; ++i) {
            manager.registerProvider(QStringLiteral("old-%1").arg(i));
            // A second passes after each old key, so even the last one is 1000 ms past the limit
            // when the new keys come.
            clock.advance(1000);
        }
        clock.advance(ProviderMemoryManager::maxAgeMs);
        for (int i = c.oldKeys; i < 100; ++i) manager.registerProvider(QStringLiteral("new-%1").arg(i));
        // Being stale is not enough: at 100 entries the old ones are still there.
        ASSERT_EQ(manager.count(), 100);
        manager.registerProvider(QStringLiteral("the-101st"));
        EXPECT_EQ(manager.count(), c.expectedLeft);
        EXPECT_TRUE(manager.getProvidersForCleanup().isEmpty());
        EXPECT_TRUE(manager.contains(QStringLiteral("the-101st")));
    }
}

TEST(ProviderMemoryManagerTest, CandidatesComeOldestFirstAndReRegisteringRenews)
{
    test::FakeStatusClock clock;
    ProviderMemoryManager manager(clock);
    manager.registerProvider(QStringLiteral("a"));
    clock.advance(10);
    manager.registerProvider(QStringLiteral("b"));
    clock.advance(10);
    manager.registerProvider(QStringLiteral("c"));
    // Registered at 0, 10 and 20, with the clock now at maxAgeMs + 15. After the next 10 ms, b is
    // maxAgeMs + 15 old and c maxAgeMs + 5, while the renewed a is only 10.
    clock.advance(ProviderMemoryManager::maxAgeMs - 5);
    manager.registerProvider(QStringLiteral("a"));  // again: one record, the later time
    clock.advance(10);
    EXPECT_EQ(manager.getProvidersForCleanup(), (QStringList{"b", "c"}));
    // Asking for the candidates removes none of them, and a is not counted twice.
    EXPECT_EQ(manager.count(), 3);
    manager.unregisterProvider(QStringLiteral("b"));
    EXPECT_EQ(manager.getProvidersForCleanup(), QStringList{"c"});
}

}  // namespace
