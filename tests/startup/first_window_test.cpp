// Where the program's first window opens: whole on the screen's free area.
#include "app/startup/app_main.h"

#include <gtest/gtest.h>

namespace {

// Checks the frame calculation for one wished and one minimum size against a table of free areas,
// comparing position and size exactly.
TEST(FirstWindow, OpensWholeOnTheScreensFreeArea)
{
    const QSize wished(1280, 720);
    // Wins over the free area: 400x300 still gives 480x320, running past the right and bottom
    // edges.
    const QSize minimum(480, 320);
    const struct Case {
        const char* screen;
        QRect available;
        // Centring counts from the area's own origin: below the panel, y = 32 + (736 - 720) / 2 =
        // 40.
        QRect frame;
    } cases[] = {
        {"a large screen: the wished size, centred", {0, 0, 1920, 1040}, {320, 160, 1280, 720}},
        {"1024x600: the screen's free area, not off its edges", {0, 0, 1024, 600}, {0, 0, 1024, 600}},
        {"a panel on top: below it", {0, 32, 1366, 736}, {43, 40, 1280, 720}},
        {"a second screen to the right", {1920, 0, 1024, 600}, {1920, 0, 1024, 600}},
        {"smaller than the least window: its corner in view", {0, 0, 400, 300}, {0, 0, 480, 320}},
        {"no screen known: the wished size", {}, {0, 0, 1280, 720}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvo::AppMain::firstWindowFrame(wished, minimum, c.available), c.frame) << c.screen;
}

}  // namespace
