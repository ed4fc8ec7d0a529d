// Which pointer way into the overlay a window offers by its width and split
// view, where it sits, and that a click opens the overlay on its window.
#include "app/features/assistant/widgets/zibbo_fab.h"
#include "app/features/assistant/widgets/zibbo_header_bar.h"
#include "app/features/assistant/widgets/zibbo_places.h"
#include "tests/support/screenshot.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace orvo {
namespace {

// A window with a 40 px top bar over the page area; the bar holds a title,
// 16 px, the room left for the search and a button, as the main window's does.
struct PlacesWindow {
    PlacesWindow() {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        header->setFixedHeight(40);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(8, 0, 8, 0);
        row->setSpacing(0);
        row->addWidget(title);
        row->addSpacing(16);
        row->addWidget(room, 1);
        button->setFixedSize(32, 32);
        row->addWidget(button);
        column->addWidget(header);
        column->addWidget(page, 1);
    }
    QWidget window;
    QWidget* header = new QWidget(&window);
    QLabel* title = new QLabel(QStringLiteral("Point of Sale"), header);
    QWidget* room = new QWidget(header);
    QWidget* button = new QWidget(header);
    QWidget* page = new QWidget(&window);
};

TEST(ZibboPlacesTest, WidthAndSplitViewChooseAtMostOneControl) {
    struct Case {
        int width;
        bool split;
        bool bar;
        bool fab;
    };
    const Case cases[] = {{601, false, true, false}, {600, false, false, true}, {600, true, false, false},
                          {1200, true, true, false}};
    for (const Case& c : cases) {
        PlacesWindow w;
        bool split = c.split;
        ZibboPlaces places(&w.window, w.header, w.page, [&] { return split; }, [](QWidget*) {});
        w.window.resize(c.width, 500);
        w.window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        places.refresh();
        EXPECT_EQ(places.headerBar()->isVisible(), c.bar) << c.width << " split " << c.split;
        EXPECT_EQ(places.fab()->isVisible(), c.fab) << c.width << " split " << c.split;
    }
}

TEST(ZibboPlacesTest, ControlsSitInTheirPlacesAndOpenTheOverlayOnTheirWindow) {
    PlacesWindow w;
    std::vector<QWidget*> openedOn;
    ZibboPlaces places(&w.window, w.header, w.page, [] { return false; },
                       [&](QWidget* context) { openedOn.push_back(context->window()); });
    w.window.resize(1000, 500);
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    places.refresh();
    const QRect bar = places.headerBar()->geometry();
    EXPECT_LE(bar.width(), 320);
    EXPECT_EQ(bar.height(), 28);
    EXPECT_NEAR(bar.center().x(), w.header->width() / 2, 1);  // no room given: the whole header
    QTest::mouseClick(places.headerBar(), Qt::LeftButton);
    orvo::test::grabToPng(&w.window, "zibbo_header_bar");

    w.window.resize(400, 500);
    places.refresh();
    EXPECT_EQ(places.fab()->geometry().bottomRight(), QPoint(w.page->width() - 17, w.page->height() - 17));
    QTest::mouseClick(places.fab(), Qt::LeftButton);
    orvo::test::grabToPng(&w.window, "zibbo_fab");
    EXPECT_EQ(openedOn, (std::vector<QWidget*>{&w.window, &w.window}));
}

// Between the title and the buttons, the search stands in the middle of the
// width they leave, in both reading directions, and follows the title as it
// grows; a third of that width at most, so what shares it keeps a piece on
// either side.
TEST(ZibboPlacesTest, TheHeaderBarIsCentredInTheWidthTheTitleLeaves) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        PlacesWindow w;
        w.window.setLayoutDirection(direction);
        ZibboPlaces places(&w.window, w.header, w.page, [] { return false; }, [](QWidget*) {}, w.room);
        w.window.resize(1200, 500);
        w.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        for (const QString& title : {QStringLiteral("Point of Sale"), QStringLiteral("Inventory | Sales Orders and Returns")}) {
            SCOPED_TRACE(title.toStdString());
            w.title->setText(title);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QRect room = w.room->geometry();
            const QRect bar = places.headerBar()->geometry();
            ASSERT_TRUE(places.headerBar()->isVisible());
            EXPECT_TRUE(room.contains(bar)) << "outside the room";
            EXPECT_LE(std::abs((bar.left() - room.left()) - (room.right() - bar.right())), 1) << "not centred in the room";
            EXPECT_EQ(bar.width(), std::min(320, room.width() / 3));
            // Centred on the whole header it would stand off the room's middle by half the title's share.
            EXPECT_GT(std::abs(bar.center().x() - w.header->width() / 2), 20);
            EXPECT_FALSE(bar.intersects(w.title->geometry()));
            EXPECT_FALSE(bar.intersects(w.button->geometry()));
        }
        w.window.resize(700, 500);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect room = w.room->geometry();
        const QRect bar = places.headerBar()->geometry();
        EXPECT_LE(std::abs((bar.left() - room.left()) - (room.right() - bar.right())), 1) << "after a resize";
        EXPECT_EQ(bar.width(), room.width() / 3);
    }
}

}  // namespace
}  // namespace orvo
