#include "tests/startup/home_screen.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <cstdlib>

namespace orvo::test {

std::optional<SideColumn> sideColumn(const XDisplay& x, const QRect& frame)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.png"));
    if (!x.grab(path)) return std::nullopt;
    const QImage screen(path);
    if (screen.isNull()) return std::nullopt;
    const QImage window = screen.copy(frame);
    // The side column's own ground, at its edge: the page beside it may be
    // shaded by a dialog over it.
    const QRgb background = window.pixel(3, window.height() / 2);
    const int column = 28;
    // Runs of rows whose middle pixels differ clearly from the background.
    QList<QPair<int, int>> runs;
    for (int y = 0; y < window.height(); ++y) {
        bool ink = false;
        for (int dx = -6; dx <= 6 && !ink; ++dx) ink = std::abs(qGray(window.pixel(column + dx, y)) - qGray(background)) > 60;
        if (!ink) continue;
        if (!runs.isEmpty() && runs.last().second >= y - 2) runs.last().second = y;
        else runs.append({y, y});
    }
    if (runs.isEmpty()) return std::nullopt;
    SideColumn side;
    side.avatar = QPoint(column, (runs.first().first + runs.first().second) / 2);
    side.icons = int(runs.size()) - 1;
    return side;
}

QString signOutThroughProfileMenu(const XDisplay& x, const QRect& frame, const SideColumn& side,
                                  const std::function<void()>& poll, const std::function<void()>& onMenu)
{
    const QPoint avatar = frame.topLeft() + side.avatar;
    if (!x.xdotool({QStringLiteral("mousemove"), QString::number(avatar.x()), QString::number(avatar.y()),
                    QStringLiteral("click"), QStringLiteral("1")}))
        return QStringLiteral("the avatar could not be clicked");
    QDeadlineTimer deadline(60000);
    while (x.visibleWindows(QStringLiteral("orvo")) < 2) {
        if (deadline.hasExpired()) return QStringLiteral("no profile menu");
        poll();
    }
    if (onMenu) onMenu();
    if (!x.xdotool({QStringLiteral("key"), QStringLiteral("Up")}) ||
        !x.xdotool({QStringLiteral("key"), QStringLiteral("Return")}))
        return QStringLiteral("the menu did not take the keys");
    const std::optional<QString> question = x.findWindow(QStringLiteral("Logout"));
    if (!question) return QStringLiteral("no question before signing out");
    // Without a window manager a new window is not handed the keyboard: give it the focus before Enter.
    if (!x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), *question}) ||
        !x.xdotool({QStringLiteral("key"), QStringLiteral("Return")}))
        return QStringLiteral("the question did not take Enter");
    return {};
}

}  // namespace orvo::test
