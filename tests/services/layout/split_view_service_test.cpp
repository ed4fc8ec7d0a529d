/*
 * Drives the shared SplitViewService through its ratio, its panes and the pane blink. Enabling a
 * split fills both panes and centres the ratio, disabling it empties the panes, and the other
 * calls change one part of that state. Blinking depends on a timer, so that test needs the event
 * loop to see a blink end.
 */
#include "app/services/layout/split_view_service.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace {

using orvo::SplitViewService;

// The service is one instance for the whole process. It is reset before each test, so nothing
// earlier leaks in, and afterwards, so that no split or blink is left behind.
class SplitViewServiceTest : public ::testing::Test {
protected:
    void SetUp() override { service.resetForTesting(); }
    void TearDown() override { service.resetForTesting(); }
    SplitViewService& service = SplitViewService::instance();
};

TEST_F(SplitViewServiceTest, RatioIsClampedToOneThirdAndTwoThirds)
{
    // 0.2 is raised to one third and 0.9 lowered to two thirds, while 0.5 and the lower limit
    // itself pass unchanged.
    const std::pair<double, double> cases[] = {{0.2, 1.0 / 3.0}, {0.9, 2.0 / 3.0}, {0.5, 0.5}, {1.0 / 3.0, 1.0 / 3.0}};
    for (const auto& [given, stored] : cases) {
        service.updateSplitRatio(given);
        EXPECT_DOUBLE_EQ(service.splitRatio(), stored) << given;
    }
    // NaN compares false with both limits, so a plain range check would let it through. The ratio
    // must still read one third, which is also what the last case left.
    service.updateSplitRatio(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(service.splitRatio(), 1.0 / 3.0);
}

TEST_F(SplitViewServiceTest, DisableKeepsRatioAndDirectionEnableResetsTheRatio)
{
    service.enableSplit(Qt::Vertical, QStringLiteral("sales"), QStringLiteral("Sales"), QStringLiteral("stock"),
                        QStringLiteral("Stock"));
    service.updateSplitRatio(0.6);
    // Disabling clears page ids and titles, but the direction and the 0.6 stay readable.
    service.disableSplit();
    EXPECT_FALSE(service.isSplitEnabled());
    EXPECT_EQ(service.splitDirection(), Qt::Vertical);
    EXPECT_DOUBLE_EQ(service.splitRatio(), 0.6);
    EXPECT_FALSE(service.leftPageId().has_value());
    EXPECT_FALSE(service.rightPageTitle().has_value());
    // Enabling again does not bring the 0.6 back: the ratio starts from the middle.
    service.enableSplit(Qt::Horizontal, QStringLiteral("a"), std::nullopt, QStringLiteral("b"), std::nullopt);
    EXPECT_EQ(service.splitDirection(), Qt::Horizontal);
    EXPECT_DOUBLE_EQ(service.splitRatio(), 0.5);
}

TEST_F(SplitViewServiceTest, SwapTwiceRestoresPanesAndTitles)
{
    service.enableSplit(Qt::Horizontal, QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("B"));
    // Each title has to move together with its page id, or a pane would show the other page's
    // name.
    service.swapPanes();
    EXPECT_EQ(service.leftPageId(), QStringLiteral("b"));
    EXPECT_EQ(service.leftPageTitle(), QStringLiteral("B"));
    service.swapPanes();
    EXPECT_EQ(service.leftPageId(), QStringLiteral("a"));
    EXPECT_EQ(service.rightPageTitle(), QStringLiteral("B"));
}

TEST_F(SplitViewServiceTest, PageLocationPrefersTheLeftPane)
{
    // Both panes hold the same page, so the answer depends on which one is looked at first.
    service.enableSplit(Qt::Horizontal, QStringLiteral("same"), {}, QStringLiteral("same"), {});
    EXPECT_EQ(service.getPageLocation(QStringLiteral("same")), QStringLiteral("left"));
    // With the left pane changed, the same question must now find the page on the right.
    service.updateLeftPane(QStringLiteral("other"), {});
    EXPECT_EQ(service.getPageLocation(QStringLiteral("same")), QStringLiteral("right"));
    EXPECT_FALSE(service.getPageLocation(QStringLiteral("none")).has_value());
}

TEST_F(SplitViewServiceTest, ASecondBlinkLastsItsFullTime)
{
    QSignalSpy changed(&service, &SplitViewService::changed);
    service.blinkPane(QStringLiteral("left"));
    // The first blink's time runs out without the event loop turning, so its
    // timer cannot fire in between: it stays due, with nothing left.
    QDeadlineTimer guard(30000);
    while (service.blinkRemainingMs() > 0 && !guard.hasExpired()) std::this_thread::yield();
    ASSERT_EQ(service.blinkRemainingMs(), 0);
    // The first blink's timer is due but has not fired. If it were left running, it would end this
    // blink as soon as the event loop turns.
    service.blinkPane(QStringLiteral("right"));
    EXPECT_EQ(service.blinkingPane(), QStringLiteral("right"));
    // Restarted: time left again, not the first blink's nothing.
    EXPECT_GT(service.blinkRemainingMs(), 0);
    // Here the loop turns for the first time in this test, so the timer can now clear the pane.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !service.blinkingPane().has_value(); }, 30000));
    // One signal for each blink's start and one for the end of the second; the first blink must
    // not announce an end of its own.
    EXPECT_EQ(changed.count(), 3);
}

}  // namespace
