// What a person sees of the main window on a real X display, and the
// sign-out they make through its profile menu, for the process tests and
// the sign-in benchmark.
#pragma once

#include "tests/startup/x_display.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace orvo::test {

// The left edge of the window: where the avatar is, and how many separate
// icons lie below it (the account's pages, the menu toggle, the name).
struct SideColumn {
    QPoint avatar;  // window coordinates of the avatar's middle
    int icons = 0;
};
// Fewer icons than this and the page list is not painted yet.
constexpr int kFewestPages = 5;

[[nodiscard]] std::optional<SideColumn> sideColumn(const XDisplay& x, const QRect& frame);

// Clicks the avatar at `side`, takes the last entry of the profile menu
// (Logout) and confirms the question. `poll` is called between looks at the
// screen (it reads the program's console); `onMenu` once the menu is open.
// Empty when done, else what did not happen.
[[nodiscard]] QString signOutThroughProfileMenu(const XDisplay& x, const QRect& frame, const SideColumn& side,
                                                const std::function<void()>& poll,
                                                const std::function<void()>& onMenu = {});

}  // namespace orvo::test
