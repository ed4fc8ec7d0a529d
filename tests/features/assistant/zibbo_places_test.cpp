// Which pointer way into the overlay a window offers by its width and split
// view, where it sits, and that a click opens the overlay on its window.
#include "app/features/assistant/widgets/zibbo_fab.h"
#include "app/features/assistant/widgets/zibbo_header_bar.h"
#include "app/features/assistant/widgets/zibbo_places.h"
#include "tests/support/screenshot.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// A window with a 40 px top bar over the page area.
struct PlacesWindow {
    PlacesWindow() {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        header->setFixedHeight(40);
        column->addWidget(header);
        column->addWidget(page, 1);
    }
    QWidget window;
    QWidget* header = new QWidget(&window);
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
    EXPECT_NEAR(bar.center().x(), w.header->width() / 2, 1);
    QTest::mouseClick(places.headerBar(), Qt::LeftButton);
    orvo::test::grabToPng(&w.window, "zibbo_header_bar");

    w.window.resize(400, 500);
    places.refresh();
    EXPECT_EQ(places.fab()->geometry().bottomRight(), QPoint(w.page->width() - 17, w.page->height() - 17));
    QTest::mouseClick(places.fab(), Qt::LeftButton);
    orvo::test::grabToPng(&w.window, "zibbo_fab");
    EXPECT_EQ(openedOn, (std::vector<QWidget*>{&w.window, &w.window}));
}

}  // namespace
}  // namespace orvo
