/*
 * Paints the focused item of a media preview and the row of thumbnails below it, and turns wheel,
 * key and mouse input into callbacks that carry an index. Neither view owns or changes the item
 * list: setItems keeps a pointer to it, so the list must outlive the view and setItems must be
 * called again after a change. Pictures are asked for during painting, by path, pixel box and fit;
 * a null answer means not ready or failed, and state tells which. Neither view listens for
 * finished decodes, so that repaint has to be requested from outside.
 */
#include "app/features/chat/pages/media_preview_views.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/pages/media_preview_pictures.h"
#include "app/widgets/material_icons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

QColor white(double alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

const QColor kGrey900(0x21, 0x21, 0x21);
const QColor kGrey800(0x42, 0x42, 0x42);

// Size and centre are in logical pixels; the painter's device ratio goes to the glyph lookup so
// that the icon is made for the real resolution.
void drawIcon(QPainter& painter, char16_t icon, const QColor& color, int size, const QPointF& centre)
{
    const QPixmap glyph = MaterialIcons::pixmap(icon, color, size, painter.device()->devicePixelRatioF());
    painter.drawPixmap(QPointF(centre.x() - size / 2.0, centre.y() - size / 2.0), glyph);
}

// Sizes decoded for a view: whole 64-pixel steps, so a resize does not
// start a decode per pixel.
QSize decodeBox(const QSize& logical, qreal ratio)
{
    // Rounds up to the next multiple of 64, and never below 64: 800 logical pixels at ratio 1.25
    // are 1000 real ones, which become 1024. Every width from 961 to 1024 real pixels therefore
    // asks for the same picture.
    const auto step = [](double v) { return std::max(64, int(std::ceil(v / 64.0)) * 64); };
    return {step(logical.width() * ratio), step(logical.height() * ratio)};
}

// The strip's fixed pieces, each a whole tile, drawn once and then only
// copied: an antialiased path is cheap to copy but not to fill, which Qt
// splits across threads and waits for.
enum class TileArt { loading, failed, video, add, frame, focusedFrame };

QPixmap drawTileArt(TileArt art, qreal ratio)
{
    constexpr int tile = MediaPreviewStrip::tile;
    // The pixmap is sized in real pixels, then told its ratio, so all drawing below stays in
    // logical units: at ratio 1.5 a tile is 96 real pixels but is still drawn as 64.
    QPixmap pixmap(QSize(tile, tile) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels. The area outside the round corners, and the inside of
    // the two frames, must stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel of inset leaves room for the focused frame: its 2-pixel pen is centred on this
    // edge and covers 0 to 2, so nothing is cut off.
    const QRectF r = QRectF(0, 0, tile, tile).adjusted(1, 1, -1, -1);
    QPainterPath clip;
    clip.addRoundedRect(r, MediaPreviewStrip::corner, MediaPreviewStrip::corner);
    switch (art) {
    case TileArt::loading: painter.fillPath(clip, kGrey900); break;
    case TileArt::failed:
        painter.fillPath(clip, kGrey900);
        drawIcon(painter, chat_glyphs::brokenImage, white(0.54), 24, r.center());
        break;
    case TileArt::video:
        painter.fillPath(clip, kGrey800);
        drawIcon(painter, chat_glyphs::playCircle, white(0.70), 24, r.center());
        break;
    case TileArt::add:
        painter.fillPath(clip, white(0.12));
        painter.setPen(QPen(white(0.38), 1));
        painter.drawPath(clip);
        drawIcon(painter, chat_glyphs::add, white(0.70), 32, r.center());
        break;
    // Stroked only, never filled, because the frame is laid over a finished tile and the picture
    // has to show through.
    case TileArt::frame:
    case TileArt::focusedFrame:
        painter.setPen(art == TileArt::focusedFrame ? QPen(Qt::white, 2) : QPen(white(0.38), 1));
        painter.drawPath(clip);
        break;
    }
    return pixmap;
}

// The ratio is part of the key, so a window on a screen with another scale gets its own sharp set.
// The cache may drop an entry at any time; it is then simply drawn again.
QPixmap tileArt(TileArt art, qreal ratio)
{
    const QString key = QStringLiteral("mediaPreviewTile:%1:%2").arg(int(art)).arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    pixmap = drawTileArt(art, ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

}  // namespace

MediaPreviewPages::MediaPreviewPages(MediaPreviewPictures& pictures, QWidget* parent)
    : QWidget(parent), pictures_(pictures)
{
    setObjectName(QStringLiteral("mediaPreviewPages"));
    setFocusPolicy(Qt::StrongFocus);
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("mediaPreviewRemove"));
    close_->setAutoRaise(true);
    close_->setToolTip(chat_text::pick("Remove", "إزالة"));
    close_->setIcon(MaterialIcons::icon(chat_glyphs::close, Qt::white, 24));
    close_->setIconSize(QSize(24, 24));
    close_->setFixedSize(32, 32);
    close_->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,110); border-radius: 16px; }"));
    // Reads the focused index at the moment of the click, so the connection stays right after each
    // setItems.
    connect(close_, &QToolButton::clicked, this, [this] {
        if (onRemove) onRemove(focused_);
    });
}

// A refresh with the same index keeps zoom and pan; moving to another index starts again fitted
// and centred.
void MediaPreviewPages::setItems(const std::vector<MediaPreviewItem>* items, int focused)
{
    if (focused != focused_) {
        zoom_ = 1.0;
        pan_ = {};
    }
    items_ = items;
    focused_ = focused;
    close_->setVisible(items_ && items_->size() >= 2);
    placeClose();
    update();
}

void MediaPreviewPages::placeClose()
{
    // Its top corner on the trailing side: the left one right to left.
    close_->move(layoutDirection() == Qt::RightToLeft ? 8 : width() - close_->width() - 8, 8);
}

// The close button is in no layout, so it must be moved by hand whenever the width changes.
void MediaPreviewPages::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeClose();
}

void MediaPreviewPages::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), Qt::black);
    if (!items_ || items_->empty()) {
        painter.setPen(white(0.54));
        painter.drawText(rect(), Qt::AlignCenter, chat_text::pick("No media selected", "لم يتم اختيار وسائط"));
        return;
    }
    const MediaPreviewItem& item = (*items_)[std::size_t(std::clamp(focused_, 0, int(items_->size()) - 1))];
    if (!item.isVideo) return paintPicture(painter, item);
    const QRectF area = QRectF(rect()).adjusted(24, 24, -24, -24);
    // Largest 16:9 box inside the margins: an 800 by 400 area allows 400 * 16 / 9 = 711 wide, so
    // the box is 711 by 400. The 9/32 below is half of its height.
    const double side = std::min(area.width(), area.height() * 16 / 9);
    const QRectF box(area.center().x() - side / 2, area.center().y() - side * 9 / 32, side, side * 9 / 16);
    painter.fillRect(box, kGrey800);
    drawIcon(painter, chat_glyphs::videocam, white(0.54), 32, box.center());
}

void MediaPreviewPages::paintPicture(QPainter& painter, const MediaPreviewItem& item)
{
    const qreal ratio = devicePixelRatioF();
    const QSize box = decodeBox(size(), ratio);
    const QImage* image = pictures_.picture(item.path, box, MediaPreviewDecoder::Fit::contain);
    if (!image) {
        // Ask with exactly the arguments used for the picture, as the answer belongs to that
        // request. While it is still loading the page just stays black.
        if (pictures_.state(item.path, box, MediaPreviewDecoder::Fit::contain) != MediaPreviewPictures::State::failed)
            return;
        // The error box: 200 high, rounded, a broken picture and "Not found".
        const QRectF error(24, (height() - 200) / 2.0, width() - 48, 200);
        QPainterPath path;
        path.addRoundedRect(error, 12, 12);
        painter.fillPath(path, kGrey900);
        drawIcon(painter, chat_glyphs::brokenImage, white(0.54), 48, error.center() - QPointF(0, 14));
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(white(0.54));
        // Moving the top down by 70 centres the text 135 below the box's top, under the icon,
        // whose centre is at 86.
        painter.drawText(error.adjusted(0, 70, 0, 0), Qt::AlignCenter, chat_text::pick("Not found", "غير موجود"));
        return;
    }
    // Small pictures keep their own size; only larger ones are scaled down. The decode box is
    // rounded up, so even a fitted picture can exceed the page: 832 by 624 on an 800 by 600 page
    // is drawn at 800 by 600. Zoom comes after this and enlarges the same decoded picture, without
    // a new decode.
    QSizeF shown = QSizeF(image->size()) / ratio;
    if (shown.width() > width() || shown.height() > height()) shown.scale(QSizeF(size()), Qt::KeepAspectRatio);
    shown *= zoom_;
    const QRectF target(QPointF((width() - shown.width()) / 2 + pan_.x(), (height() - shown.height()) / 2 + pan_.y()),
                        shown);
    painter.drawImage(target, *image);
}

// With Ctrl the wheel zooms between 1 and 4, and 1.25 and 0.8 undo each other. Without it each
// event turns one page, however large its delta, and scrolling down goes forward. At either end
// the callback gets the current index again.
void MediaPreviewPages::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (event->modifiers() & Qt::ControlModifier) {
        zoom_ = std::clamp(zoom_ * (steps > 0 ? 1.25 : 0.8), 1.0, 4.0);
        if (zoom_ == 1.0) pan_ = {};
        update();
    } else if (items_ && steps != 0 && onTurn) {
        onTurn(std::clamp(focused_ + (steps < 0 ? 1 : -1), 0, int(items_->size()) - 1));
    }
    // Accepted in every case, so the event does not travel on to a parent.
    event->accept();
}

void MediaPreviewPages::keyPressEvent(QKeyEvent* event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    if (event->key() == Qt::Key_Right) step = rtl ? -1 : 1;
    if (event->key() == Qt::Key_Left) step = rtl ? 1 : -1;
    // Keys that turn no page go to the base class, which leaves them to the parent, such as Escape
    // for a dialog.
    if (step == 0 || !items_ || items_->empty() || !onTurn) return QWidget::keyPressEvent(event);
    onTurn(std::clamp(focused_ + step, 0, int(items_->size()) - 1));
}

void MediaPreviewPages::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    // Stores the press point without the current pan, so a second drag continues where the first
    // ended: pan 10, press at 100 gives 90, and moving to 130 gives pan 40.
    dragFrom_ = event->position() - pan_;
}

void MediaPreviewPages::mouseMoveEvent(QMouseEvent* event)
{
    if (zoom_ <= 1.0 || !(event->buttons() & Qt::LeftButton)) return;
    pan_ = event->position() - dragFrom_;
    update();
}

MediaPreviewStrip::MediaPreviewStrip(MediaPreviewPictures& pictures, QWidget* parent)
    : QWidget(parent), pictures_(pictures)
{
    setObjectName(QStringLiteral("mediaPreviewStrip"));
    setFixedHeight(tile);
}

void MediaPreviewStrip::setItems(const std::vector<MediaPreviewItem>* items, int focused)
{
    items_ = items;
    focused_ = focused;
    const int count = items_ ? int(items_->size()) : 0;
    // Room for every item plus the add tile: three items need 4 * 64 + 3 * 8 = 280 pixels, an
    // empty list 64.
    setFixedWidth((count + 1) * tile + count * gap);
    update();
}

// Painting and hit testing both use this, so they cannot drift apart. Right to left the row is
// mirrored: with three items, tile 0 starts at 216 and the add tile at 0.
QRect MediaPreviewStrip::tileRect(int index) const
{
    const int x = index * (tile + gap);
    const QRect r(x, 0, tile, tile);
    return layoutDirection() == Qt::RightToLeft ? QRect(width() - x - tile, 0, tile, tile) : r;
}

void MediaPreviewStrip::prepareArt(qreal ratio)
{
    // A new kind of tile art has to be listed here too, or it is first drawn during a paint.
    for (const TileArt art : {TileArt::loading, TileArt::failed, TileArt::video, TileArt::add, TileArt::frame,
                              TileArt::focusedFrame})
        (void)tileArt(art, ratio);
}

void MediaPreviewStrip::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const int side = int(std::lround(picture * ratio));
    const QSize box(side, side);
    const int radius = int(std::lround(corner * ratio));
    const int count = items_ ? int(items_->size()) : 0;
    for (int i = 0; i <= count; ++i) {
        const QRect cell = tileRect(i);
        // Tiles outside the exposed area are skipped before their picture is asked for, so hidden
        // items start no decode from here.
        if (!cell.intersects(event->rect())) continue;
        if (i == count) {
            painter.drawPixmap(cell.topLeft(), tileArt(TileArt::add, ratio));
            continue;
        }
        const MediaPreviewItem& item = (*items_)[std::size_t(i)];
        if (item.isVideo) {
            painter.drawPixmap(cell.topLeft(), tileArt(TileArt::video, ratio));
        } else if (const QImage* image = pictures_.picture(item.path, box, MediaPreviewDecoder::Fit::cover, radius)) {
            // Copied as it is; a picture smaller than the tile is stretched over it.
            const QRectF r = QRectF(cell).adjusted(1, 1, -1, -1);
            // At ratio 1.25 the box is 62 * 1.25 = 77.5, rounded to 78 pixels. Drawing it 78 /
            // 1.25 = 62.4 wide, not 62, maps pixels one to one and avoids resampling.
            painter.drawImage(image->size() == box ? QRectF(r.topLeft(), QSizeF(box) / ratio) : r, *image);
        } else {
            const bool failed = pictures_.state(item.path, box, MediaPreviewDecoder::Fit::cover, radius) ==
                                MediaPreviewPictures::State::failed;
            painter.drawPixmap(cell.topLeft(), tileArt(failed ? TileArt::failed : TileArt::loading, ratio));
        }
        // Drawn last, so that the frame covers the picture's edge.
        painter.drawPixmap(cell.topLeft(), tileArt(i == focused_ ? TileArt::focusedFrame : TileArt::frame, ratio));
    }
}

void MediaPreviewStrip::mousePressEvent(QMouseEvent* event)
{
    const int count = items_ ? int(items_->size()) : 0;
    for (int i = 0; i <= count; ++i) {
        if (!tileRect(i).contains(event->position().toPoint())) continue;
        if (i == count) {
            if (onAdd) onAdd();
        } else if (onTap) {
            onTap(i);
        }
        // Stop after the callback: it may lead to setItems, and then the count read above no
        // longer fits. A press in a gap matches no tile and does nothing.
        return;
    }
}

}  // namespace orvo
