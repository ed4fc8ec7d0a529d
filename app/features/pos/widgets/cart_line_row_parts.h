// What the painting of the till's cart rows shares: the rows' colours and
// glyphs, and drawing a run of text in either direction. UI thread.
#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>

namespace orvo::cart_row {

inline const QColor kRowWarning(0xFFF59E0B);
inline const QColor kRowSuccess(0xFF16A34A);
inline const QColor kRowInfo(0xFF2563EB);
inline const QColor kRowError(0xFFDC2626);

inline QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(a);
    return c;
}

// Draws `text` at x in one line, returns the x after it.
inline int drawRun(QPainter& p, int x, int baselineTop, int height, const QString& text, const QColor& color, bool rtl,
            int right, bool strike = false)
{
    const QFontMetrics fm(p.font());
    const int w = fm.horizontalAdvance(text);
    const QRect box = rtl ? QRect(right - (x - 0) - w, baselineTop, w, height) : QRect(x, baselineTop, w, height);
    p.setPen(color);
    p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, text);
    if (strike) p.drawLine(box.left(), box.center().y(), box.right(), box.center().y());
    return x + w;
}

// Where a run `w` wide at logical x `lx` sits in a row `width` wide.
inline QRect placeRun(bool rtl, int width, int lx, int w, int top, int h)
{
    return rtl ? QRect(width - lx - w, top, w, h) : QRect(lx, top, w, h);
}

}  // namespace orvo::cart_row
