/*
 * Checks the split view's arithmetic, its dragging and its drawing under a theme switch. A ratio
 * sets how the room left beside the 6 px divider is shared, and drags change that ratio within
 * limits and report it through a callback. Right-to-left layout mirrors both the panes and the
 * drag. The fixture's size is the base for the numbers in the tests.
 */
#include "app/widgets/split_view_widget.h"

#include "app/theme/app_theme.h"
#include "app/widgets/theme_change.h"
#include "tests/support/app_look_guard.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::AppTheme;
using orvo::SplitViewWidget;
using orvo::ThemeChange;

// At 1006 by 806 the divider leaves 1000 px across or 800 px down, so the ratios used here give
// whole pixels. Each ratio the view reports is kept in order.
struct SplitFixture {
    explicit SplitFixture(Qt::Orientation axis, double ratio = 0.5)
        : view(new QWidget, new QWidget, axis, ratio, [this](double r) { reported.push_back(r); })
    {
        view.resize(1006, 806);
        view.show();
    }
    SplitViewWidget view;
    std::vector<double> reported;
};

TEST(SplitViewWidget, PanesShareTheExtentLessTheDivider)
{
    SplitFixture horizontal(Qt::Horizontal);
    EXPECT_EQ(horizontal.view.leftChild()->geometry(), QRect(0, 0, 500, 806));
    EXPECT_EQ(horizontal.view.divider()->geometry(), QRect(500, 0, 6, 806));
    EXPECT_EQ(horizontal.view.rightChild()->geometry(), QRect(506, 0, 500, 806));

    // 0.6 of the 800 px left is 480, and the second pane starts after the divider at 480 + 6 =
    // 486.
    SplitFixture vertical(Qt::Vertical, 0.6);
    EXPECT_EQ(vertical.view.leftChild()->height(), 480);
    EXPECT_EQ(vertical.view.rightChild()->geometry().top(), 486);
}

TEST(SplitViewWidget, DraggingStopsAtOneThirdAndTwoThirds)
{
    SplitFixture f(Qt::Horizontal);
    f.view.dragBy(100.6);  // 100.6 / 1006 = 0.1
    EXPECT_NEAR(f.view.ratio(), 0.6, 1e-9);
    // 900 px would take the ratio to about 1.49, so it stops at two thirds. The drag back by 5000
    // px stops at one third in the same way.
    f.view.dragBy(900);
    EXPECT_DOUBLE_EQ(f.view.ratio(), 2.0 / 3.0);
    f.view.dragBy(-5000);
    EXPECT_DOUBLE_EQ(f.view.ratio(), 1.0 / 3.0);
    // Drags that hit a limit report too: three drags, three reports, the last one holding the
    // limited value.
    ASSERT_EQ(f.reported.size(), 3u);
    EXPECT_DOUBLE_EQ(f.reported.back(), 1.0 / 3.0);
}

TEST(SplitViewWidget, RightToLeftPutsTheFirstPaneAtTheRightAndMirrorsTheDrag)
{
    SplitFixture f(Qt::Horizontal);
    f.view.setLayoutDirection(Qt::RightToLeft);
    // QRect's right edge is inclusive, so 1005 is the last pixel of a view 1006 wide.
    EXPECT_EQ(f.view.leftChild()->geometry().right(), 1005);
    EXPECT_EQ(f.view.rightChild()->geometry().left(), 0);
    f.view.dragBy(100.6);  // the divider moves right: the first pane, on the right, shrinks
    EXPECT_NEAR(f.view.ratio(), 0.4, 1e-9);
}

TEST(SplitViewWidget, AGivenRatioReplacesTheDraggedOneOnlyWhenItChanged)
{
    SplitFixture f(Qt::Horizontal, 0.5);
    f.view.dragBy(100.6);
    // A given ratio is compared with the one given before, not with the dragged 0.6. That is why
    // 0.5 changes nothing here, while 0.45 below takes effect.
    f.view.setRatio(0.5);  // the same ratio as before: the drag stays
    EXPECT_NEAR(f.view.ratio(), 0.6, 1e-9);
    f.view.setRatio(0.45);
    EXPECT_DOUBLE_EQ(f.view.ratio(), 0.45);
}

TEST(SplitViewWidget, DividerFollowsMouseDrags)
{
    SplitFixture f(Qt::Horizontal);
    QWidget* divider = f.view.divider();
    // The points are in the divider's own coordinates, and x = 3 is the middle of its 6 px.
    QTest::mousePress(divider, Qt::LeftButton, {}, QPoint(3, 400));
    QTest::mouseMove(divider, QPoint(3 + 101, 400));
    QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(3 + 101, 400));
    ASSERT_FALSE(f.reported.empty());
    // 101 px is about a tenth of the width, so roughly 0.6 is expected. The bound is loose because
    // the divider moves during the drag, and the same local point then lies elsewhere in the
    // window.
    EXPECT_GT(f.view.ratio(), 0.55);
    EXPECT_EQ(divider->cursor().shape(), Qt::SplitHCursor);
}

// A theme switched while a split is shown reaches its divider: the strip and
// the grip are drawn as a divider built under the new theme draws them, top
// and bottom as side by side.
TEST(SplitViewWidget, TheDividerTakesAThemeSwitchedWhileItShows)
{
    const orvo::test::AppLookGuard look;
    for (const Qt::Orientation axis : {Qt::Vertical, Qt::Horizontal}) {
        ThemeChange::apply(AppTheme::darkTheme());
        SplitFixture shown(axis);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.view));
        // Taken before the switch to show that the two themes differ at the grip. Without that,
        // the comparison below would pass even if the divider never changed.
        const QImage dark = shown.view.divider()->grab().toImage();
        ThemeChange::apply(AppTheme::oceanBlueTheme());
        // Built after the switch, so its divider is the reference for the one already on screen.
        SplitFixture fresh(axis);
        const QImage switched = shown.view.divider()->grab().toImage();
        const QImage built = fresh.view.divider()->grab().toImage();
        const QPoint grip = shown.view.divider()->rect().center();
        EXPECT_NE(QColor(dark.pixel(grip)), QColor(built.pixel(grip))) << "the two themes draw the grip alike";
        EXPECT_EQ(QColor(switched.pixel(grip)).name().toStdString(), QColor(built.pixel(grip)).name().toStdString())
            << (axis == Qt::Vertical ? "top and bottom" : "side by side") << ": the grip";
        // A point 10 px from one end of the divider, well away from the grip at its centre. For
        // panes top and bottom the divider runs across, so the offset is along x, otherwise along
        // y.
        const QPoint strip = axis == Qt::Vertical ? QPoint(10, grip.y()) : QPoint(grip.x(), 10);
        EXPECT_EQ(QColor(switched.pixel(strip)).name().toStdString(), QColor(built.pixel(strip)).name().toStdString())
            << (axis == Qt::Vertical ? "top and bottom" : "side by side") << ": the strip";
    }
}

}  // namespace
