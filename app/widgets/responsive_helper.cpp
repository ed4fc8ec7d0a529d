/*
 * Compares the width of a widget's top-level window with two thresholds to choose the layout and
 * the largest dialog size. The widget versions fetch the width through windowWidth(), where a null
 * widget counts as 0 and so gets the narrow layout.
 */
#include "app/widgets/responsive_helper.h"

#include <QWidget>

namespace orvo {

int ResponsiveHelper::windowWidth(const QWidget* context)
{
    if (!context) return 0;
    return context->window()->width();
}

bool ResponsiveHelper::isDesktop(const QWidget* context)
{
    return windowWidth(context) >= kDesktopWidth;
}

bool ResponsiveHelper::isDesktopPlatform(const QWidget*)
{
    return true;
}

bool ResponsiveHelper::shouldShowDesktopLayout(const QWidget* context)
{
    if (isDesktop(context) && isDesktopPlatform(context)) return true;
    return windowWidth(context) >= kWideWidth;
}

bool ResponsiveHelper::shouldShowDesktopLayoutForWidth(int width)
{
    return width >= kDesktopWidth || width >= kWideWidth;
}

BoxConstraints ResponsiveHelper::getDialogConstraints(const QWidget* context)
{
    return dialogConstraintsForWidth(windowWidth(context));
}

BoxConstraints ResponsiveHelper::dialogConstraintsForWidth(int width)
{
    // Widest first, since 900 also passes the 600 test: 1000 gives 600 x 800, 700 gives 500 x 700,
    // 599 no maximum.
    if (width >= kWideWidth) return {{0, 0}, QSize(600, 800)};
    if (width >= kDesktopWidth) return {{0, 0}, QSize(500, 700)};
    return {};
}

}  // namespace orvo
