#include "app/widgets/idle_warm_up.h"

#include "app/core/user_session.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using orvo::IdleWarmUp;

class WarmUpPaintProbe : public QWidget {
public:
    explicit WarmUpPaintProbe(std::vector<QString>& order) : order_(order) {}

protected:
    void paintEvent(QPaintEvent*) override { order_.push_back(QStringLiteral("paint")); }

private:
    std::vector<QString>& order_;
};

// First in this file: the process has painted nothing yet. A step queued
// while a window waits for its first frame runs after that frame (the
// warm-ups queued at start must not hold up the login page's first paint),
// also when the window is shown by a turn queued after the step, as the host
// shows its window once the event loop runs.
TEST(IdleWarmUpTest, AShownWindowIsPaintedBeforeAnyStepRuns)
{
    std::vector<QString> order;
    WarmUpPaintProbe window(order);
    window.resize(200, 100);
    IdleWarmUp::add(QStringLiteral("test_after_first_paint"), [&] {
        return std::vector<IdleWarmUp::Step>{[&] {
            order.push_back(QStringLiteral("step"));
            return true;
        }};
    });
    QTimer::singleShot(0, &window, [&] { window.show(); });
    ASSERT_TRUE(QTest::qWaitFor([] { return IdleWarmUp::isDone(); }, 10000));
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), QStringLiteral("paint"));
    EXPECT_NE(std::find(order.begin(), order.end(), QStringLiteral("step")), order.end());
}

// Steps run one a turn, in order, once per name; a waiting step runs again
// until it is through, and the steps behind it wait for it.
TEST(IdleWarmUpTest, RunsEachNamedQueueOnceInOrderRetryingAWaitingStep)
{
    std::vector<int> ran;
    int waits = 2;
    const auto steps = [&] {
        return std::vector<IdleWarmUp::Step>{
            [&] {
                ran.push_back(1);
                return true;
            },
            [&] {
                ran.push_back(2);
                return --waits < 0;
            },
            [&] {
                ran.push_back(3);
                return true;
            },
            IdleWarmUp::drawText(QApplication::font(), QStringLiteral("Kid 12 \u0645\u0631\u062d\u0628\u0627")),
        };
    };
    IdleWarmUp::add(QStringLiteral("test_queue"), steps);
    IdleWarmUp::add(QStringLiteral("test_queue"), steps);
    EXPECT_FALSE(IdleWarmUp::isDone());
    EXPECT_TRUE(ran.empty());  // nothing in the caller's own turn
    ASSERT_TRUE(QTest::qWaitFor([] { return IdleWarmUp::isDone(); }, 5000));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 2, 2, 3}));
}

// The pages behind the sign-in (chat, students) warmed up at the login
// window: it grew by their fonts and workers while nobody could open them.
TEST(IdleWarmUpTest, AWarmUpForSignedInPagesWaitsForTheSignIn)
{
    orvo::UserSession::end();
    int runs = 0;
    const auto steps = [&] {
        return std::vector<IdleWarmUp::Step>{[&] {
            ++runs;
            return true;
        }};
    };
    IdleWarmUp::addAfterSignIn(QStringLiteral("test_signed_in"), steps);
    EXPECT_TRUE(IdleWarmUp::isDone()) << "nothing is queued before the sign-in";
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);

    orvo::UserSession::begin(QStringLiteral("warm"));
    ASSERT_TRUE(QTest::qWaitFor([] { return IdleWarmUp::isDone(); }, 10000));
    EXPECT_EQ(runs, 1);
    IdleWarmUp::addAfterSignIn(QStringLiteral("test_signed_in"), steps);  // once per process
    orvo::UserSession::begin(QStringLiteral("next"));
    ASSERT_TRUE(QTest::qWaitFor([] { return IdleWarmUp::isDone(); }, 10000));
    EXPECT_EQ(runs, 1);

    // Signed in already: queued at once.
    int later = 0;
    IdleWarmUp::addAfterSignIn(QStringLiteral("test_signed_in_now"), [&] {
        return std::vector<IdleWarmUp::Step>{[&] { return ++later > 0; }};
    });
    EXPECT_FALSE(IdleWarmUp::isDone());
    ASSERT_TRUE(QTest::qWaitFor([] { return IdleWarmUp::isDone(); }, 10000));
    EXPECT_EQ(later, 1);
    orvo::UserSession::end();
}

TEST(IdleWarmUpTest, AStepAfterTheImagePluginsRunsOnceTheyAreLoaded)
{
    int runs = 0;
    IdleWarmUp::add(QStringLiteral("test_plugins"), [&] {
        return std::vector<IdleWarmUp::Step>{IdleWarmUp::afterImagePlugins([&] { ++runs; })};
    });
    ASSERT_TRUE(QTest::qWaitFor([] { return IdleWarmUp::isDone(); }, 10000));
    EXPECT_EQ(runs, 1);
}

}  // namespace
