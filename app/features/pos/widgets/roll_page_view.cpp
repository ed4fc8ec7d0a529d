/*
 * Paints one page of the receipt from horizontal strips. setPage supplies the page's size, pixel
 * ratio and drawing function; until then the size is empty and paintPage draws nothing. paintEvent
 * and picture both go through paintPage, which turns logical coordinates into page pixels by
 * ratio_ and asks strip for each strip it touches.
 */
#include "app/features/pos/widgets/roll_page_view.h"

#include "app/core/app_logger.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>

namespace orvo {

RollPageView::RollPageView(StripCache* strips, std::function<void(const QString& error)> failed, QWidget* parent)
    : QWidget(parent), strips_(strips), failed_(std::move(failed))
{
    setObjectName(QStringLiteral("receiptPreviewPage"));
    // Around the page the grey desk of the area shows through.
    setAutoFillBackground(false);
}

// The cache keys hold neither zoom nor ratio, so the preview clears the cache before it calls
// this; otherwise strips of the old scale would be painted.
void RollPageView::setPage(int index, QSize pixels, double ratio, DrawPart draw)
{
    index_ = index;
    pixels_ = pixels;
    ratio_ = ratio;
    draw_ = std::move(draw);
    // A newly set page may report a failure again.
    failedOnce_ = false;
    setFixedSize(sizeHint());
    update();
}

QSize RollPageView::logicalSize() const
{
    return QSize(int(std::ceil(pixels_.width() / ratio_)), int(std::ceil(pixels_.height() / ratio_)));
}

QSize RollPageView::sizeHint() const
{
    return logicalSize() + QSize(2 * kMargin, 2 * kMargin);
}

const QImage* RollPageView::strip(int index)
{
    // Page 1, strip 2 gives 4294967298, so pages sharing the cache cannot collide.
    const quint64 key = (quint64(index_) << 32) | quint64(index);
    if (const QImage* kept = strips_->object(key)) return kept;
    const int top = index * kStripHeight;
    // The last strip is shorter: a page 1200 pixels high has strips of 512, 512 and 176.
    const QRect part(0, top, pixels_.width(), std::min(kStripHeight, pixels_.height() - top));
    QImage drawn;
    try {
        drawn = draw_ ? draw_(part) : QImage();
    } catch (const std::exception& error) {
        // Said once for the page, not at every repaint of it.
        if (!failedOnce_) {
            failedOnce_ = true;
            AppLogger::e(QStringLiteral("Error showing the receipt preview"), error);
            // Told after this paint: the preview lays itself out again for it.
            QMetaObject::invokeMethod(
                this, [this, text = QString::fromUtf8(error.what())] { if (failed_) failed_(text); },
                Qt::QueuedConnection);
        }
        return nullptr;
    }
    if (drawn.isNull()) return nullptr;
    drawn.setDevicePixelRatio(ratio_);
    // At least 1, so that a tiny strip still counts towards the cache's limit.
    const qsizetype cost = std::max<qsizetype>(1, drawn.sizeInBytes() / 1024);
    // The caller draws it at once: a strip larger than the whole cache is
    // shown without being kept, and the next insert only pushes out older ones.
    if (cost > strips_->maxCost()) {
        passing_ = std::move(drawn);
        return &passing_;
    }
    strips_->insert(key, new QImage(std::move(drawn)), cost);
    return strips_->object(key);
}

void RollPageView::paintPage(QPainter& painter, const QRect& shown)
{
    if (pixels_.isEmpty()) return;
    // At ratio 1.5, logical rows 400 to 799 are pixels 600 to 1199, which lie in strips 1 and 2.
    // QRect::bottom() is the last row itself, hence the + 1.
    const int firstPixel = std::max(0, int(std::floor(shown.top() * ratio_)));
    const int lastPixel = std::min(pixels_.height() - 1, int(std::ceil((shown.bottom() + 1) * ratio_)) - 1);
    for (int i = firstPixel / kStripHeight; i <= lastPixel / kStripHeight; ++i) {
        const QPointF at(0, i * kStripHeight / ratio_);
        if (const QImage* part = strip(i)) painter.drawImage(at, *part);
        else painter.fillRect(QRectF(at, QSizeF(pixels_.width() / ratio_, kStripHeight / ratio_)), Qt::white);
    }
}

void RollPageView::paintEvent(QPaintEvent* event)
{
    const QRect page(QPoint(kMargin, kMargin), logicalSize());
    const QRect shown = event->rect() & page;
    if (shown.isEmpty()) return;
    QPainter painter(this);
    painter.setClipRect(shown);
    painter.translate(kMargin, kMargin);
    paintPage(painter, shown.translated(-kMargin, -kMargin));
}

// Draws every strip, in view or not, and so may push others out of the shared cache.
QImage RollPageView::picture()
{
    QImage image(pixels_, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio_);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, QRect(QPoint(0, 0), logicalSize()));
    painter.end();
    return image;
}

}  // namespace orvo
