// The stand-in's count of failed password grants, on a clock the test moves.
#include "tools/backend-standin/sign_in_throttle.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvo::standin {
namespace {

TEST(SignInThrottleTest, FailuresWaitTwiceAsLongThenLockAndASuccessClears)
{
    qint64 now = 1000;
    SignInThrottle throttle([&] { return now * 1000; });
    const QString ann = QStringLiteral("ann@orvo.test");
    for (int i = 0; i < SignInThrottle::kFreeFailures; ++i) {
        EXPECT_EQ(throttle.wait(ann), 0);
        throttle.failed(ann);
    }
    std::vector<qint64> waits;
    while (!throttle.locked(ann)) {
        const qint64 wait = throttle.wait(ann);
        ASSERT_GT(wait, 0);
        waits.push_back(wait);
        now += wait;
        EXPECT_EQ(throttle.wait(ann), 0);
        throttle.failed(ann);
        ASSERT_LT(waits.size(), 30u);
    }
    EXPECT_EQ(waits, (std::vector<qint64>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 900, 900, 900, 900, 900}));
    EXPECT_EQ(throttle.wait(ann), SignInThrottle::kLockSeconds);
    EXPECT_EQ(throttle.wait(QStringLiteral("ben@orvo.test")), 0) << "another name is not held";

    now += SignInThrottle::kLockSeconds;
    EXPECT_FALSE(throttle.locked(ann));
    EXPECT_EQ(throttle.wait(ann), 0);
    throttle.failed(ann);  // a lock served starts the count afresh
    EXPECT_EQ(throttle.wait(ann), 0);
    throttle.succeeded(ann);
    for (int i = 0; i < SignInThrottle::kFreeFailures - 1; ++i) throttle.failed(ann);
    EXPECT_EQ(throttle.wait(ann), 0);
}

// A failure's time is kept to the millisecond: the first wait after the free
// failures lasts a whole second from the failure, however close to a second's
// tick it came, and the seconds said are rounded up.
TEST(SignInThrottleTest, AWaitLastsItsWholeSecondsFromTheFailure)
{
    qint64 nowMs = 12'900;
    SignInThrottle throttle([&] { return nowMs; });
    const QString ann = QStringLiteral("ann@orvo.test");
    for (int i = 0; i < SignInThrottle::kFreeFailures; ++i) throttle.failed(ann);
    struct Case {
        qint64 at;
        qint64 wait;
    };
    for (const Case c : {Case{12'900, 1}, Case{13'000, 1}, Case{13'899, 1}, Case{13'900, 0}}) {
        nowMs = c.at;
        EXPECT_EQ(throttle.wait(ann), c.wait) << "at " << c.at << " ms";
    }
    throttle.failed(ann);
    nowMs = 13'901;
    EXPECT_EQ(throttle.wait(ann), 2) << "1.999 s said as 2";
}

// Names and addresses are held by the same doubling waits, each after its own
// free failures and up to its own lock.
TEST(SignInThrottleTest, EachRuleHasItsOwnFreeFailuresAndLock)
{
    struct Case {
        const char* label;
        SignInThrottle::Rules rules;
        int free, lockAt;
    };
    for (const Case& c : {Case{"an e-mail", SignInThrottle::kNameRules, 5, 20},
                          Case{"an address", SignInThrottle::kAddressRules, 50, 200}}) {
        SCOPED_TRACE(c.label);
        qint64 now = 5000;
        SignInThrottle throttle([&] { return now * 1000; }, c.rules);
        const QString key = QStringLiteral("127.0.0.1");
        int failures = 0;
        for (; failures < c.free; ++failures) {
            ASSERT_EQ(throttle.wait(key), 0) << failures;
            throttle.failed(key);
        }
        EXPECT_EQ(throttle.wait(key), 1);
        while (!throttle.locked(key)) {
            now += throttle.wait(key);
            throttle.failed(key);
            ASSERT_LE(++failures, c.lockAt);
        }
        EXPECT_EQ(failures, c.lockAt);
        EXPECT_EQ(throttle.wait(key), SignInThrottle::kLockSeconds);
    }
}

// A guesser of many names cannot grow the table without end.
TEST(SignInThrottleTest, ManyNamesStayBounded)
{
    qint64 now = 0;
    SignInThrottle throttle([&] { return now * 1000; });
    for (int i = 0; i < SignInThrottle::kMaxNames * 3; ++i) {
        now += 1;
        throttle.failed(QStringLiteral("n%1@orvo.test").arg(i));
        ASSERT_LE(throttle.names(), SignInThrottle::kMaxNames);
    }
    const QString recent = QStringLiteral("recent@orvo.test");
    for (int i = 0; i < SignInThrottle::kFreeFailures; ++i) throttle.failed(recent);
    EXPECT_GT(throttle.wait(recent), 0);
}

}  // namespace
}  // namespace orvo::standin
