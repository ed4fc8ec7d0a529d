/*
 * Shows one picture or video over a whole window, with a title bar and, for a gallery, side arrows
 * and a thumbnail strip. The current index drives everything: arrows, keys, drags and strip clicks
 * end in goTo, which sets it and calls showCurrent to reset the zoom, replace the player, refresh
 * the bar and place the children. Body and Strip read the viewer's state while painting and ask
 * the shared thumbnail loader for pictures; its ready signal repaints both. Saving and deleting
 * finish later, so their replies work from a copied item or id and check whether the viewer still
 * exists.
 */
#include "app/features/chat/pages/media_viewer.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/features/chat/pages/saving_dialog.h"
#include "app/features/chat/models/chat_texts.h"

#include "base/workers/worker_pool.h"
#include "chat/utils/logger.h"
#include "app/features/chat/pages/message_action_services.h"
#include "app/features/chat/widgets/media_bubble_files.h"
#include "app/features/chat/widgets/media_bubble_paint.h"
#include "app/features/chat/widgets/media_bubble_thumbnails.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "chat/state/future_reply.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// The strip's height is a 56-pixel tile with 8 pixels above and below. The layout, the page area
// and tileRect all rely on these two values.
constexpr double kStripHeight = 72;
constexpr double kTile = 56;
constexpr double kTurnDrag = 60;  // pixels of drag that turn the page

// A Material glyph when the icon font is there, else the text.
QToolButton* viewerButton(const QString& glyph, const QString& tip, QWidget* parent, char16_t icon = 0)
{
    auto* b = new QToolButton(parent);
    if (icon && MaterialIcons::ensureLoaded()) {
        b->setIcon(MaterialIcons::icon(icon, Qt::white, 24));
        b->setIconSize(QSize(24, 24));
    } else {
        b->setText(glyph);
    }
    b->setToolTip(tip);
    b->setAutoRaise(true);
    // Bar buttons never take the focus, so the arrow keys and Escape keep reaching the viewer
    // after a click.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 20px; padding: 4px 8px; }"));
    return b;
}

QToolButton* arrowButton(char16_t chevron, const QString& fallback, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    // A drawn 30 px chevron (a typed one came out a third of that). The
    // arrows sit at fixed sides and turn the page that way: a picture is not
    // mirrored on an Arabic page, the typed fallback is isolated as
    // left-to-right text for the same reason.
    if (MaterialIcons::ensureLoaded()) {
        b->setIcon(MaterialIcons::icon(chevron, Qt::white, 30));
        b->setIconSize(QSize(30, 30));
    } else {
        b->setText(QStringLiteral("\u2066") + fallback + QStringLiteral("\u2069"));
    }
    // placeChildren counts on this 44: it takes off 22 to centre the arrow and 48 to leave 4
    // pixels at the right edge. The radius of 22 makes it a circle.
    b->setFixedSize(44, 44);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 26px; border-radius: 22px; border: none;"
                                    " padding: 0; background: rgba(0,0,0,115); }"));
    return b;
}

// An empty path counts as remote too, so an item without a local file is never handed to the
// loader or the player. The prefix also matches https.
bool isRemote(const QString& path) { return path.isEmpty() || path.startsWith(QLatin1String("http")); }

}  // namespace

// The page: a picture fitted inside, zoomed and panned, or the video page's children.
class MediaViewer::Body : public QWidget {
public:
    explicit Body(MediaViewer* viewer) : QWidget(viewer), viewer_(viewer) { setMouseTracking(false); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        // For a video only the black ground is painted; the player or the waiting text is a child
        // widget lying on top.
        if (viewer_->items_.empty() || viewer_->current().isVideo) return;
        const MediaGalleryItem& item = viewer_->current();
        const QRectF page = viewer_->pageRect().translated(viewer_->turnOffset_, 0);
        // The size asked for is the page in real pixels, without the zoom, so zooming enlarges the
        // picture already there and starts no new load.
        const QImage image = isRemote(item.mediaPath) ? QImage()
                                                      : viewer_->thumbs_->picture(item.messageId, item.mediaPath,
                                                                                  (page.size() * devicePixelRatioF()).toSize());
        // A null picture has two meanings: with a remote path or a recorded failure it is final,
        // otherwise it is still loading and the spinner stays until the ready signal repaints.
        const bool broken = isRemote(item.mediaPath) || viewer_->thumbs_->failed(item.mediaPath);
        if (image.isNull()) {
            if (broken) {
                media_paint::drawBrokenImage(painter, page.center() - QPointF(0, 24), 64, Qt::white);
                media_paint::drawText(painter, QRectF(page.left(), page.center().y() + 20, page.width(), 28),
                                      Qt::AlignCenter, chat_text::pick("Image not found", "الصورة غير موجودة"), 18, QFont::Normal, Qt::white);
            } else {
                media_paint::drawSpinner(painter, page.center(), 36, Qt::white);
            }
            return;
        }
        // pictureRect knows nothing of the turn, so the sliding offset is added here, as it was
        // for the page above.
        const QRectF target = viewer_->pictureRect(image.size()).translated(viewer_->turnOffset_, 0);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, image);
        // Reached only when a real picture was drawn, not for the spinner or the error, so
        // listeners can take it as the picture being visible.
        emit viewer_->pagePainted();
    }
    void mousePressEvent(QMouseEvent* e) override { last_ = pressAt_ = e->position(); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!(e->buttons() & Qt::LeftButton)) return;
        const QPointF d = e->position() - last_;
        last_ = e->position();
        // Zoomed, each move passes on the distance since the last event and the picture follows
        // the mouse. Unzoomed, nothing moves until the release.
        if (viewer_->isZoomed()) viewer_->drag(d.x(), d.y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Hands over the whole horizontal distance from the press at once, so one drag turns at
        // most one page.
        if (!viewer_->isZoomed()) viewer_->drag(e->position().x() - pressAt_.x(), 0);
    }
    // Any zoom above 1 goes back to fitted, not only the 2 set here.
    void mouseDoubleClickEvent(QMouseEvent*) override { viewer_->setZoom(viewer_->isZoomed() ? 1 : 2); }
    void wheelEvent(QWheelEvent* e) override
    {
        // A usual wheel notch reports 120 and zooms by 1.15; 240 gives 1.15 squared, about 1.32,
        // and the small deltas of a touchpad count in proportion. A zero delta leaves the zoom as
        // it is.
        const double steps = e->angleDelta().y() / 120.0;
        viewer_->setZoom(viewer_->zoom_ * std::pow(1.15, steps));
    }

private:
    MediaViewer* viewer_;
    QPointF pressAt_;
    QPointF last_;
};

// The thumbnail strip along the bottom: 56-pixel tiles, the current one framed.
class MediaViewer::Strip : public QWidget {
public:
    explicit Strip(MediaViewer* viewer) : QWidget(viewer), viewer_(viewer) { setFixedHeight(int(kStripHeight)); }
    // Painting and clicks share this. Ten tiles need 12 + 640 - 8 + 12 = 656 pixels; in a strip of
    // 400 with tile 5 current, its centre at 360 gives a shift of 160, so it is drawn from 172 to
    // 228, in the middle. The clamp stops the row from leaving a hole at either end. Three tiles
    // need only 208, and the negative shift of 96 centres them.
    [[nodiscard]] QRectF tileRect(int i) const
    {
        const double full = 12 + viewer_->count() * (kTile + 8) - 8 + 12;
        // Keep the current tile in view: centred when the row is wider than the strip.
        double shift = 0;
        if (full > width()) {
            const double centre = 12 + viewer_->index_ * (kTile + 8) + kTile / 2;
            shift = std::clamp(centre - width() / 2.0, 0.0, full - width());
        } else {
            shift = -(width() - full) / 2;
        }
        return QRectF(12 + i * (kTile + 8) - shift, 8, kTile, kTile);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Runs from the bottom up: dark at the foot and clear at the top, since the strip lies
        // over the page's body.
        QLinearGradient fade(0, height(), 0, 0);
        fade.setColorAt(0, QColor(0, 0, 0, 179));
        fade.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(rect(), fade);
        for (int i = 0; i < viewer_->count(); ++i) {
            const QRectF r = tileRect(i);
            // Tiles scrolled out of sight are skipped before the file check and the picture
            // request.
            if (r.right() < 0 || r.left() > width()) continue;
            const MediaGalleryItem& item = viewer_->items_[std::size_t(i)];
            const QString source = item.thumbnailPath.isEmpty() ? item.mediaPath : item.thumbnailPath;
            // The suffix asks for the small picture under another id than the page's large one of
            // the same message. The file is looked for on each paint, so a thumbnail that arrives
            // later is picked up by the next repaint.
            const QImage image = isRemote(source) || !QFileInfo::exists(source)
                                     ? QImage()
                                     : viewer_->thumbs_->picture(item.messageId + QStringLiteral("#strip"), source,
                                                                 (r.size() * devicePixelRatioF()).toSize());
            // The grey tile stands both for a picture that is still loading and for one that is
            // not there.
            if (!image.isNull()) {
                media_paint::drawCover(painter, r, image, 8);
            } else {
                QPainterPath p;
                p.addRoundedRect(r, 8, 8);
                painter.fillPath(p, QColor(0x42, 0x42, 0x42));
                if (item.isVideo) media_paint::drawCamera(painter, r.center(), 24, QColor(255, 255, 255, 138));
                else media_paint::drawBrokenImage(painter, r.center(), 24, QColor(255, 255, 255, 138));
            }
            // The play mark goes only over a real picture; the grey tile of a video already
            // carries the camera.
            if (item.isVideo && !image.isNull()) {
                painter.setPen(QPen(QColor(255, 255, 255, 179), 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(r.center(), 14, 14);
                media_paint::drawPlay(painter, r.center() + QPointF(1, 0), 14, QColor(255, 255, 255, 179));
            }
            const bool current = i == viewer_->index_;
            painter.setBrush(Qt::NoBrush);
            // A wide, faint halo goes down first, so that the sharp frame below is drawn on top of
            // it.
            if (current) {
                painter.setPen(QPen(QColor(255, 255, 255, 77), 6));
                painter.drawRoundedRect(r.adjusted(-2, -2, 2, 2), 9, 9);
            }
            painter.setPen(QPen(current ? QColor(Qt::white) : QColor(255, 255, 255, 97), current ? 2.5 : 1));
            painter.drawRoundedRect(r, 8, 8);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        for (int i = 0; i < viewer_->count(); ++i) {
            // Return straight after goTo: it changes the current index, which shifts every tile,
            // and the same point could then hit another one. A click on the current tile does
            // nothing.
            if (tileRect(i).contains(e->position()) && i != viewer_->index_) return viewer_->goTo(i, true);
        }
    }

private:
    MediaViewer* viewer_;
};

MediaViewer::MediaViewer(std::vector<MediaGalleryItem> items, int index, bool gallery, MediaBubbleServices* services,
                         MessageActionServices* actions, std::function<void(const QString&)> forward, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), gallery_(gallery), services_(services), actions_(actions),
      forward_(std::move(forward))
{
    // Outside a gallery only the first item is kept and the index ends up 0, so the item to show
    // has to come first.
    if (!gallery_ && items_.size() > 1) items_.resize(1);
    // The inner max keeps the range valid for an empty list: the count of 0 would give an upper
    // bound of -1, below the lower one.
    index_ = std::clamp(index, 0, std::max(0, count() - 1));
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);
    thumbs_ = new MediaBubbleThumbnails(this, 96LL << 20);
    // body_ and strip_ do not exist yet here. That is fine, as pictures are asked for only in
    // their paint events.
    connect(thumbs_, &MediaBubbleThumbnails::pictureReady, this, [this] {
        body_->update();
        strip_->update();
    });
    buildBar();
    body_ = new Body(this);
    body_->setObjectName(QStringLiteral("mediaPage"));
    strip_ = new Strip(this);
    left_ = arrowButton(chat_glyphs::chevronLeft, QStringLiteral("\u2039"), this);
    left_->setObjectName(QStringLiteral("previousPage"));
    right_ = arrowButton(chat_glyphs::chevronRight, QStringLiteral("\u203A"), this);
    right_->setObjectName(QStringLiteral("nextPage"));
    connect(left_, &QToolButton::clicked, this, [this] { goTo(index_ - 1, true); });
    connect(right_, &QToolButton::clicked, this, [this] { goTo(index_ + 1, true); });
    // A child of the body, like the player, so both take the page rectangle as it is, without
    // adding the bar's height.
    waiting_ = new QLabel(chat_text::pick("Waiting for the video to download...", "في انتظار تنزيل الفيديو..."), body_);
    waiting_->setAlignment(Qt::AlignCenter);
    waiting_->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
    waiting_->hide();
    turn_ = new QVariantAnimation(this);
    turn_->setDuration(250);
    turn_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        turnOffset_ = v.toDouble();
        body_->update();
    });
    // Once per page, when its picture stands still on screen.
    connect(this, &MediaViewer::pagePainted, this, [this] {
        // showCurrent clears the flag, so each page shown gets one log line however often it is
        // repainted.
        if (announced_ || turning()) return;
        announced_ = true;
        chat::Logger::info(QStringLiteral("Media viewer showing picture %1").arg(titleText()));
    });
    // Settled on the page whatever value the last frame left.
    connect(turn_, &QVariantAnimation::finished, this, [this] {
        turnOffset_ = 0;
        body_->update();
    });
    // Comes last because it touches every child made above.
    showCurrent();
}

MediaViewer::~MediaViewer() = default;

// Returns null for an empty list or without a context widget. Otherwise the viewer becomes a child
// of the context's window, covers it and deletes itself in close, so the caller must not delete it
// and should not count on the pointer after that.
MediaViewer* MediaViewer::open(QWidget* context, std::vector<MediaGalleryItem> items, int index, bool gallery,
                               MediaBubbleServices* services, MessageActionServices* actions,
                               std::function<void(const QString&)> forward)
{
    if (items.empty() || !context) return nullptr;
    QWidget* window = context->window();
    auto* viewer = new MediaViewer(std::move(items), index, gallery, services, actions, std::move(forward), window);
    viewer->setGeometry(window->rect());
    // A child in no layout does not follow its window's size; eventFilter does that, and it
    // expects the watched window to be the parent.
    window->installEventFilter(viewer);
    viewer->show();
    viewer->raise();
    viewer->setFocus();
    return viewer;
}

void MediaViewer::buildBar()
{
    bar_ = new QWidget(this);
    bar_->setAttribute(Qt::WA_StyledBackground, true);
    bar_->setStyleSheet(QStringLiteral("background: black;"));
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(4, 4, 16, 4);
    // Back points to where the line starts, as on the other chat screens.
    const bool rtl = isRightToLeft();
    QToolButton* back = viewerButton(rtl ? QStringLiteral("\u2192") : QStringLiteral("\u2190"), chat_text::pick("Back", "رجوع"),
                                     bar_, rtl ? chat_glyphs::arrowForward : chat_glyphs::arrowBack);
    back->setObjectName(QStringLiteral("back"));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    title_ = new QLabel(bar_);
    title_->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: 600;"));
    caption_ = new QLabel(bar_);
    // Captions are the sender's words: never read as markup.
    title_->setTextFormat(Qt::PlainText);
    caption_->setTextFormat(Qt::PlainText);
    // Both start beside back, as the page reads, whatever their own script.
    const Qt::Alignment side = Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    // The absolute flag keeps Qt from mirroring left and right by itself; the direction is already
    // worked into the side chosen, and a second flip would undo it.
    title_->setAlignment(side);
    caption_->setAlignment(side);
    caption_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); font-size: 12px;"));
    titles->addWidget(title_);
    titles->addWidget(caption_);
    delete_ = viewerButton(QStringLiteral("\U0001F5D1"), chat_text::pick("Delete", "حذف"), bar_, 0xe92e);
    forwardButton_ = viewerButton(QStringLiteral("\u21AA"), chat_text::pick("Forward", "إعادة توجيه"), bar_, 0xe154);
    save_ = viewerButton(QStringLiteral("\u2193"), chat_text::pick("Save", "حفظ"), bar_, chat_glyphs::download);
    row->addWidget(back);
    // The stretch gives the titles all the spare width, which pushes the action buttons to the far
    // end.
    row->addLayout(titles, 1);
    row->addWidget(delete_);
    row->addWidget(forwardButton_);
    row->addWidget(save_);
    connect(back, &QToolButton::clicked, this, &MediaViewer::close);
    connect(delete_, &QToolButton::clicked, this, &MediaViewer::deleteCurrent);
    connect(forwardButton_, &QToolButton::clicked, this, &MediaViewer::forwardCurrent);
    connect(save_, &QToolButton::clicked, this, &MediaViewer::saveCurrent);
}

// A gallery counts from one, so index 2 of 10 reads "3 / 10". A single item has its caption here,
// and captionText stays empty then so that it does not appear twice.
QString MediaViewer::titleText() const
{
    if (gallery_) return QStringLiteral("%1 / %2").arg(index_ + 1).arg(count());
    return items_.empty() ? QString() : current().caption;
}

QString MediaViewer::captionText() const { return gallery_ && !items_.empty() ? current().caption : QString(); }

// Needs the action services as well as an own message; deleteCurrent checks it again before
// acting.
bool MediaViewer::offersDelete() const { return actions_ && !items_.empty() && current().isMine; }
// Left always means the lower index, in either reading direction, to match the fixed sides of the
// arrows and the drag. Only the arrow keys follow the page's direction.
bool MediaViewer::hasLeftArrow() const { return gallery_ && index_ >= 1; }
bool MediaViewer::hasRightArrow() const { return gallery_ && index_ < count() - 1; }
// Visibility includes the parents, so this is empty too while the viewer itself is hidden.
QString MediaViewer::waitingText() const { return waiting_->isVisible() ? waiting_->text() : QString(); }

// Steps past either end are clamped to the current index and then dropped, so callers can pass
// index - 1 or + 1 unchecked. An empty list is dropped as well.
void MediaViewer::goTo(int index, bool animated)
{
    index = std::clamp(index, 0, std::max(0, count() - 1));
    if (index == index_ || items_.empty()) return;
    const int from = index_;
    index_ = index;
    if (animated) {
        turn_->stop();
        // The new page starts 35% of the width away and slides to 0: in a 1000-pixel viewer at
        // +350 going forward, -350 going back. The old page is not drawn during the turn.
        turn_->setStartValue(double(index > from ? width() : -width()) * 0.35);
        turn_->setEndValue(0.0);
        turn_->start();
    }
    showCurrent();
}

void MediaViewer::showCurrent()
{
    zoom_ = 1;
    pan_ = {};
    announced_ = false;
    // A page that leaves the screen releases its player; coming back starts afresh.
    delete video_;
    // Must be cleared with the delete, as placeChildren and close look at this pointer.
    video_ = nullptr;
    waiting_->hide();
    if (items_.empty()) return;
    const MediaGalleryItem& item = current();
    const QFontMetrics fm(caption_->font());
    title_->setText(titleText());
    title_->setVisible(!titleText().isEmpty());
    // Leaves 260 pixels for the buttons but never less than 120 for the text: a viewer 800 wide
    // gives the caption 540.
    caption_->setText(fm.elidedText(captionText(), Qt::ElideRight, std::max(120, width() - 260)));
    caption_->setVisible(!captionText().isEmpty());
    delete_->setVisible(offersDelete());
    forwardButton_->setVisible(offersForward());
    left_->setVisible(hasLeftArrow());
    right_->setVisible(hasRightArrow());
    strip_->setVisible(gallery_);
    if (item.isVideo) {
        if (isRemote(item.mediaPath)) {
            // The remote path is the encrypted object: wait for the download.
            waiting_->show();
        } else {
            // The callback takes its own copy of the services pointer and so does not depend on
            // the viewer. Without services the player gets no backend.
            MediaBubbleServices* services = services_;
            video_ = new VideoPlayerView(item.mediaPath, [services](QWidget* surface) {
                return services ? services->createVideoBackend(surface) : nullptr;
            }, body_);
            // A player that cannot load is only logged here; the page stays as it is and can still
            // be turned.
            connect(video_, &VideoPlayerView::loadFailed, this, [](const QString& error) {
                chat::Logger::error(QStringLiteral("Gallery video init failed: ") + error);
            });
        }
    }
    placeChildren();  // before the video page shows: its player takes the size it has then
    if (video_) video_->show();
    body_->update();
    strip_->update();
}

void MediaViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

bool MediaViewer::eventFilter(QObject* watched, QEvent* event)
{
    // Only the parent's resize is acted on, and the event is passed on, so the window still
    // handles it itself.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void MediaViewer::placeChildren()
{
    // Nothing here is in an outer layout, so all positions are worked out by hand, from the bar's
    // wanted height down.
    const int barHeight = bar_->sizeHint().height();
    bar_->setGeometry(0, 0, width(), barHeight);
    body_->setGeometry(0, barHeight, width(), height() - barHeight);
    const int stripHeight = gallery_ ? int(kStripHeight) : 0;
    strip_->setGeometry(0, height() - stripHeight, width(), stripHeight);
    const QRect page = pageRect().toRect();
    if (video_) video_->setGeometry(page);
    waiting_->setGeometry(page);
    // The arrows are the viewer's children, so the bar's height is added to the page's middle.
    // With a bar of 48 and a page 680 high, y is 48 + 340 - 22 = 366.
    const int y = barHeight + page.height() / 2 - 22;
    left_->move(4, y);
    right_->move(width() - 48, y);
    // The order of raising sets what lies on top: arrows over the body, and the strip above all of
    // them.
    left_->raise();
    right_->raise();
    strip_->raise();
}

// In the body's own coordinates, starting below the bar. The max keeps the height from going
// negative in a very low window.
QRectF MediaViewer::pageRect() const
{
    // The strip lies over the body's foot: the page ends above it.
    const double strip = gallery_ ? kStripHeight : 0;
    return QRectF(0, 0, body_->width(), std::max(0.0, body_->height() - strip));
}

QRectF MediaViewer::pictureRect(QSize picture) const
{
    const QRectF page = pageRect();
    if (picture.isEmpty() || page.isEmpty()) return {};
    // Only the picture's proportions matter, so small pictures are enlarged to fit as well. A 4000
    // by 3000 picture on an 800 by 600 page is fitted to 800 by 600, and at zoom 2 becomes 1600 by
    // 1200 with its corner at -400, -300 before the pan.
    const QSizeF fitted = QSizeF(picture).scaled(page.size(), Qt::KeepAspectRatio) * zoom_;
    return QRectF(page.center() - QPointF(fitted.width() / 2, fitted.height() / 2) + pan_, fitted);
}

// Keeps the zoom from 1 to 4. Back at 1 the pan is dropped, so a fitted picture is always centred.
void MediaViewer::setZoom(double zoom)
{
    zoom_ = std::clamp(zoom, 1.0, 4.0);
    if (!isZoomed()) pan_ = {};
    body_->update();
}

void MediaViewer::drag(double dx, double dy)
{
    if (isZoomed()) {
        // Within the picture's overhang over the page.
        const double limitX = pageRect().width() * (zoom_ - 1) / 2, limitY = pageRect().height() * (zoom_ - 1) / 2;
        // On a page 800 wide at zoom 2 the limit is 400 to each side: a pan of 390 moved by 30
        // more stops at 400.
        pan_ = QPointF(std::clamp(pan_.x() + dx, -limitX, limitX), std::clamp(pan_.y() + dy, -limitY, limitY));
        body_->update();
        return;
    }
    // Below 60 pixels the drag counts as a click or a shaky hand and turns nothing. Dragging left
    // by 80 goes one page forward; outside a gallery nothing turns.
    if (!gallery_ || std::abs(dx) < kTurnDrag) return;
    goTo(index_ + (dx < 0 ? 1 : -1), true);
}

void MediaViewer::keyPressEvent(QKeyEvent* event)
{
    // Left and right swap on a right-to-left page, so the key pointing along the reading direction
    // always goes forward. Other keys go to the base class.
    switch (event->key()) {
    case Qt::Key_Escape: close(); break;
    case Qt::Key_Left: goTo(index_ + (layoutDirection() == Qt::RightToLeft ? 1 : -1), true); break;
    case Qt::Key_Right: goTo(index_ + (layoutDirection() == Qt::RightToLeft ? -1 : 1), true); break;
    default: QWidget::keyPressEvent(event);
    }
}

// The player goes first, so playback ends at once and not when the event loop gets to the viewer.
// The viewer itself is deleted later, because this runs inside its own button and key handlers and
// listeners to closed may still use it.
void MediaViewer::close()
{
    delete video_;
    video_ = nullptr;
    emit closed();
    hide();
    deleteLater();
}

void MediaViewer::forwardCurrent()
{
    // Only the message id is handed over; the viewer stays open.
    if (forward_ && !items_.empty()) forward_(current().messageId);
}

void MediaViewer::saveCurrent()
{
    if (items_.empty()) return;
    // A copy, as the page may be turned while the save is running and the reply still needs this
    // item.
    const MediaGalleryItem item = current();
    if (item.isVideo && item.mediaPath.startsWith(QLatin1String("http"))) {
        EnhancedSnackBar::showInfo(this, chat_text::pick("Download the video first to save it locally", "نزّل الفيديو أولًا لحفظه على الجهاز"));
        return;
    }
    const QString folder = services_ ? services_->downloadsFolder() : MediaBubbleFiles::downloadsFolder();
    const QString name = item.isVideo ? MediaBubbleFiles::savedVideoName(item.mediaPath, QDateTime::currentMSecsSinceEpoch())
                                      : MediaBubbleFiles::savedImageName(item.createdAt);
    // Only pictures pass on their own creation time; a video passes none.
    const std::optional<QDateTime> time = item.isVideo ? std::nullopt : std::optional<QDateTime>(item.createdAt);
    // Uses the viewer directly, so it may be called only while the viewer is known to exist; the
    // reply below checks that first.
    const auto failed = [this](bool video, bool unread) {
        const QString text = video    ? chat_text::pick("Failed to save video", "فشل حفظ الفيديو")
                             : unread ? chat_text::pick("Failed to save image to gallery", "فشل حفظ الصورة في المعرض")
                                      : chat_text::pick("Failed to save image", "فشل حفظ الصورة");
        EnhancedSnackBar::showError(this, text, EnhancedSnackBar::Duration(2000));
    };
    // A video that is not there fails before the wait shows.
    if (item.isVideo && !QFileInfo(item.mediaPath).isFile()) {
        chat::Logger::info(QStringLiteral("Saving the video failed: Video file not found"));
        failed(true, false);
        return;
    }
    QPointer<MediaViewer> self(this);
    QPointer<SavingDialog> wait(new SavingDialog(QString(), this));
    wait->open();
    // Belongs to the application and not to the viewer, so that closing the viewer does not take
    // away the running copy's watcher. It deletes itself in the reply.
    auto* watcher = new QFutureWatcher<MediaSaveResult>(QCoreApplication::instance());
    connect(watcher, &QFutureWatcher<MediaSaveResult>::finished, watcher, [watcher, self, wait, item, failed] {
        const MediaSaveResult r = watcher->result();
        watcher->deleteLater();
        if (!self) return;  // closed meanwhile: the copy stays, no notice
        if (wait) wait->finish();
        const QString kind = item.isVideo ? QStringLiteral("video") : QStringLiteral("image");
        if (r.ok()) {
            const QString saved = item.isVideo ? chat_text::pick("Video saved to Downloads/%1", "تم حفظ الفيديو في التنزيلات/%1")
                                               : chat_text::pick("Image saved to Downloads/%1", "تم حفظ الصورة في التنزيلات/%1");
            EnhancedSnackBar::showSuccess(self, saved.arg(QFileInfo(r.path).fileName()));
            emit self->saved(r.path);
        } else {
            // The choice of message hangs on this exact error text. If its wording changes, the
            // user gets the general failure message.
            chat::Logger::info(QStringLiteral("Saving the %1 failed: %2").arg(kind, r.error));
            // A picture that could not be read is told apart from a copy that could not be written.
            failed(item.isVideo, r.error == QLatin1String("Source file not found"));
        }
    });
    const QString source = item.mediaPath;
    // Runs on a worker thread, so it captures plain values only and touches no widget or viewer
    // field.
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), [source, folder, name, time] {
        // Only pictures can get here with a remote path, since such videos were turned away above.
        // They end in the general image failure message.
        if (source.startsWith(QLatin1String("http"))) return MediaSaveResult{{}, QStringLiteral("not downloaded")};
        return MediaBubbleFiles::saveCopy(source, folder, name, time);
    }));
}

void MediaViewer::deleteCurrent()
{
    // One deletion at a time: the flag is set once the question is answered with yes and cleared
    // when the reply comes, whether it worked or not.
    if (!offersDelete() || deleting_) return;
    const QString id = current().messageId;
    QPointer<MediaViewer> self(this);
    // The question may be answered long after it was asked, so the viewer is checked again. The
    // message is named by its id, because the index may point elsewhere by then.
    const auto answer = [self, id](bool yes) {
        if (!yes || !self || !self->actions_) return;
        self->deleting_ = true;
        chat::onFutureReply(self->actions_->hardDeleteMessage(id), self.data(), [self, id](QFuture<void> done) {
            self->deleting_ = false;
            try {
                // The future is already finished here; this call is made to throw again any
                // exception stored in it, which is how a failed deletion is noticed.
                done.waitForFinished();
            } catch (const std::exception& e) {
                // The message is still there: keep showing it.
                chat::Logger::error(QStringLiteral("Failed to delete image message: ") + QString::fromUtf8(e.what()));
                EnhancedSnackBar::showError(self, chat_text::pick("Failed to delete", "فشل الحذف"));
                return;
            }
            if (self->items_.empty() || self->current().messageId != id) return;
            // Sent while the item is still the current one; the next call may close the viewer.
            emit self->deleted(id);
            self->removeCurrent();
        });
    };
    const MediaQuestion question{chat_text::pick("Delete image", "حذف الصورة"),
                                 chat_text::pick("Delete this image message? This cannot be undone.", "حذف رسالة الصورة هذه؟ لا يمكن التراجع عن ذلك."),
                                 chat_text::pick("Delete", "حذف"), true};
    if (services_) services_->ask(this, question, answer);
    else answer(true);
}

// The last item of a gallery, or a single item, closes the viewer. Otherwise the next item moves
// into the freed place: removing index 1 of 5 stays at 1, while removing index 4 of 5 falls back
// to 3.
void MediaViewer::removeCurrent()
{
    if (!gallery_ || count() < 2) return close();
    items_.erase(items_.begin() + index_);
    index_ = std::clamp(index_, 0, count() - 1);
    showCurrent();
}

}  // namespace orvo
