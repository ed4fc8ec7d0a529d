// Opens a page the way the window's width suits: as a dialog over a dimmed
// barrier (closed by a click outside it) on the desktop layout, else pushed
// on the root navigator as a full page. UI thread.
#pragma once

#include <QVariant>

#include <functional>

class QWidget;

namespace orvo {

class ResponsiveNavigation {
public:
    // `onClosed` receives the page's result (null when dismissed outside).
    static void pushResponsive(QWidget* context, QWidget* page,
                               std::function<void(const QVariant& result)> onClosed = {});
    // Closes a page opened by pushResponsive with a result.
    static void pop(QWidget* page, const QVariant& result = {});
};

}  // namespace orvo
