// The live channel's keeper on a hand-driven clock: a silent channel is
// healthy up to 75 s and rebuilt after a probe beyond it (not while offline),
// rebuild waits and retry delays grow and stop at their caps, any event starts
// them over, one rebuild at a time, statuses of a replaced channel are ignored,
// and nothing is left running after stop.
#include "chat/services/channel_keeper.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "tests/chat/support/fake_status_clock.h"

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

using chat::ChannelKeeper;
using chat::KeptChannelStatus;

class ChannelKeeperTimeline : public ::testing::Test {
protected:
    void SetUp() override
    {
        chat::DiagnosticLogBuffer::clear();
        ChannelKeeper::Port port;
        port.open = [this](int generation, bool rebuilt) {
            opens.push_back(clock.nowMs() - start);
            if (rebuilt && failRebuilds) throw std::runtime_error("join refused");
            live = generation;
        };
        port.close = [this] { ++closes; };
        port.probe = [this](std::function<void(bool)> answer) {
            ++probes;
            answer(reachable);
        };
        port.rebuilt = [this] { ++rebuilds; };
        keeper = std::make_unique<ChannelKeeper>(port, clock);
        keeper->open();
        keeper->startHeartbeat();
        opens.clear();
    }
    // Opens after the start, in seconds since it.
    std::vector<qint64> openSeconds() const
    {
        std::vector<qint64> s;
        for (qint64 ms : opens) s.push_back(ms / 1000);
        return s;
    }
    static int logged(const QString& text)
    {
        int n = 0;
        for (const QString& line : chat::DiagnosticLogBuffer::lines())
            if (line.contains(text)) ++n;
        return n;
    }

    FakeStatusClock clock;
    const qint64 start = clock.nowMs();
    std::unique_ptr<ChannelKeeper> keeper;
    std::vector<qint64> opens;
    int live = 0, closes = 0, probes = 0, rebuilds = 0;
    bool reachable = true;
    bool failRebuilds = false;
};

TEST_F(ChannelKeeperTimeline, SilenceIsHealthyUpTo75SecondsThenProbedAndRebuiltUnlessOffline)
{
    clock.advance(75000);  // first tick: exactly 75 s since the heartbeat started
    EXPECT_EQ(logged(QStringLiteral("HEARTBEAT: Subscription healthy (last activity 75s ago)")), 1);
    EXPECT_EQ(probes, 0);

    clock.advance(74000);  // activity at 149 s
    keeper->markActive();
    clock.advance(1000);  // tick at 150 s: 1 s since the activity
    EXPECT_EQ(probes, 0);

    reachable = false;
    clock.advance(75000);  // tick at 225 s: 76 s of silence, backend unreachable
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(logged(QStringLiteral("HEARTBEAT: No subscription activity for 76s")), 1);
    EXPECT_EQ(logged(QStringLiteral("HEARTBEAT: Offline - will retry when connection restored")), 1);
    EXPECT_TRUE(opens.empty());

    reachable = true;
    clock.advance(75000);  // tick at 300 s: reachable, rebuilt after 2 s
    EXPECT_EQ(probes, 2);
    EXPECT_EQ(closes, 1);
    clock.advance(2000);
    EXPECT_EQ(openSeconds(), (std::vector<qint64>{302}));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_FALSE(keeper->isReconnecting());
    EXPECT_EQ(logged(QStringLiteral("RECONNECT: Subscription successfully reconnected")), 1);
}

TEST_F(ChannelKeeperTimeline, FailingRebuildsWaitLongerUpToTheCapsAndAnEventStartsOver)
{
    failRebuilds = true;
    reachable = false;  // the heartbeat's probes start no rebuild of their own here
    keeper->onStatus(keeper->generation(), KeptChannelStatus::channelError, QStringLiteral("gone"));
    // Attempt n waits min(2n, 30) s, a failure retries after min(5n, 60) s.
    std::vector<qint64> expected;
    qint64 t = 0;
    for (int n = 1; n <= 16; ++n) {
        t += std::min(2 * n, 30);
        expected.push_back(t);
        t += std::min(5 * n, 60);
    }
    clock.advance(t * 1000 - 1);
    EXPECT_EQ(openSeconds(), expected);
    EXPECT_EQ(keeper->reconnectAttempts(), 16);
    EXPECT_EQ(logged(QStringLiteral("RECONNECT: Will retry in 60s")), 5);
    EXPECT_EQ(logged(QStringLiteral("RECONNECT: Failed to reconnect (attempt 1): join refused")), 1);

    // An event: the next rebuild waits 2 s again and succeeds.
    failRebuilds = false;
    keeper->markActive();
    opens.clear();
    const qint64 before = clock.nowMs() - start;
    clock.advance(1);  // the pending retry fires: attempt 1
    clock.advance(2000);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens.front() - before, 2001);
    EXPECT_EQ(keeper->reconnectAttempts(), 0);
}

TEST_F(ChannelKeeperTimeline, OneRebuildAtATimeAndTheOldChannelsStatusesAreIgnored)
{
    const int first = keeper->generation();
    keeper->onStatus(first, KeptChannelStatus::closed, {});
    keeper->reconnect();
    EXPECT_EQ(logged(QStringLiteral("RECONNECT: Already reconnecting, skipping duplicate call")), 1);
    // The channel being replaced reports again while the rebuild waits.
    keeper->onStatus(first, KeptChannelStatus::channelError, QStringLiteral("late"));
    clock.advance(2000);
    EXPECT_EQ(opens.size(), 1u);
    EXPECT_EQ(closes, 1);
    keeper->onStatus(first, KeptChannelStatus::closed, {});
    clock.advance(60000);
    EXPECT_EQ(opens.size(), 1u);

    // The rebuilt channel's own error is heard, with the rebuilt channel's words.
    keeper->onStatus(live, KeptChannelStatus::channelError, QStringLiteral("cut"));
    EXPECT_EQ(logged(QStringLiteral("REALTIME: Channel error — reconnecting")), 1);
    keeper->onStatus(keeper->generation(), KeptChannelStatus::timedOut, {});
    clock.advance(2000);
    EXPECT_EQ(opens.size(), 2u);
}

TEST_F(ChannelKeeperTimeline, AQuickRefreshRebuildsAtOnceButNeverBesideAWaitingRebuild)
{
    const int first = keeper->generation();
    keeper->refreshNow();
    EXPECT_EQ(openSeconds(), (std::vector<qint64>{0}));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_FALSE(keeper->isReconnecting());
    keeper->onStatus(first, KeptChannelStatus::closed, {});  // the replaced channel's late word
    EXPECT_FALSE(keeper->isReconnecting());

    keeper->onStatus(live, KeptChannelStatus::channelError, QStringLiteral("cut"));
    keeper->refreshNow();  // the rebuild of the error is waiting: no second one
    EXPECT_EQ(opens.size(), 1u);
    clock.advance(2000);
    EXPECT_EQ(opens.size(), 2u);
    EXPECT_EQ(logged(QStringLiteral("RECONNECT: Already reconnecting, skipping duplicate call")), 1);

    failRebuilds = true;
    keeper->refreshNow();  // a refused join retries as any failed rebuild does
    EXPECT_EQ(logged(QStringLiteral("RECONNECT: Will retry in 5s")), 1);
    failRebuilds = false;
    clock.advance(5000 + 4000);  // the retry is attempt 2: it waits 4 s
    EXPECT_EQ(opens.size(), 4u);
    EXPECT_FALSE(keeper->isReconnecting());
}

TEST_F(ChannelKeeperTimeline, StopLeavesNoTimerAndIgnoresLaterStatuses)
{
    keeper->onStatus(keeper->generation(), KeptChannelStatus::channelError, {});
    EXPECT_TRUE(keeper->hasTimers());
    const int generation = keeper->generation();
    keeper->stop();
    EXPECT_FALSE(keeper->hasTimers());
    EXPECT_EQ(clock.liveTimers(), 0);
    keeper->onStatus(generation, KeptChannelStatus::closed, {});
    keeper->reconnect();
    clock.advance(600000);
    EXPECT_TRUE(opens.empty());
    EXPECT_EQ(probes, 0);
}

}  // namespace
}  // namespace orvo::test
