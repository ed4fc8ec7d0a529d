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
#include "app/l10n/app_localizations.h"
#include "app/services/layout/split_view_service.h"
#include "app/widgets/language_change.h"
#include "tests/support/screenshot.h"
#include "tests/support/signed_in_assistant.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace orvo {
namespace {

// As the composition binds it: over the program's assistant service.
void frameHook(POSHomePage* frame, QWidget* header, QWidget* pageArea) {
    // Has the signature setFrameHook expects, so the frame supplies its own header and page area
    // and the test adds only the assistant service.
    attachAssistant(test::programAssistant(), frame, header, pageArea);
}

// Checks at 1000 pixels wide that the header bar shows in place of the floating button, then sends
// three key combinations to the same frame and records whether each opens the overlay.
TEST(AssistantScreensTest, MainWindowOffersTheHeaderBarAndOpensTheOverlayByKey) {
    // The hook is static on POSHomePage, so it is set before the frame is built and stays set for
    // later frames until it is cleared.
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
        // Delivers the layout requests still queued for any widget; without this the geometry read
        // next could be from before the last layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Bar and room share a parent, so their coordinates compare directly. One pixel is allowed
        // for integer rounding: a room 301 wide at 0 has its centre at 150, while a bar 100 wide
        // placed at 100 has its centre at 149.
        EXPECT_LE(std::abs(bar->geometry().center().x() - room->geometry().center().x()), 1);
        orvo::test::grabToPng(&frame, "zibbo_main_window_header");

        struct Case {
            Qt::KeyboardModifiers modifiers;
            bool opens;
        };
        // Shift beside Ctrl does not stop the shortcut, while Alt does, which keeps Ctrl+Alt
        // combinations free for other uses such as split view.
        const Case cases[] = {{Qt::ControlModifier | Qt::ShiftModifier, true},
                              {Qt::MetaModifier, true},
                              {Qt::ControlModifier | Qt::AltModifier, false}};
        for (const Case& c : cases) {
            bool opened = false;
            // Queued before the key press because an opened overlay holds control inside keyClick:
            // the probe then runs from the overlay's own event loop, notes that it is visible and
            // rejects it so that keyClick can return.
            QTimer::singleShot(0, [&] {
                if (ZibboOverlay* overlay = ZibboOverlay::current(); overlay && overlay->isVisible()) {
                    opened = true;
                    overlay->reject();
                }
            });
            QTest::keyClick(&frame, Qt::Key_K, c.modifiers);
            // When nothing opens, no nested loop has run the probe. Running it here makes the
            // false result a real observation, and it also uses up the timer before `opened`,
            // which it captures by reference, goes out of scope.
            if (!c.opens) QCoreApplication::processEvents();  // lets the probe run once
            EXPECT_EQ(opened, c.opens) << int(c.modifiers);
        }
    }
    // Cleared after the inner block has destroyed the frame, so the next test starts without a
    // hook.
    POSHomePage::setFrameHook({});
}

// From the frame, Tab reads the header along its row and reaches the search
// and the split view button (a split's three buttons in split mode), each
// naming its shortcut in its tooltip; in either language.
TEST(AssistantScreensTest, TabReachesTheSearchAndTheSplitButtonsWhichNameTheirShortcuts) {
    POSHomePage::setFrameHook(frameHook);
    // Each case builds a new frame, since language, direction and split mode are all set before
    // the window exists.
    struct Case {
        const char* language;
        bool split;
        std::vector<std::pair<const char*, const char*>> shortcuts;  // object name, the shortcut its tooltip names
    };
    const Case cases[] = {
        {"en", false, {{"assistantSearch", "Ctrl+K"}, {"splitViewButton", "Ctrl+Alt+Left"}}},
        {"ar", false, {{"assistantSearch", "Ctrl+K"}, {"splitViewButton", "Ctrl+Alt+Left"}}},
        {"en", true,
         {{"assistantSearch", "Ctrl+K"}, {"toggleSplitDirectionButton", "Ctrl+Alt+Up"},
          {"swapPanesButton", "Ctrl+Alt+Right"}, {"closeSplitButton", "Ctrl+Alt+Down"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.split ? " split" : ""));
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.language));
        // The direction is set by hand because it belongs to the whole application, and the order
        // check further down reads it back through isRightToLeft().
        QApplication::setLayoutDirection(QLatin1String(c.language) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                           : Qt::LeftToRight);
        if (c.split) SplitViewService::instance().enableSplit(Qt::Horizontal, QStringLiteral("home"), std::nullopt,
                                                             QStringLiteral("sales"), std::nullopt);
        {
            POSHomePage frame(HomeServices{});
            frame.resize(1200, 700);
            frame.show();
            frame.activateWindow();
            // Keyboard focus needs an active window; without one focusWidget() can be null and the
            // walk would end before its first Tab.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
            QCoreApplication::processEvents();
            // Starting from the frame itself gives the walk a known origin and lets it recognise a
            // full round when focus returns here.
            frame.setFocus(Qt::OtherFocusReason);
            QWidget* header = frame.findChild<ZibboHeaderBar*>()->parentWidget();
            QStringList read;
            QList<int> along;
            // Presses Tab on whatever holds focus and records each stop by object name. The walk
            // ends when focus is lost, returns to the frame or lands on a name already read, and
            // 60 steps bound it in any case. Two stops without a name count as the same one, so
            // the second ends the walk.
            for (int i = 0; i < 60 && QApplication::focusWidget(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget* now = QApplication::focusWidget();
                if (!now || now == &frame || read.contains(now->objectName())) break;
                read << now->objectName();
                // Only stops inside the header count for the order, each by its centre in header
                // coordinates; stops elsewhere are still kept in `read`.
                if (header->isAncestorOf(now)) along << now->mapTo(header, now->rect().center()).x();
            }
            for (const auto& [name, keys] : c.shortcuts) {
                SCOPED_TRACE(name);
                EXPECT_TRUE(read.contains(QString::fromLatin1(name))) << read.join(u' ').toStdString();
                auto* stop = frame.findChild<QWidget*>(QString::fromLatin1(name));
                ASSERT_NE(stop, nullptr);
                EXPECT_TRUE(stop->toolTip().contains(QString::fromLatin1(keys))) << stop->toolTip().toStdString();
            }
            // Tab order should match the reading direction, so the recorded positions must already
            // be sorted: rising from left to right, as in 100, 500, 900, and falling in Arabic, as
            // in 900, 500, 100.
            QList<int> sorted = along;
            std::sort(sorted.begin(), sorted.end());
            if (QApplication::isRightToLeft()) std::reverse(sorted.begin(), sorted.end());
            EXPECT_EQ(along, sorted) << read.join(u' ').toStdString();
            // A language chosen while the window shows reaches the search's tooltip too.
            const bool english = QLatin1String(c.language) == QLatin1String("en");
            // Switches to the other language, so the English cases expect the Arabic text and the
            // Arabic case the English one. The next case sets its own language again before
            // building its frame.
            AppLocalizations::setActiveLocale(english ? QStringLiteral("ar") : QStringLiteral("en"));
            announceLanguageChange();
            const QString tip = frame.findChild<ZibboHeaderBar*>()->toolTip();
            EXPECT_TRUE(tip.startsWith(english ? QStringLiteral("بحث...") : QStringLiteral("Search..."))) << tip.toStdString();
        }
        // The split view service is shared by the whole program, so split mode left on would carry
        // over into the next case.
        if (c.split) SplitViewService::instance().disableSplit();
    }
    // Direction and language are application-wide and the last case leaves Arabic active, so both
    // are put back for the tests that follow.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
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
        // Narrow enough for the floating button to show, unlike the 1000 pixels of the first test,
        // where the header bar takes its place.
        frame.resize(500, 600);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        auto* fab = frame.findChild<ZibboFab*>();
        ASSERT_NE(fab, nullptr);
        EXPECT_TRUE(fab->isVisible());
        // The size stays the same and no events are processed before the check, so the button has
        // to hide directly in response to the service's change and cannot rely on a resize.
        SplitViewService::instance().enableSplit(Qt::Horizontal, QString("pos"), QString("POS"), QString("sales"),
                                                 QString("Sales"));
        EXPECT_FALSE(fab->isVisible());
        SplitViewService::instance().disableSplit();
        // Leaving split mode must bring the button back just as directly, on the same frame.
        EXPECT_TRUE(fab->isVisible());
    }
    // Returns the shared service to its starting state once the frame that followed it is gone.
    SplitViewService::instance().resetForTesting();
    POSHomePage::setFrameHook({});
}

}  // namespace
}  // namespace orvo
