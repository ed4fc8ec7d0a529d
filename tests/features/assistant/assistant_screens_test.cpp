// The main window with the assistant's ways in: the header look-alike on a
// wide window, and Ctrl+K or Meta+K without Alt opening the overlay.
#include "app/features/assistant/pages/assistant_screens.h"
#include "app/features/assistant/services/zibbo_service.h"
#include "app/features/assistant/widgets/zibbo_fab.h"
#include "app/features/assistant/widgets/zibbo_header_bar.h"
#include "app/features/assistant/widgets/zibbo_places.h"
#include "app/features/assistant/widgets/zibbo_overlay.h"
#include "app/features/core/feature_manager.h"
#include "app/pages/home_content_area.h"
#include "app/pages/pos_home_page.h"
#include "app/services/layout/split_view_service.h"
#include "tests/support/screenshot.h"
#include "tests/support/signed_in_assistant.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvo {
namespace {

// As the composition binds it: over the program's assistant service.
void frameHook(POSHomePage* frame, QWidget* header, QWidget* pageArea) {
    attachAssistant(test::programAssistant(), frame, header, pageArea);
}

TEST(AssistantScreensTest, MainWindowOffersTheHeaderBarAndOpensTheOverlayByKey) {
    POSHomePage::setFrameHook(frameHook);
    {
        POSHomePage frame(HomeServices{});
        frame.resize(1000, 600);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        auto* bar = frame.findChild<ZibboHeaderBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_FALSE(frame.findChild<ZibboFab*>()->isVisible());
        // In the middle of what the header's title and buttons leave, not of the whole header.
        auto* room = bar->parentWidget()->findChild<QWidget*>(QLatin1String(HomeContentArea::kHeaderRoomName),
                                                              Qt::FindDirectChildrenOnly);
        ASSERT_NE(room, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_LE(std::abs(bar->geometry().center().x() - room->geometry().center().x()), 1);
        orvo::test::grabToPng(&frame, "zibbo_main_window_header");

        struct Case {
            Qt::KeyboardModifiers modifiers;
            bool opens;
        };
        const Case cases[] = {{Qt::ControlModifier | Qt::ShiftModifier, true},
                              {Qt::MetaModifier, true},
                              {Qt::ControlModifier | Qt::AltModifier, false}};
        for (const Case& c : cases) {
            bool opened = false;
            QTimer::singleShot(0, [&] {
                if (ZibboOverlay* overlay = ZibboOverlay::current(); overlay && overlay->isVisible()) {
                    opened = true;
                    overlay->reject();
                }
            });
            QTest::keyClick(&frame, Qt::Key_K, c.modifiers);
            if (!c.opens) QCoreApplication::processEvents();  // lets the probe run once
            EXPECT_EQ(opened, c.opens) << int(c.modifiers);
        }
    }
    POSHomePage::setFrameHook({});
}

// On a narrow window the search button goes and comes back with split view,
// which resizes no window.
TEST(AssistantScreensTest, TheSearchButtonFollowsSplitView) {
    // As the composition binds it: the ways in follow the program's split view.
    registerAssistantScreens({test::programAssistant(), FeatureManager::instance(), SplitViewService::instance()});
    POSHomePage::setFrameHook(frameHook);
    {
        POSHomePage frame(HomeServices{});
        frame.resize(500, 600);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        auto* fab = frame.findChild<ZibboFab*>();
        ASSERT_NE(fab, nullptr);
        EXPECT_TRUE(fab->isVisible());
        SplitViewService::instance().enableSplit(Qt::Horizontal, QString("pos"), QString("POS"), QString("sales"),
                                                 QString("Sales"));
        EXPECT_FALSE(fab->isVisible());
        SplitViewService::instance().disableSplit();
        EXPECT_TRUE(fab->isVisible());
    }
    SplitViewService::instance().resetForTesting();
    POSHomePage::setFrameHook({});
}

}  // namespace
}  // namespace orvo
