#include "app/features/chat/widgets/media_bubble_paint.h"

#include "app/features/chat/widgets/media_bubble_face.h"
#include "app/features/chat/widgets/media_bubble_thumbnails.h"
#include "app/features/chat/widgets/message_bubble_metrics.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <cmath>

namespace orvo {

namespace media_paint {

QImage pictureFor(QPainter& painter, MediaBubbleThumbnails* thumbnails, const QString& messageId, const QString& path,
                  const QRectF& rect)
{
    if (!thumbnails || path.isEmpty() || path.startsWith(QLatin1String("http"))) return {};
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return thumbnails->picture(messageId, path, (rect.size() * dpr).toSize());
}

void drawCover(QPainter& painter, const QRectF& rect, const QImage& image, double radius)
{
    // The picture as the brush of a rounded rectangle: cheaper than a clip path.
    // Pictures are decoded at the device's pixels for the box.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSizeF own = QSizeF(image.size()) / dpr;
    double scale = std::max(rect.width() / own.width(), rect.height() / own.height());
    // Decoded at the size drawn: a plain copy at whole pixels, the fast path.
    const bool exact = std::abs(scale - 1) < 0.02;
    if (exact) scale = 1;
    QPointF at(rect.center().x() - own.width() * scale / 2, rect.center().y() - own.height() * scale / 2);
    if (exact) at = QPointF(std::round(at.x()), std::round(at.y()));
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

void drawRing(QPainter& painter, QPointF center, double diameter, double stroke, double progress, const QColor& track)
{
    const QRectF r(center.x() - diameter / 2, center.y() - diameter / 2, diameter, diameter);
    painter.setBrush(Qt::NoBrush);
    if (track.isValid()) {
        painter.setPen(QPen(track, stroke));
        painter.drawEllipse(r);
    }
    painter.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(r, 90 * 16, -int(std::lround(std::clamp(progress, 0.0, 1.0) * 360 * 16)));
}

void drawCross(QPainter& painter, QPointF c, double size, const QColor& color)
{
    const double h = size * 0.3;
    painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(c + QPointF(-h, -h), c + QPointF(h, h));
    painter.drawLine(c + QPointF(-h, h), c + QPointF(h, -h));
}

void drawSpinner(QPainter& painter, QPointF c, double diameter, const QColor& color)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(c.x() - diameter / 2, c.y() - diameter / 2, diameter, diameter), 90 * 16, 270 * 16);
}

void drawBrokenImage(QPainter& painter, QPointF c, double size, const QColor& color)
{
    const QRectF r(c.x() - size / 2, c.y() - size / 2, size, size * 0.8);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 2));
    painter.drawRoundedRect(r, 3, 3);
    QPolygonF hills;
    hills << QPointF(r.left() + 3, r.bottom() - 3) << QPointF(r.left() + size * 0.35, r.center().y())
          << QPointF(r.left() + size * 0.55, r.bottom() - size * 0.25) << QPointF(r.right() - 3, r.bottom() - 3);
    painter.drawPolyline(hills);
    painter.drawLine(QPointF(r.left(), r.bottom() + 2), QPointF(r.right(), r.top() - 2));
}

void drawError(QPainter& painter, QPointF c, double size, const QColor& color)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, std::max(1.5, size / 14)));
    painter.drawEllipse(c, size / 2 - 1, size / 2 - 1);
    painter.drawLine(c + QPointF(0, -size * 0.22), c + QPointF(0, size * 0.06));
    painter.setBrush(color);
    painter.drawEllipse(c + QPointF(0, size * 0.2), size / 24 + 0.5, size / 24 + 0.5);
}

void drawPlay(QPainter& painter, QPointF c, double size, const QColor& color)
{
    QPolygonF tri;
    tri << c + QPointF(-size * 0.3, -size * 0.38) << c + QPointF(size * 0.4, 0) << c + QPointF(-size * 0.3, size * 0.38);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(tri);
}

void drawCamera(QPainter& painter, QPointF c, double size, const QColor& color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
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
    painter.drawLine(c + QPointF(-size * 0.32, size * 0.36), c + QPointF(size * 0.32, size * 0.36));
}

void drawOpenInNew(QPainter& painter, QPointF c, double size, const QColor& color)
{
    const double h = size * 0.34;
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF{c + QPointF(-h * 0.1, -h), c + QPointF(-h, -h), c + QPointF(-h, h), c + QPointF(h, h),
                                   c + QPointF(h, h * 0.1)});
    painter.drawLine(c + QPointF(-h * 0.1, h * 0.1), c + QPointF(h, -h));
    painter.drawPolyline(QPolygonF{c + QPointF(h * 0.3, -h), c + QPointF(h, -h), c + QPointF(h, -h * 0.3)});
}

void drawDocumentIcon(QPainter& painter, const QRectF& rect, DocumentIcon icon, const QColor& color)
{
    const QPointF c = rect.center();
    const double s = std::min(rect.width(), rect.height());
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QRectF page(c.x() - s * 0.28, c.y() - s * 0.36, s * 0.56, s * 0.72);
    switch (icon) {
    case DocumentIcon::image: drawBrokenImage(painter, c, s * 0.6, color); break;
    case DocumentIcon::video: drawPlay(painter, c, s * 0.55, color); break;
    case DocumentIcon::audio:
        painter.setBrush(color);
        painter.drawEllipse(c + QPointF(-s * 0.1, s * 0.2), s * 0.1, s * 0.08);
        painter.drawLine(c + QPointF(0, s * 0.2), c + QPointF(0, -s * 0.3));
        painter.drawLine(c + QPointF(0, -s * 0.3), c + QPointF(s * 0.18, -s * 0.2));
        break;
    case DocumentIcon::pdf:
        drawText(painter, rect, Qt::AlignCenter, QStringLiteral("PDF"), s * 0.3, QFont::Bold, color);
        break;
    case DocumentIcon::table:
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
        p << page.topLeft() << QPointF(page.right() - s * 0.16, page.top()) << QPointF(page.right(), page.top() + s * 0.16)
          << page.bottomRight() << page.bottomLeft() << page.topLeft();
        painter.drawPolyline(p);
        break;
    }
    }
}

void drawText(QPainter& painter, const QRectF& rect, Qt::Alignment align, const QString& text, double pixels, int weight,
              const QColor& color, bool italic)
{
    QTextOption option(align | Qt::AlignAbsolute);
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    painter.setFont(bubble_metrics::font(pixels, weight, italic));
    painter.setPen(color);
    painter.drawText(rect, text, option);
}

}  // namespace media_paint

using namespace media_paint;

namespace {

QColor faceAlpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

void faceFill(QPainter& painter, const QRectF& r, const QColor& color, double radius = 12)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(r, radius, radius);
}

// The download's ring with its cancel cross, the percentage and "Downloading...".
void faceDownload(QPainter& painter, const QRectF& area, const QRectF& cancel, int percent)
{
    const QPointF c = area.center();
    drawRing(painter, cancel.center(), 60, 4, percent / 100.0, QColor(255, 255, 255, 51));
    drawCross(painter, cancel.center(), 28, Qt::white);
    drawText(painter, QRectF(area.left(), c.y() + 22, area.width(), 20), Qt::AlignCenter, QStringLiteral("%1%").arg(percent),
             14, QFont::Bold, Qt::white);
    drawText(painter, QRectF(area.left(), c.y() + 40, area.width(), 18), Qt::AlignCenter, QStringLiteral("Downloading..."),
             12, QFont::Normal, Qt::white);
}

}  // namespace

void MediaBubbleFace::paintPicture(QPainter& painter, MediaBubbleThumbnails* thumbnails, const QColor& text) const
{
    const QPointF c = area.center();
    const QImage image = pictureFor(painter, thumbnails, messageId, path, area);
    const bool broken = thumbnails && MediaBubbleRules::isLocal(path) && thumbnails->failed(path);
    const auto pictureOrBox = [&](bool spinner) {
        if (!image.isNull()) drawCover(painter, area, image, 12);
        else faceFill(painter, area, faceAlpha(text, 0.1));
        if (image.isNull() && spinner) drawSpinner(painter, c, 32, faceAlpha(text, 0.6));
    };
    switch (overlay) {
    case MediaOverlay::picture:
        if (!image.isNull()) {
            drawCover(painter, area, image, 12);
        } else if (broken) {
            faceFill(painter, area, QColor(0xE0, 0xE0, 0xE0));
            drawBrokenImage(painter, c - QPointF(0, 14), 48, QColor(0x9E, 0x9E, 0x9E));
            drawText(painter, QRectF(area.left(), c.y() + 16, area.width(), 20), Qt::AlignCenter,
                     QStringLiteral("Image not found"), 13, QFont::Normal, QColor(0x75, 0x75, 0x75));
        } else {
            faceFill(painter, area, QColor(0xE0, 0xE0, 0xE0));
            drawSpinner(painter, c, 32, QColor(0x9E, 0x9E, 0x9E));
        }
        break;
    case MediaOverlay::upload:
        pictureOrBox(false);
        faceFill(painter, area, QColor(0, 0, 0, 153));
        drawRing(painter, c - QPointF(0, 12), 50, 3, percent / 100.0, QColor(255, 255, 255, 51));
        if (cancel.isValid()) drawCross(painter, c - QPointF(0, 12), 24, Qt::white);
        drawText(painter, QRectF(area.left(), c.y() + 25, area.width(), 20), Qt::AlignCenter,
                 QStringLiteral("%1%").arg(percent), 14, QFont::DemiBold, Qt::white);
        break;
    case MediaOverlay::retrySend:
        if (!image.isNull()) drawCover(painter, area, image, 12);
        else faceFill(painter, area, faceAlpha(text, 0.1));
        faceFill(painter, area, QColor(0, 0, 0, 153));
        drawError(painter, c - QPointF(0, 22), 40, Qt::white);
        drawText(painter, QRectF(area.left(), c.y() + 4, area.width(), 20), Qt::AlignCenter, QStringLiteral("Failed to send"),
                 14, QFont::Normal, Qt::white);
        faceFill(painter, retry, Qt::white, 8);
        drawText(painter, retry, Qt::AlignCenter, QStringLiteral("SEND"), 14, QFont::Bold, Qt::black);
        break;
    case MediaOverlay::download:
        faceFill(painter, area, faceAlpha(text, 0.1));
        faceFill(painter, area, QColor(0, 0, 0, 90));
        faceDownload(painter, area, cancel, percent);
        break;
    case MediaOverlay::downloadFailed:
        faceFill(painter, area, faceAlpha(text, 0.1));
        drawError(painter, c - QPointF(0, 24), 44, faceAlpha(text, 0.8));
        drawText(painter, QRectF(area.left(), c.y() + 2, area.width(), 20), Qt::AlignCenter,
                 QStringLiteral("Download failed"), 14, QFont::Normal, text);
        drawDownload(painter, QPointF(retry.left() + 18, retry.center().y()), 18, text);
        drawText(painter, retry.adjusted(30, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Download"), 14,
                 QFont::DemiBold, text);
        break;
    default:
        faceFill(painter, area, faceAlpha(text, 0.1));
        drawSpinner(painter, c, 32, faceAlpha(text, 0.6));
        break;
    }
}

void MediaBubbleFace::paintVideo(QPainter& painter, MediaBubbleThumbnails* thumbnails, const QColor& text) const
{
    const QPointF c = area.center();
    QImage still;
    if (thumbnails) {
        const QString local = MediaBubbleRules::isLocal(path) ? path : QString();
        const QString source = thumbnails->videoStill(messageId, storedThumbnail, local);
        if (!source.isEmpty()) still = pictureFor(painter, thumbnails, messageId, source, area);
    }
    if (!still.isNull()) {
        drawCover(painter, area, still, 12);
    } else {
        // The placeholder; under an overlay only its label, clear of the overlay's marks.
        faceFill(painter, area, QColor(0xE0, 0xE0, 0xE0));
        if (overlay == MediaOverlay::none) drawCamera(painter, c - QPointF(0, 12), 40, QColor(0x75, 0x75, 0x75));
        if (overlay == MediaOverlay::none || overlay == MediaOverlay::play)
            drawText(painter, QRectF(area.left(), c.y() + (overlay == MediaOverlay::play ? 34 : 14), area.width(), 18),
                     Qt::AlignCenter, QStringLiteral("Video"), 13, QFont::Normal, QColor(0x75, 0x75, 0x75));
    }
    switch (overlay) {
    case MediaOverlay::retrySend:
        faceFill(painter, area, QColor(0, 0, 0, 153));
        painter.setBrush(Qt::white);
        painter.drawEllipse(retry);
        drawText(painter, retry, Qt::AlignCenter, QStringLiteral("SEND"), 13, QFont::Bold, Qt::black);
        break;
    case MediaOverlay::upload:
        faceFill(painter, area, QColor(0, 0, 0, 153));
        drawRing(painter, c - QPointF(0, 8), 40, 3, percent / 100.0, QColor(255, 255, 255, 51));
        if (cancel.isValid()) drawCross(painter, c - QPointF(0, 8), 20, Qt::white);
        drawText(painter, QRectF(area.left(), c.y() + 20, area.width(), 18), Qt::AlignCenter, statusText, 12,
                 QFont::Normal, Qt::white);
        break;
    case MediaOverlay::play:
        faceFill(painter, area, QColor(0, 0, 0, 77));
        painter.setBrush(QColor(0, 0, 0, 140));
        painter.drawEllipse(c, 28, 28);
        drawPlay(painter, c + QPointF(2, 0), 28, Qt::white);
        break;
    case MediaOverlay::download:
        faceFill(painter, area, QColor(0, 0, 0, 153));
        faceDownload(painter, area, cancel, percent);
        break;
    case MediaOverlay::downloadFailed:
        faceFill(painter, area, QColor(0, 0, 0, 153));
        drawError(painter, c - QPointF(0, 24), 40, Qt::white);
        drawText(painter, QRectF(area.left(), c.y() + 2, area.width(), 20), Qt::AlignCenter,
                 QStringLiteral("Download failed"), 14, QFont::Normal, Qt::white);
        faceFill(painter, retry, Qt::white, 8);
        drawDownload(painter, QPointF(retry.left() + 18, retry.center().y()), 18, Qt::black);
        drawText(painter, retry.adjusted(30, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Download"), 14,
                 QFont::DemiBold, Qt::black);
        break;
    default: break;
    }
    if (!duration.isEmpty()) {
        painter.setFont(bubble_metrics::font(11, QFont::DemiBold));
        const double w = painter.fontMetrics().horizontalAdvance(duration) + 12;
        const QRectF badge(area.right() - 8 - w, area.bottom() - 8 - 20, w, 20);
        faceFill(painter, badge, QColor(0, 0, 0, 179), 4);
        drawText(painter, badge, Qt::AlignCenter, duration, 11, QFont::DemiBold, Qt::white);
    }
}

void MediaBubbleFace::paintDocument(QPainter& painter, const QColor& text) const
{
    faceFill(painter, area, faceAlpha(text, 0.1), 12);
    faceFill(painter, tile, fileKind.color.isValid() ? fileKind.color : faceAlpha(text, 0.7), 8);
    drawDocumentIcon(painter, tile.adjusted(8, 8, -8, -8), fileKind.icon, Qt::white);
    const QPointF c = tile.center();
    if (documentState == DocumentState::uploadFailed) {
        faceFill(painter, tile, QColor(0, 0, 0, 153), 8);
        painter.setBrush(Qt::white);
        painter.drawEllipse(c, 20, 20);
        drawText(painter, QRectF(c.x() - 20, c.y() - 10, 40, 20), Qt::AlignCenter, QStringLiteral("SEND"), 10, QFont::Bold,
                 Qt::black);
    } else if (documentRing) {
        faceFill(painter, tile, QColor(0, 0, 0, 153), 8);
        const bool down = documentState == DocumentState::downloading;
        drawRing(painter, c, down ? 24 : 40, down ? 3 : 3, percent / 100.0, down ? QColor(255, 255, 255, 51) : QColor());
        if (cancel.isValid()) drawCross(painter, c, down ? 16 : 20, Qt::white);
    } else if (documentState == DocumentState::downloadFailed) {
        faceFill(painter, tile, QColor(0, 0, 0, 153), 8);
        drawError(painter, c, 24, Qt::white);
    }
    const double x = tile.right() + 10;
    const double right = action.isValid() ? action.left() - 4 : area.right() - 10;
    const QRectF nameRect(x, area.top() + 10, right - x, 36);
    painter.setFont(bubble_metrics::font(14, QFont::DemiBold));
    const QFontMetricsF fm(painter.font());
    // Two lines at most: the name cut in its middle so its ending shows.
    const QString shown = fm.horizontalAdvance(fileName) > nameRect.width() * 2 - 8
                              ? fm.elidedText(fileName, Qt::ElideMiddle, nameRect.width() * 2 - 8)
                              : fileName;
    painter.setPen(text);
    QTextOption wrap(Qt::AlignLeft | Qt::AlignAbsolute);
    wrap.setWrapMode(QTextOption::WrapAnywhere);
    wrap.setTextDirection(Qt::LeftToRight);
    const double nameHeight = fm.horizontalAdvance(shown) > nameRect.width() ? 36 : 18;
    painter.drawText(QRectF(nameRect.topLeft(), QSizeF(nameRect.width(), nameHeight)), shown, wrap);
    double y = nameRect.top() + nameHeight + 2;
    drawText(painter, QRectF(x, y, right - x, 16), Qt::AlignLeft | Qt::AlignVCenter, fileKind.label, 12, QFont::Normal,
             faceAlpha(text, 0.7));
    if (!statusText.isEmpty()) drawText(painter, QRectF(x, y + 16, right - x, 16), Qt::AlignLeft | Qt::AlignVCenter,
                                        statusText, 12, QFont::Normal, faceAlpha(text, 0.7), true);
    if (action.isValid()) {
        if (own) drawOpenInNew(painter, action.center(), 24, faceAlpha(text, 0.8));
        else drawDownload(painter, action.center(), 24, faceAlpha(text, 0.8));
    }
}

void MediaBubbleFace::paintViewOnce(QPainter& painter, const QColor& text) const
{
    painter.setOpacity(consumed ? 0.5 : 1.0);
    const QPointF badge(area.left() + 14, area.center().y());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(faceAlpha(text, 0.8), 1.5));
    painter.drawEllipse(badge, 9, 9);
    drawText(painter, QRectF(badge.x() - 9, badge.y() - 9, 18, 18), Qt::AlignCenter, QStringLiteral("x1"), 9,
             QFont::DemiBold, text);
    drawText(painter, QRectF(badge.x() + 16, area.top(), area.width() - 40, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("View once"), 12, QFont::Normal, text, true);
}

void MediaBubbleFace::paintBurst(QPainter& painter, MediaBubbleThumbnails* thumbnails) const
{
    for (const Cell& cell : cells) {
        QString source = cell.source;
        if (!cell.video.isEmpty() || !cell.storedThumbnail.isEmpty()) {
            const QString still = thumbnails ? thumbnails->videoStill(cell.messageId, cell.storedThumbnail,
                                                                      MediaBubbleRules::isLocal(cell.video) ? cell.video : QString())
                                             : QString();
            if (!still.isEmpty()) source = still;
        }
        const QImage image = pictureFor(painter, thumbnails, cell.messageId, source, cell.rect);
        if (!image.isNull()) {
            drawCover(painter, cell.rect, image, 8);
        } else if (source.isEmpty() || (thumbnails && thumbnails->failed(source))) {
            faceFill(painter, cell.rect, QColor(0xE0, 0xE0, 0xE0), 8);
            drawBrokenImage(painter, cell.rect.center(), 28, QColor(0x9E, 0x9E, 0x9E));
        } else {
            faceFill(painter, cell.rect, QColor(0xE0, 0xE0, 0xE0), 8);
            drawSpinner(painter, cell.rect.center(), 24, QColor(0x9E, 0x9E, 0x9E));
        }
    }
}

}  // namespace orvo
