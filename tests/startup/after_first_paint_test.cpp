#include "app/startup/after_first_paint.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class FirstPaintProbe : public QWidget {
public:
    explicit FirstPaintProbe(std::vector<QString>& order) : order_(order) {}

protected:
    void paintEvent(QPaintEvent*) override { order_.push_back(QStringLiteral("paint")); }

private:
    std::vector<QString>& order_;
};

// The work runs once, after the window's first frame; another window's
// paint does not release it.
TEST(AfterFirstPaintTest, WorkRunsOnceAfterItsWindowsFirstPaint)
{
    std::vector<QString> order;
    FirstPaintProbe window(order);
    window.resize(200, 100);
    FirstPaintProbe other(order);
    other.resize(100, 100);
    orvo::runAfterFirstPaint(&window, [&order] { order.push_back(QStringLiteral("work")); }, 600000);
    other.show();
    ASSERT_TRUE(QTest::qWaitFor([&order] { return !order.empty(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(order.begin(), order.end(), QStringLiteral("work")), 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&order] { return order.back() == QStringLiteral("work"); }, 10000));
    window.update();
    ASSERT_TRUE(QTest::qWaitFor([&order] { return order.back() == QStringLiteral("paint"); }, 10000));
    EXPECT_EQ(std::count(order.begin(), order.end(), QStringLiteral("work")), 1);
}

// A window that is never painted (started hidden) still gets its work, after the fallback time.
TEST(AfterFirstPaintTest, AWindowNeverPaintedGetsItsWorkAfterTheFallback)
{
    QWidget hidden;
    int runs = 0;
    orvo::runAfterFirstPaint(&hidden, [&runs] { ++runs; }, 20);
    ASSERT_TRUE(QTest::qWaitFor([&runs] { return runs > 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

}  // namespace
