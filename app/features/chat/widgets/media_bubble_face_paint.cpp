// How a media bubble's face paints each kind, with the drawing steps of
// media_bubble_paint.h.
#include "app/features/chat/widgets/media_bubble_face.h"

#include "app/features/chat/models/chat_texts.h"
#include "app/features/chat/widgets/media_bubble_paint.h"
#include "app/features/chat/widgets/media_bubble_thumbnails.h"
#include "app/features/chat/widgets/message_bubble_metrics.h"
#include "app/widgets/material_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace orvo {

using namespace media_paint;

namespace {

// Takes the colour by value, so the caller's own keeps its alpha; the alpha runs from 0 to 1.
QColor faceAlpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

void faceFill(QPainter& painter, const QRectF& r, const QColor& color, double radius = 12)
{
    // The painter is left without a pen. The discs drawn straight after a fill rely on that to
    // have no outline, and text drawn directly with the painter has to set a pen again.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(r, radius, radius);
}

// The download's ring with its cancel cross, the percentage and "Downloading...".
void faceDownload(QPainter& painter, const QRectF& area, const QRectF& cancel, int percent)
{
    const QPointF c = area.center();
    // The ring follows the cancel box, centred 12 pixels above the area's centre. At 60 across it
    // ends 18 below that centre, just clear of the percentage, which starts at 22. Dividing by
    // 100.0 keeps the fraction: 45 gives 0.45, where integer division would give 0.
    drawRing(painter, cancel.center(), 60, 4, percent / 100.0, QColor(255, 255, 255, 51));
    drawCross(painter, cancel.center(), 28, Qt::white);
    drawText(painter, QRectF(area.left(), c.y() + 22, area.width(), 20), Qt::AlignCenter, QStringLiteral("%1%").arg(percent),
             14, QFont::Bold, Qt::white);
    drawText(painter, QRectF(area.left(), c.y() + 40, area.width(), 18), Qt::AlignCenter, chat_text::pick("Downloading...", "جارٍ التنزيل..."),
             12, QFont::Normal, Qt::white);
}

}  // namespace

void MediaBubbleFace::paintPicture(QPainter& painter, MediaBubbleThumbnails* thumbnails, const QColor& text) const
{
    const QPointF c = area.center();
    const QImage image = pictureFor(painter, thumbnails, messageId, path, area);
    // Only a local file can count as broken here; a remote path without an image keeps the waiting
    // look.
    const bool broken = thumbnails && MediaBubbleRules::isLocal(path) && thumbnails->failed(path);
    // The upload case passes false because its ring and cross take the place where the spinner
    // would turn.
    const auto pictureOrBox = [&](bool spinner) {
        if (!image.isNull()) drawCover(painter, area, image, 12);
        else faceFill(painter, area, faceAlpha(text, 0.1));
        if (image.isNull() && spinner) drawSpinner(painter, c, 32, faceAlpha(text, 0.6));
    };
    switch (overlay) {
    case MediaOverlay::picture:
        // Three outcomes in order: the decoded image, the broken mark for a local file that
        // failed, and otherwise a spinner until a later paint finds the image.
        if (!image.isNull()) {
            drawCover(painter, area, image, 12);
        } else if (broken) {
            faceFill(painter, area, QColor(0xE0, 0xE0, 0xE0));
            drawBrokenImage(painter, c - QPointF(0, 14), 48, QColor(0x9E, 0x9E, 0x9E));
            drawText(painter, QRectF(area.left(), c.y() + 16, area.width(), 20), Qt::AlignCenter,
                     chat_text::pick("Image not found", "الصورة غير موجودة"), 13, QFont::Normal, QColor(0x75, 0x75, 0x75));
        } else {
            faceFill(painter, area, QColor(0xE0, 0xE0, 0xE0));
            drawSpinner(painter, c, 32, QColor(0x9E, 0x9E, 0x9E));
        }
        break;
    case MediaOverlay::upload:
        pictureOrBox(false);
        // Black at 60 % (153 of 255) over the picture, so the white marks read on bright images.
        // It has to come after the picture and before the marks.
        faceFill(painter, area, QColor(0, 0, 0, 153));
        drawRing(painter, c - QPointF(0, 12), 50, 3, percent / 100.0, QColor(255, 255, 255, 51));
        // An upload that can't be cancelled has no cancel box; its ring is drawn without the
        // cross, so nothing looks tappable that isn't.
        if (cancel.isValid()) drawCross(painter, c - QPointF(0, 12), 24, Qt::white);
        drawText(painter, QRectF(area.left(), c.y() + 25, area.width(), 20), Qt::AlignCenter,
                 QStringLiteral("%1%").arg(percent), 14, QFont::DemiBold, Qt::white);
        break;
    case MediaOverlay::retrySend:
        if (!image.isNull()) drawCover(painter, area, image, 12);
        else faceFill(painter, area, faceAlpha(text, 0.1));
        faceFill(painter, area, QColor(0, 0, 0, 153));
        drawError(painter, c - QPointF(0, 22), 40, Qt::white);
        drawText(painter, QRectF(area.left(), c.y() + 4, area.width(), 20), Qt::AlignCenter, chat_text::pick("Failed to send", "فشل الإرسال"),
                 14, QFont::Normal, Qt::white);
        // Fills the very rectangle hitTest checks, so the button seen is the button that reacts.
        faceFill(painter, retry, Qt::white, 8);
        drawText(painter, retry, Qt::AlignCenter, chat_text::pick("SEND", "إرسال"), 14, QFont::Bold, Qt::black);
        break;
    case MediaOverlay::download:
        faceFill(painter, area, faceAlpha(text, 0.1));
        // A second, darker layer over the pale box: the download's marks are white and would be
        // lost on the first fill alone. The picture isn't drawn in this state.
        faceFill(painter, area, QColor(0, 0, 0, 90));
        faceDownload(painter, area, cancel, percent);
        break;
    case MediaOverlay::downloadFailed:
        faceFill(painter, area, faceAlpha(text, 0.1));
        drawError(painter, c - QPointF(0, 24), 44, faceAlpha(text, 0.8));
        drawText(painter, QRectF(area.left(), c.y() + 2, area.width(), 20), Qt::AlignCenter,
                 chat_text::pick("Download failed", "فشل التنزيل"), 14, QFont::Normal, text);
        drawDownload(painter, QPointF(retry.left() + 18, retry.center().y()), 18, text);
        // The icon is centred 18 pixels in and is 18 wide, so it ends near 27; the label starts at
        // 30.
        drawText(painter, retry.adjusted(30, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, chat_text::pick("Download", "تنزيل"), 14,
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
        // A remote path is passed on as empty, so the cache is offered only a local video file
        // beside the stored thumbnail.
        const QString local = MediaBubbleRules::isLocal(path) ? path : QString();
        const QString source = thumbnails->videoStill(messageId, storedThumbnail, local);
        // An empty source means there is no still to draw yet; the image stays null and the
        // placeholder below is used. The same happens without a cache.
        if (!source.isEmpty()) still = pictureFor(painter, thumbnails, messageId, source, area);
    }
    if (!still.isNull()) {
        drawCover(painter, area, still, 12);
    } else {
        // The placeholder; under an overlay only its label, clear of the overlay's marks.
        faceFill(painter, area, QColor(0xE0, 0xE0, 0xE0));
        if (overlay == MediaOverlay::none) drawCamera(painter, c - QPointF(0, 12), 40, QColor(0x75, 0x75, 0x75));
        // Under the play mark the label moves down to 34 pixels below the centre, because the play
        // disc has a radius of 28 and would cover it at 14. The other overlays write their own
        // text there, so the label is left out.
        if (overlay == MediaOverlay::none || overlay == MediaOverlay::play)
            drawText(painter, QRectF(area.left(), c.y() + (overlay == MediaOverlay::play ? 34 : 14), area.width(), 18),
                     Qt::AlignCenter, chat_text::pick("Video", "فيديو"), 13, QFont::Normal, QColor(0x75, 0x75, 0x75));
    }
    switch (overlay) {
    case MediaOverlay::retrySend:
        faceFill(painter, area, QColor(0, 0, 0, 153));
        painter.setBrush(Qt::white);
        // Drawn from the retry box itself, which is square for a video and so gives a circle. Its
        // corners react to a tap although they lie outside the circle.
        painter.drawEllipse(retry);
        drawText(painter, retry, Qt::AlignCenter, chat_text::pick("SEND", "إرسال"), 13, QFont::Bold, Qt::black);
        break;
    case MediaOverlay::upload:
        faceFill(painter, area, QColor(0, 0, 0, 153));
        // Forty across and centred 8 pixels up, so it ends 12 below the centre and leaves room for
        // the status line at 20. The cancel box around it is 50, a little larger than the ring.
        drawRing(painter, c - QPointF(0, 8), 40, 3, percent / 100.0, QColor(255, 255, 255, 51));
        if (cancel.isValid()) drawCross(painter, c - QPointF(0, 8), 20, Qt::white);
        drawText(painter, QRectF(area.left(), c.y() + 20, area.width(), 18), Qt::AlignCenter, statusText, 12,
                 QFont::Normal, Qt::white);
        break;
    case MediaOverlay::play:
        faceFill(painter, area, QColor(0, 0, 0, 77));
        painter.setBrush(QColor(0, 0, 0, 140));
        // The fill just before has already removed the pen, so the disc gets no outline.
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
                 chat_text::pick("Download failed", "فشل التنزيل"), 14, QFont::Normal, Qt::white);
        faceFill(painter, retry, Qt::white, 8);
        drawDownload(painter, QPointF(retry.left() + 18, retry.center().y()), 18, Qt::black);
        drawText(painter, retry.adjusted(30, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, chat_text::pick("Download", "تنزيل"), 14,
                 QFont::DemiBold, Qt::black);
        break;
    default: break;
    }
    if (!duration.isEmpty()) {
        // The font is set before measuring, with the same size and weight as the text drawn below.
        // A time 30 pixels wide gives a badge of 42, with 6 pixels at each end, starting 50 from
        // the area's right edge. Drawn after the overlay, so the dimming doesn't cover it.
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
    // A kind without a colour of its own gets the text's colour at 70 %. Its alpha doesn't enter
    // the lightness test below: white text counts as 1.0 and gets dark ink, black counts as 0 and
    // gets white.
    const QColor tileFill = fileKind.color.isValid() ? fileKind.color : faceAlpha(text, 0.7);
    faceFill(painter, tile, tileFill, 8);
    // The plain tile takes the text's colour: light on a dark theme's bubble, where white would not read.
    const QColor ink = tileFill.lightnessF() > 0.6 ? QColor(0x21, 0x21, 0x21) : QColor(Qt::white);
    // The icon font is asked for only when the kind has a glyph; without a glyph or the font, the
    // hand-drawn icon fills the tile less 8 pixels a side, 32 by 32.
    if (fileKind.glyph && MaterialIcons::ensureLoaded()) {
        // The pixmap is made for the device's pixel ratio, so the 24-pixel icon stays sharp on
        // dense screens.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QPixmap icon = MaterialIcons::pixmap(fileKind.glyph, ink, 24, ratio);
        // Rounded to whole units so the pixmap isn't smeared between pixels: a tile centred at
        // 30.5 puts the icon's edge at 19, not 18.5.
        painter.drawPixmap(QPointF(std::round(tile.center().x() - 12), std::round(tile.center().y() - 12)), icon);
    } else {
        drawDocumentIcon(painter, tile.adjusted(8, 8, -8, -8), fileKind.icon, ink);
    }
    const QPointF c = tile.center();
    // At most one of these states covers the file icon. The white disc has a radius of 20,
    // matching the 40-pixel retry box laid out around the same centre.
    if (documentState == DocumentState::uploadFailed) {
        faceFill(painter, tile, QColor(0, 0, 0, 153), 8);
        painter.setBrush(Qt::white);
        painter.drawEllipse(c, 20, 20);
        drawText(painter, QRectF(c.x() - 20, c.y() - 10, 40, 20), Qt::AlignCenter, chat_text::pick("SEND", "إرسال"), 10, QFont::Bold,
                 Qt::black);
    } else if (documentRing) {
        faceFill(painter, tile, QColor(0, 0, 0, 153), 8);
        // A download's ring is smaller, 24 against an upload's 40, but both have a 40-pixel cancel
        // box, so the tap target doesn't shrink with the ring.
        const bool down = documentState == DocumentState::downloading;
        drawRing(painter, c, down ? 24 : 40, down ? 3 : 3, percent / 100.0, down ? QColor(255, 255, 255, 51) : QColor());
        if (cancel.isValid()) drawCross(painter, c, down ? 16 : 20, Qt::white);
    } else if (documentState == DocumentState::downloadFailed) {
        faceFill(painter, tile, QColor(0, 0, 0, 153), 8);
        drawError(painter, c, 24, Qt::white);
    }
    // The text column between the tile and the action, from the tile's side.
    const double x = mirrored ? (action.isValid() ? action.right() + 4 : area.left() + 10) : tile.right() + 10;
    // On a card from 0 to 240 with an action, the column runs from 68 to 196, or from 44 to 172
    // when mirrored: 128 wide both ways. Without an action it reaches to 10 pixels from the card's
    // edge.
    const double right = mirrored ? tile.left() - 10 : action.isValid() ? action.left() - 4 : area.right() - 10;
    const Qt::Alignment from = mirrored ? Qt::AlignRight : Qt::AlignLeft;
    const QRectF nameRect(x, area.top() + 10, right - x, 36);
    // Set before the metrics are taken, since they measure this font. For a column 128 wide the
    // name is cut once it passes 248: two lines less 8 pixels, kept spare because wrapping rarely
    // fills the first line exactly.
    painter.setFont(bubble_metrics::font(14, QFont::DemiBold));
    const QFontMetricsF fm(painter.font());
    // Two lines at most: the name cut in its middle so its ending shows.
    const QString shown = fm.horizontalAdvance(fileName) > nameRect.width() * 2 - 8
                              ? fm.elidedText(fileName, Qt::ElideMiddle, nameRect.width() * 2 - 8)
                              : fileName;
    // The fills above left the painter without a pen, and with none the name would not be drawn at
    // all.
    painter.setPen(text);
    // Without AlignAbsolute, Qt swaps left and right for right-to-left text, and the name would
    // leave the tile's side.
    QTextOption wrap(from | Qt::AlignAbsolute);
    wrap.setWrapMode(nameWrap(shown, painter.font(), nameRect.width()));
    wrap.setTextDirection(Qt::LeftToRight);
    // As tall as its lines come out: an Arabic name's fallback face stands
    // taller than the 18 pixels of a Latin line, and was cut.
    QTextLayout lines(shown, painter.font());
    lines.setTextOption(wrap);
    // This layout only measures; the painting below goes through drawText with the same font,
    // width and wrap options. Change one and the other must follow, or the reserved height no
    // longer fits the lines drawn.
    lines.beginLayout();
    double laidHeight = 0;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = lines.createLine();
        // A name that fits on one line runs out here, so only real lines add to the height.
        if (!line.isValid()) break;
        line.setLineWidth(nameRect.width());
        laidHeight += line.height();
    }
    lines.endLayout();
    const double latinHeight = fm.horizontalAdvance(shown) > nameRect.width() ? 36 : 18;
    // The measured height can raise the 18 or 36 pixels assumed for Latin text but never lower it.
    // One line measuring 21.4 gives 22, which also moves the kind and status lines down by 4.
    const double nameHeight = std::clamp(std::max(latinHeight, std::ceil(laidHeight)), 18.0, 36.0);
    painter.drawText(QRectF(nameRect.topLeft(), QSizeF(nameRect.width(), nameHeight)), shown, wrap);
    // The lines below follow the name's real height: with an 18-pixel name the kind starts 30
    // pixels below the card's top and the status at 46; with a 36-pixel name they start at 48 and
    // 64.
    double y = nameRect.top() + nameHeight + 2;
    // Told from the name by weight and size: softened, they read at 3.1:1 on
    // the card over my own bubble's blue.
    const QColor soft = text;
    drawText(painter, QRectF(x, y, right - x, 16), from | Qt::AlignVCenter, fileKind.label, 12, QFont::Normal, soft);
    if (!statusText.isEmpty()) drawText(painter, QRectF(x, y + 16, right - x, 16), from | Qt::AlignVCenter,
                                        statusText, 12, QFont::Normal, soft, true);
    if (action.isValid()) {
        // The icon agrees with hitTest: my own document opens, while someone else's is saved or
        // its download retried.
        if (own) drawOpenInNew(painter, action.center(), 24, text);
        else drawDownload(painter, action.center(), 24, text);
    }
}

void MediaBubbleFace::paintViewOnce(QPainter& painter, const QColor& text) const
{
    // Applies to the badge and words alike, so an opened message fades as a whole; paint's restore
    // sets it back.
    painter.setOpacity(consumed ? 0.5 : 1.0);
    const QPointF badge(mirrored ? area.right() - 14 : area.left() + 14, area.center().y());
    // Clears whatever brush the painter came with, so the badge is a ring and not a filled disc.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(faceAlpha(text, 0.8), 1.5));
    painter.drawEllipse(badge, 9, 9);
    drawText(painter, QRectF(badge.x() - 9, badge.y() - 9, 18, 18), Qt::AlignCenter, QStringLiteral("x1"), 9,
             QFont::DemiBold, text);
    // The words start 16 pixels from the badge's centre, 7 beyond its ring. In an area 120 wide
    // they get 30 to 110, or 24 to 90 when mirrored.
    const QRectF words = mirrored ? QRectF(area.left() + 24, area.top(), badge.x() - 16 - area.left() - 24, area.height())
                                  : QRectF(badge.x() + 16, area.top(), area.width() - 40, area.height());
    drawText(painter, words, (mirrored ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
             chat_text::pick("View once", "العرض مرة واحدة"), 12, QFont::Normal, text, true);
}

void MediaBubbleFace::paintBurst(QPainter& painter, MediaBubbleThumbnails* thumbnails) const
{
    for (const Cell& cell : cells) {
        QString source = cell.source;
        // Only video cells fill these two fields, so plain pictures skip the lookup for a still.
        if (!cell.video.isEmpty() || !cell.storedThumbnail.isEmpty()) {
            const QString still = thumbnails ? thumbnails->videoStill(cell.messageId, cell.storedThumbnail,
                                                                      MediaBubbleRules::isLocal(cell.video) ? cell.video : QString())
                                             : QString();
            // With no still named yet the source remains the cell's own path, so the cell isn't
            // taken for one that has nothing to show.
            if (!still.isEmpty()) source = still;
        }
        const QImage image = pictureFor(painter, thumbnails, cell.messageId, source, cell.rect);
        if (!image.isNull()) {
            drawCover(painter, cell.rect, image, 8);
        } else if (source.isEmpty() || (thumbnails && thumbnails->failed(source))) {
            // The broken mark is for cells whose path resolved to nothing or whose source the
            // cache has given up on. Anything else is still waited for and gets the spinner, in
            // the same box, so the grid doesn't shift when the image arrives.
            faceFill(painter, cell.rect, QColor(0xE0, 0xE0, 0xE0), 8);
            drawBrokenImage(painter, cell.rect.center(), 28, QColor(0x9E, 0x9E, 0x9E));
        } else {
            faceFill(painter, cell.rect, QColor(0xE0, 0xE0, 0xE0), 8);
            drawSpinner(painter, cell.rect.center(), 24, QColor(0x9E, 0x9E, 0x9E));
        }
    }
}

}  // namespace orvo
