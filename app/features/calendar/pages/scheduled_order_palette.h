// The colours of the scheduled orders page, by meaning (the light palette's
// values). UI thread.
#pragma once

#include "app/features/calendar/services/scheduled_order_formats.h"

#include <QColor>

namespace orvo::scheduled_palette {

inline QColor error() { return QColor(0xD3, 0x2F, 0x2F); }
inline QColor success() { return QColor(0x4C, 0xAF, 0x50); }
inline QColor warning() { return QColor(0xFF, 0x98, 0x00); }
inline QColor info() { return QColor(0x21, 0x96, 0xF3); }
inline QColor purple() { return QColor(0x9C, 0x27, 0xB0); }
inline QColor secondaryText() { return QColor(0x75, 0x75, 0x75); }
inline QColor lightBackground() { return QColor(0xFA, 0xFA, 0xFA); }
inline QColor lightShade() { return QColor(0xEE, 0xEE, 0xEE); }
inline QColor border() { return QColor(0xE0, 0xE0, 0xE0); }
inline QColor disabled() { return QColor(0xBD, 0xBD, 0xBD); }
inline QColor primary() { return QColor(0x19, 0x76, 0xD2); }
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
