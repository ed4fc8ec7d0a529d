// The colours of the scheduled orders page, by meaning, taken from the current
// theme at each use, so painted cards and rebuilt panels follow a theme switch
// (the light theme's values are the page's first fixed ones). UI thread.
#pragma once

#include "app/features/calendar/services/scheduled_order_formats.h"
#include "app/theme/app_theme.h"

#include <QColor>

namespace orvo::scheduled_palette {

inline const AppColors& colors() { return AppTheme::current().colors; }
inline QColor error() { return colors().error; }
inline QColor success() { return colors().success; }
inline QColor warning() { return colors().warning; }
inline QColor info() { return colors().infoLight; }
inline QColor purple() { return colors().purple; }
inline QColor secondaryText() { return colors().textSecondary; }
inline QColor hintText() { return colors().textHint; }
inline QColor strongText() { return colors().textStrong; }
inline QColor lightBackground() { return colors().surfaceVariant; }
inline QColor lightShade() { return colors().divider; }
inline QColor border() { return colors().border; }
inline QColor disabled() { return colors().textDisabled; }
// The page's accent: the light theme's blue, a lighter blue on the dark one.
inline QColor primary() { return colors().info; }
// A card's fill and its main text.
inline QColor surface() { return AppTheme::current().cardColor; }
inline QColor text() { return AppTheme::current().isDark() ? AppTheme::current().scheme.onSurface : QColor(0x21, 0x21, 0x21); }
inline QColor tint(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// A status badge's colour and its Material icon.
inline QColor badgeColor(ScheduledOrderFormats::Badge b)
{
    switch (b) {
    case ScheduledOrderFormats::Badge::overdue:
    case ScheduledOrderFormats::Badge::cancelled: return error();
    case ScheduledOrderFormats::Badge::done: return success();
    case ScheduledOrderFormats::Badge::later: return warning();
    case ScheduledOrderFormats::Badge::pending: break;
    }
    return secondaryText();
}
inline char16_t badgeIcon(ScheduledOrderFormats::Badge b)
{
    switch (b) {
    case ScheduledOrderFormats::Badge::overdue: return 0xe002;    // warning
    case ScheduledOrderFormats::Badge::cancelled: return 0xe5c9;  // cancel
    case ScheduledOrderFormats::Badge::done: return 0xe86c;       // check circle
    case ScheduledOrderFormats::Badge::later: return 0xe8b5;      // schedule
    case ScheduledOrderFormats::Badge::pending: break;
    }
    return 0xe88b;  // hourglass
}

}  // namespace orvo::scheduled_palette
