// The navigation bubble leaves nothing behind: once it goes, what it and its
// shadow lay over shows the page again, in the window's own pixels.
#include "app/pages/nav_hover_bubble.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Pixels of `area` that differ between the two pictures.
int changed(const QImage& a, const QImage& b, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++count;
    return count;
}

TEST(NavHoverBubble, ItsShadowGoesWithIt)
{
    // A page like the people-management dashboard: a muted line in a
    // scroll area where the bubble rests.
    QWidget window;
    window.resize(420, 240);
    auto* layout = new QVBoxLayout(&window);
    auto* scroll = new QScrollArea(&window);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addSpacing(70);
    column->addWidget(new QLabel(QStringLiteral("No employees yet")));
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto onScreen = [&window] { return window.screen()->grabWindow(window.winId()).toImage(); };
    QCoreApplication::processEvents();
    const QImage before = onScreen();

    QPointer<QLabel> bubble = NavHoverBubble::make(&window, QStringLiteral("Human Resources"), QStringLiteral("bubble"));
    bubble->move(40, 80);
    bubble->show();
    bubble->raise();
    const QRect rim = bubble->geometry().adjusted(-12, -12, 12, 12);
    // Painted once the window's update request is handled.
    const QRect below(bubble->x(), bubble->geometry().bottom() + 1, bubble->width(), 6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed(before, onScreen(), below) > 0; })) << "the shadow is drawn";

    NavHoverBubble::remove(bubble);
    EXPECT_FALSE(bubble);
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed(before, onScreen(), rim) == 0; }, 2000))
        << "the bubble's shadow stayed on the page";
}

}  // namespace
