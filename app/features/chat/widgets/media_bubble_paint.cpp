/*
 * Draws the pictures, progress rings, icons and text of media bubbles straight onto the caller's
 * painter. A picture takes two steps: pictureFor asks for an image at device pixels, and drawCover
 * converts those pixels back to logical units with the same ratio. The icon functions work from a
 * centre and a size, and drawDocumentIcon picks among them or draws its own shape. Only drawCover
 * restores the painter; the other shapes and drawText leave their pen, brush or font set, so
 * callers must not count on earlier settings. nameWrap draws nothing and only measures.
 */
#include "app/features/chat/widgets/media_bubble_paint.h"

#include "app/features/chat/models/message_text.h"

#include "app/features/chat/widgets/media_bubble_thumbnails.h"
#include "app/features/chat/widgets/message_bubble_metrics.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace orvo {

namespace media_paint {

QImage pictureFor(QPainter& painter, MediaBubbleThumbnails* thumbnails, const QString& messageId, const QString& path,
                  const QRectF& rect)
{
    // Paths starting with "http" are not on this computer yet, so nothing is asked of the
    // thumbnails and the caller gets a null image.
    if (!thumbnails || path.isEmpty() || path.startsWith(QLatin1String("http"))) return {};
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A box of 200 x 150 at ratio 2 is requested as 400 x 300 pixels.
    return thumbnails->picture(messageId, path, (rect.size() * dpr).toSize());
}

void drawCover(QPainter& painter, const QRectF& rect, const QImage& image, double radius)
{
    // The picture as the brush of a rounded rectangle: cheaper than a clip path.
    // Pictures are decoded at the device's pixels for the box.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Size in logical units. The image must not be null, because its width and height are divisors
    // in the next step.
    const QSizeF own = QSizeF(image.size()) / dpr;
    // The larger ratio covers the box and lets the other side overflow. An image of 400 x 300
    // pixels at ratio 2 is 200 x 150 here; in a box of 200 x 100 the scale is max(1, 0.67) = 1,
    // and 25 units are cut at top and bottom.
    double scale = std::max(rect.width() / own.width(), rect.height() / own.height());
    // Decoded at the size drawn: a plain copy at whole pixels, the fast path.
    const bool exact = std::abs(scale - 1) < 0.02;
    if (exact) scale = 1;
    QPointF at(rect.center().x() - own.width() * scale / 2, rect.center().y() - own.height() * scale / 2);
    // A fractional position would need smoothing, which is switched off for an exact picture.
    if (exact) at = QPointF(std::round(at.x()), std::round(at.y()));
    // A texture brush starts at the painter's origin, not at the rectangle, so it has to be moved
    // there. Its units are image pixels, hence the extra division by the ratio.
    QTransform place;
    place.translate(at.x(), at.y());
    place.scale(scale / dpr, scale / dpr);
    QBrush brush(image);
    brush.setTransform(place);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !exact);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

// The diameter runs through the middle of the stroke, so the ring reaches half a stroke further
// out on each side.
void drawRing(QPainter& painter, QPointF center, double diameter, double stroke, double progress, const QColor& track)
{
    const QRectF r(center.x() - diameter / 2, center.y() - diameter / 2, diameter, diameter);
    painter.setBrush(Qt::NoBrush);
    // An invalid colour means no track: only the white progress arc is drawn.
    if (track.isValid()) {
        painter.setPen(QPen(track, stroke));
        painter.drawEllipse(r);
    }
    painter.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The start is
    // therefore twelve o'clock and the negative span runs clockwise: progress 0.25 gives -1440, a
    // quarter turn.
    painter.drawArc(r, 90 * 16, -int(std::lround(std::clamp(progress, 0.0, 1.0) * 360 * 16)));
}

void drawCross(QPainter& painter, QPointF c, double size, const QColor& color)
{
    // Each arm reaches 0.3 of the size from the centre, so size 20 gives a cross 12 wide before
    // the round caps. The stroke does not grow with the size.
    const double h = size * 0.3;
    painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(c + QPointF(-h, -h), c + QPointF(h, h));
    painter.drawLine(c + QPointF(-h, h), c + QPointF(h, -h));
}

void drawSpinner(QPainter& painter, QPointF c, double diameter, const QColor& color)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
    // Three quarters of a circle, anticlockwise from the top, leaving the upper right quarter
    // open. The angles are fixed, so this call alone always draws the same frame.
    painter.drawArc(QRectF(c.x() - diameter / 2, c.y() - diameter / 2, diameter, diameter), 90 * 16, 270 * 16);
}

void drawBrokenImage(QPainter& painter, QPointF c, double size, const QColor& color)
{
    const QRectF r(c.x() - size / 2, c.y() - size / 2, size, size * 0.8);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 2));
    painter.drawRoundedRect(r, 3, 3);
    // An open line inside the frame: up to a peak at 35% of the width, down to a shoulder at 55%,
    // then to the lower right corner.
    QPolygonF hills;
    hills << QPointF(r.left() + 3, r.bottom() - 3) << QPointF(r.left() + size * 0.35, r.center().y())
          << QPointF(r.left() + size * 0.55, r.bottom() - size * 0.25) << QPointF(r.right() - 3, r.bottom() - 3);
    painter.drawPolyline(hills);
    // The slash sticks out 2 units below and above the frame, so it reads as crossing the picture
    // out.
    painter.drawLine(QPointF(r.left(), r.bottom() + 2), QPointF(r.right(), r.top() - 2));
}

void drawError(QPainter& painter, QPointF c, double size, const QColor& color)
{
    painter.setBrush(Qt::NoBrush);
    // Up to size 21 the stroke stays at 1.5; above that it grows, for example to 3 at size 42.
    painter.setPen(QPen(color, std::max(1.5, size / 14)));
    painter.drawEllipse(c, size / 2 - 1, size / 2 - 1);
    painter.drawLine(c + QPointF(0, -size * 0.22), c + QPointF(0, size * 0.06));
    // The brush is filled only now, for the dot of the exclamation mark. Set earlier, it would
    // turn the outer circle into a solid disc.
    painter.setBrush(color);
    painter.drawEllipse(c + QPointF(0, size * 0.2), size / 24 + 0.5, size / 24 + 0.5);
}

void drawPlay(QPainter& painter, QPointF c, double size, const QColor& color)
{
    QPolygonF tri;
    // Without a pen the triangle measures exactly 0.7 by 0.76 of the size, with its tip to the
    // right.
    tri << c + QPointF(-size * 0.3, -size * 0.38) << c + QPointF(size * 0.4, 0) << c + QPointF(-size * 0.3, size * 0.38);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(tri);
}

void drawCamera(QPainter& painter, QPointF c, double size, const QColor& color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Body and lens together span the full size with a small gap: at size 40 the body covers -20
    // to 6 and the lens 8 to 20 around the centre.
    painter.drawRoundedRect(QRectF(c.x() - size / 2, c.y() - size * 0.3, size * 0.65, size * 0.6), 3, 3);
    QPolygonF lens;
    lens << QPointF(c.x() + size * 0.2, c.y()) << QPointF(c.x() + size / 2, c.y() - size * 0.25)
         << QPointF(c.x() + size / 2, c.y() + size * 0.25);
    painter.drawPolygon(lens);
}

void drawDownload(QPainter& painter, QPointF c, double size, const QColor& color)
{
    painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(c + QPointF(0, -size * 0.38), c + QPointF(0, size * 0.14));
    painter.drawPolyline(QPolygonF{c + QPointF(-size * 0.22, -size * 0.06), c + QPointF(0, size * 0.16),
                                   c + QPointF(size * 0.22, -size * 0.06)});
    // The tray lies below the arrow's tip, which ends at 0.16 of the size, so the two stay apart.
    painter.drawLine(c + QPointF(-size * 0.32, size * 0.36), c + QPointF(size * 0.32, size * 0.36));
}

void drawOpenInNew(QPainter& painter, QPointF c, double size, const QColor& color)
{
    const double h = size * 0.34;
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The frame is left open at its upper right corner, where the arrow drawn next passes out.
    painter.drawPolyline(QPolygonF{c + QPointF(-h * 0.1, -h), c + QPointF(-h, -h), c + QPointF(-h, h), c + QPointF(h, h),
                                   c + QPointF(h, h * 0.1)});
    painter.drawLine(c + QPointF(-h * 0.1, h * 0.1), c + QPointF(h, -h));
    painter.drawPolyline(QPolygonF{c + QPointF(h * 0.3, -h), c + QPointF(h, -h), c + QPointF(h, -h * 0.3)});
}

void drawDocumentIcon(QPainter& painter, const QRectF& rect, DocumentIcon icon, const QColor& color)
{
    const QPointF c = rect.center();
    // Everything scales from the shorter side, so the icon keeps its proportions in a box that is
    // not square.
    const double s = std::min(rect.width(), rect.height());
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QRectF page(c.x() - s * 0.28, c.y() - s * 0.36, s * 0.56, s * 0.72);
    // There is no default case: a kind without a case of its own draws nothing.
    switch (icon) {
    case DocumentIcon::image: drawBrokenImage(painter, c, s * 0.6, color); break;
    case DocumentIcon::video: drawPlay(painter, c, s * 0.55, color); break;
    case DocumentIcon::audio:
        // Filled for the note's head only; the stem and flag are plain lines.
        painter.setBrush(color);
        painter.drawEllipse(c + QPointF(-s * 0.1, s * 0.2), s * 0.1, s * 0.08);
        painter.drawLine(c + QPointF(0, s * 0.2), c + QPointF(0, -s * 0.3));
        painter.drawLine(c + QPointF(0, -s * 0.3), c + QPointF(s * 0.18, -s * 0.2));
        break;
    case DocumentIcon::pdf:
        drawText(painter, rect, Qt::AlignCenter, QStringLiteral("PDF"), s * 0.3, QFont::Bold, color);
        break;
    case DocumentIcon::table:
        // The page made wider and lower, 0.68 by 0.56 of the side. Two row lines and one column
        // line divide it into six cells.
        painter.drawRect(page.adjusted(-s * 0.06, s * 0.08, s * 0.06, -s * 0.08));
        for (int i = 1; i < 3; ++i) {
            const double y = page.top() + s * 0.08 + i * (page.height() - s * 0.16) / 3;
            painter.drawLine(QPointF(page.left() - s * 0.06, y), QPointF(page.right() + s * 0.06, y));
        }
        painter.drawLine(QPointF(c.x(), page.top() + s * 0.08), QPointF(c.x(), page.bottom() - s * 0.08));
        break;
    case DocumentIcon::slides:
        painter.drawRect(QRectF(c.x() - s * 0.34, c.y() - s * 0.24, s * 0.68, s * 0.42));
        painter.drawLine(c + QPointF(0, s * 0.18), c + QPointF(0, s * 0.34));
        break;
    case DocumentIcon::archive:
        painter.drawRect(page);
        // The zip's teeth sit at fixed steps, 4, 9, 14 and 19 units below the top, so they need a
        // side of about 27 to stay on the page.
        for (int i = 0; i < 4; ++i)
            painter.drawLine(QPointF(c.x() - s * 0.05, page.top() + 4 + i * 5), QPointF(c.x() + s * 0.05, page.top() + 4 + i * 5));
        break;
    case DocumentIcon::text:
    case DocumentIcon::plainText:
        painter.drawRect(page);
        for (int i = 0; i < 3; ++i)
            painter.drawLine(QPointF(page.left() + 4, page.top() + 6 + i * 6), QPointF(page.right() - 4, page.top() + 6 + i * 6));
        if (icon == DocumentIcon::plainText) drawText(painter, page.adjusted(0, page.height() / 2, 0, 0), Qt::AlignCenter,
                                                      QStringLiteral("T"), s * 0.22, QFont::Bold, color);
        break;
    case DocumentIcon::file: {
        QPolygonF p;
        // The upper right corner is cut off. The first point is repeated at the end because a
        // polyline does not close itself.
        p << page.topLeft() << QPointF(page.right() - s * 0.16, page.top()) << QPointF(page.right(), page.top() + s * 0.16)
          << page.bottomRight() << page.bottomLeft() << page.topLeft();
        painter.drawPolyline(p);
        break;
    }
    }
}

void drawLeftToRight(QPainter& painter, const QRectF& rect, Qt::Alignment align, const QString& text)
{
    QTextOption option(align | Qt::AlignAbsolute);
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(rect, text, option);
}

void drawText(QPainter& painter, const QRectF& rect, Qt::Alignment align, const QString& text, double pixels, int weight,
              const QColor& color, bool italic)
{
    // The direction can be right to left here, and Qt would then swap left and right without
    // AlignAbsolute.
    QTextOption option(align | Qt::AlignAbsolute);
    // By the text's first letter, so an Arabic line keeps its figure and dots in place.
    option.setTextDirection(MessageText::direction(text));
    option.setWrapMode(QTextOption::NoWrap);
    painter.setFont(bubble_metrics::font(pixels, weight, italic));
    painter.setPen(color);
    painter.drawText(rect, text, option);
}

// Lays the name out at word breaks and counts the lines. The answer holds only for the same font
// and width, so the caller must draw with those. WrapAnywhere is returned without being measured,
// and a very long name may still need more than `lines`.
QTextOption::WrapMode nameWrap(const QString& name, const QFont& font, double width, int lines)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    QTextLayout layout(name, font);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text this line takes, so it must be set before the next line
        // is created.
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    return count <= lines ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WrapAnywhere;
}

}  // namespace media_paint

}  // namespace orvo
