// The colours of the scheduled orders page, by meaning (the light palette's
// values). UI thread.
#pragma once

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

}  // namespace orvo::scheduled_palette
