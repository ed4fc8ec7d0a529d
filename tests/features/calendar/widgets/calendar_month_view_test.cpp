// The month grid painted offscreen: the day number stands on the start side
// of its cell, left to right and right to left.
#include "app/features/calendar/widgets/calendar_month_view.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// The mean x of the pixels of `strip` that differ from `ground`.
double inkCentre(const QImage& image, const QRect& strip, QRgb ground)
{
    double sum = 0;
    int count = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y) {
        for (int x = strip.left(); x <= strip.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) +
                    std::abs(qBlue(p) - qBlue(ground)) > 60) {
                sum += x;
                ++count;
            }
        }
    }
    return count ? sum / count : -1;
}

}  // namespace

TEST(CalendarMonthViewTest, TheDayNumberStandsOnTheStartSideOfItsCell)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // As the program runs in Arabic: the whole application right to left.
        QApplication::setLayoutDirection(direction);
        CalendarMonthView view;
        view.resize(840, 620);
        view.setEntries([](const QDate&) { return std::vector<OrderEvent>{}; });
        view.setToday(QDate(2027, 1, 1));
        view.setMonth(QDate(2027, 1, 1));
        const QImage image = view.grab().toImage();
        const auto& days = view.days();
        const auto at = std::find(days.begin(), days.end(), QDate(2027, 1, 14));  // a Thursday, not today
        ASSERT_NE(at, days.end());
        const QRect cell = view.cellRect(int(at - days.begin())).toAlignedRect();
        ASSERT_TRUE(image.rect().contains(cell));
        // The number's line, clear of the hairlines; the cell's empty middle as the ground.
        const QRect strip(cell.left() + 2, cell.top() + 4, cell.width() - 6, 24);
        const QRgb ground = image.pixel(cell.center().x(), cell.bottom() - 10);
        const double x = inkCentre(image, strip, ground);
        ASSERT_GE(x, 0) << "no number drawn";
        if (direction == Qt::LeftToRight)
            EXPECT_LT(x, cell.left() + cell.width() / 4.0) << "cell " << cell.left() << "-" << cell.right();
        else
            EXPECT_GT(x, cell.right() - cell.width() / 4.0) << "cell " << cell.left() << "-" << cell.right();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// A keyboard user reaches "next month" in two presses: Tab reads the
// header's chevrons, then the grid (whose days the arrows walk). Before,
// the chevrons came after the grid. So too for a view made on its own and
// put into the window afterwards.
TEST(CalendarMonthViewTest, TabReachesTheMonthChevronsBeforeTheDays)
{
    for (const bool madeInside : {true, false}) {
        SCOPED_TRACE(madeInside ? "made inside the window" : "put into the window after");
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new QPushButton(QStringLiteral("Before"), &window);
        column->addWidget(before);
        column->addWidget(madeInside ? new CalendarMonthView(&window) : new CalendarMonthView);
        auto* after = new QPushButton(QStringLiteral("After"), &window);
        after->setObjectName(QStringLiteral("after"));
        column->addWidget(after);
        window.resize(840, 660);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::TabFocusReason);
        for (const char* expected : {"previousMonth", "nextMonth", "monthView", "after"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), expected);
        }
    }
}
