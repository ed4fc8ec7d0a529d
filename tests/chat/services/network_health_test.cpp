/*
 * Tests the reachability verdict with a hand-held probe in place of the network. Each probe the
 * code starts lands in a list, and the test answers it with the outcome it wants, so both the
 * number of probes and their effect can be checked. Host failures, host successes and transport
 * changes come in from the test as well, and a signal spy records each change of verdict with its
 * reason. The state is static, so every test begins and ends with a reset.
 */
#include "chat/services/network_health.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using orvo::chat::ConnectivitySource;
using orvo::chat::NetworkHealth;
using Outcome = orvo::chat::NetworkHealth::ProbeOutcome;

namespace {

class FakeConnectivity : public ConnectivitySource {
public:
    QStringList transports() const override { return current; }
    void set(const QStringList& now) {
        // Stored before the signal, so a listener that asks transports() gets the same list as the
        // signal carries.
        current = now;
        emit transportsChanged(now);
    }
    QStringList current{QStringLiteral("wifi")};
};

// Probes wait in `pending` until the test answers them.
class NetworkHealthTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkHealth::reset();
        NetworkHealth::configure([this](NetworkHealth::ProbeDone done) { pending_.push_back(std::move(done)); },
                                 QStringLiteral("http://backend"), &feed_);
    }
    void TearDown() override { NetworkHealth::reset(); }

    // Answers the one running probe and waits until the verdict is taken.
    void answerProbe(Outcome outcome) {
        // Exactly one probe may be waiting; a second would mean that callers were not sharing a
        // request.
        ASSERT_EQ(pending_.size(), 1U);
        ASSERT_TRUE(NetworkHealth::probeInFlight());
        auto done = std::move(pending_.front());
        // Emptied before the answer is given, so a probe started in response would be kept for the
        // next check.
        pending_.clear();
        done(outcome);
        // The verdict may be taken after done() has returned, so the event loop runs until the
        // probe no longer counts as in flight.
        EXPECT_TRUE(QTest::qWaitFor([] { return !NetworkHealth::probeInFlight(); }, 5000));
    }

    std::vector<NetworkHealth::ProbeDone> pending_;
    FakeConnectivity feed_;
};

TEST_F(NetworkHealthTest, OneFailureThenAProbeDecides) {
    struct Case {
        Outcome outcome;
        bool reachable;
        int failures;
    };
    // Any answer, even an error, shows the host is there; silence does not.
    for (const Case c : {Case{Outcome::Answered, true, 0}, Case{Outcome::OtherError, true, 0},
                         Case{Outcome::NoAnswer, false, 2}, Case{Outcome::SocketError, false, 2},
                         Case{Outcome::TimedOut, false, 2}}) {
        NetworkHealth::reset();
        // Called by hand to attach the probe and the feed again, because the reset has dropped
        // them. Every case therefore starts from 0 failures.
        SetUp();
        QSignalSpy changes(&NetworkHealth::instance(), &NetworkHealth::reachableChanged);
        // With no fresh probe to rely on, a single failure starts a probe by itself; answerProbe
        // would fail if none were waiting.
        NetworkHealth::recordHostFailure(QStringLiteral("select: refused"));
        answerProbe(c.outcome);
        EXPECT_EQ(NetworkHealth::isReachable(), c.reachable);
        // The host failure counts 1 and the failed probe makes it 2, which is the limit. Any
        // answer puts the count back to 0, so the verdict never changed and no signal is due.
        EXPECT_EQ(NetworkHealth::consecutiveFailures(), c.failures);
        if (!c.reachable) {
            ASSERT_EQ(changes.size(), 1);
            EXPECT_EQ(changes.at(0).at(1).toString(), QStringLiteral("probe failed x2"));
        } else {
            EXPECT_EQ(changes.size(), 0);
        }
    }
}

TEST_F(NetworkHealthTest, HostFailuresWithinTheCacheProbeNoMore) {
    // This answer is what makes the verdict fresh. Without it the first failure below would start
    // a probe, as in the test above.
    NetworkHealth::probe(true, nullptr);
    answerProbe(Outcome::Answered);
    QSignalSpy changes(&NetworkHealth::instance(), &NetworkHealth::reachableChanged);
    NetworkHealth::recordHostFailure(QStringLiteral("a"));
    EXPECT_TRUE(NetworkHealth::isReachable());
    // The second failure turns the verdict without asking the host again, and the reason names
    // this last failure, not the first.
    NetworkHealth::recordHostFailure(QStringLiteral("b"));
    EXPECT_FALSE(NetworkHealth::isReachable());
    EXPECT_TRUE(pending_.empty());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(1).toString(), QStringLiteral("host failure: b"));

    NetworkHealth::recordHostSuccess();
    EXPECT_TRUE(NetworkHealth::isReachable());
    NetworkHealth::recordHostSuccess();  // same value: nobody is told
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(1).at(1).toString(), QStringLiteral("host success"));
}

TEST_F(NetworkHealthTest, ConcurrentProbesShareOneRequest) {
    int answers = 0;
    for (int i = 0; i < 5; ++i) {
        // Each caller brings its own callback, and all five are answered by the one request.
        NetworkHealth::probe(true, [&](bool reachable) {
            EXPECT_TRUE(reachable);
            ++answers;
        });
    }
    EXPECT_EQ(pending_.size(), 1U);
    answerProbe(Outcome::Answered);
    EXPECT_EQ(answers, 5);
    // Fresh now: an unforced probe answers from the cache.
    NetworkHealth::probe(false, [&](bool) { ++answers; });
    // The callback has run before probe() returned, so no waiting is needed.
    EXPECT_EQ(answers, 6);
    EXPECT_TRUE(pending_.empty());
}

TEST_F(NetworkHealthTest, TransportsDecideBetweenProbeAndNoTransport) {
    QSignalSpy changes(&NetworkHealth::instance(), &NetworkHealth::reachableChanged);
    // With no transport at all the verdict falls at once and without a probe, since there is
    // nothing to ask over.
    feed_.set({});
    EXPECT_FALSE(NetworkHealth::isReachable());
    EXPECT_TRUE(pending_.empty());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(1).toString(), QStringLiteral("no transport"));

    // A transport coming back is no proof that the host answers, so it starts a probe, and the
    // verdict waits for the outcome.
    feed_.set({QStringLiteral("ethernet")});
    answerProbe(Outcome::Answered);
    EXPECT_TRUE(NetworkHealth::isReachable());

    // A VPN alone may still reach the host: it is asked, not written off.
    for (const char* only : {"vpn", "other"}) {
        feed_.set({QString::fromLatin1(only)});
        answerProbe(Outcome::Answered);
        EXPECT_TRUE(NetworkHealth::isReachable()) << only;
    }
}

TEST_F(NetworkHealthTest, UnconfiguredAnswersTheFlagWithoutProbing) {
    NetworkHealth::reset();
    // Starts as false so that a true can come only from the callback. Without a configured probe
    // that is the initial verdict.
    bool answer = false;
    NetworkHealth::probe(true, [&](bool reachable) { answer = reachable; });
    EXPECT_TRUE(answer);
}

}  // namespace
