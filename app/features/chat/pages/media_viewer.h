// The full-screen media viewer over the window: a conversation's pictures
// and videos one page each (gallery), or one picture (single). A title bar
// with the position and caption, delete (own items), forward and save; page
// turning by dragging, arrows, keys and a thumbnail strip; pictures zoom
// from 1x to 4x and pan only while zoomed, so at normal size a drag turns
// the page; a video page plays the local file in the player and shows a
// waiting state while the file is still remote. Saving copies into the
// Downloads folder without replacing anything, with the message's time. A
// failed delete keeps the item. UI thread.
#pragma once

#include "app/features/chat/pages/media_bubble_services.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace orvo {

class MediaBubbleThumbnails;
class MessageActionServices;
class VideoPlayerView;

class MediaViewer : public QWidget {
    Q_OBJECT
public:
    // `gallery` false: single mode on the first item. The index is clamped.
    // `actions` deletes (none: no delete), `forward` forwards (empty: none).
    MediaViewer(std::vector<MediaGalleryItem> items, int index, bool gallery, MediaBubbleServices* services,
                MessageActionServices* actions, std::function<void(const QString& messageId)> forward,
                QWidget* parent = nullptr);
    ~MediaViewer() override;

    // Opens over the window of `context`: does nothing for an empty list.
    static MediaViewer* open(QWidget* context, std::vector<MediaGalleryItem> items, int index, bool gallery,
                             MediaBubbleServices* services, MessageActionServices* actions,
                             std::function<void(const QString&)> forward);

    [[nodiscard]] int currentIndex() const { return index_; }
    [[nodiscard]] int count() const { return int(items_.size()); }
    [[nodiscard]] const MediaGalleryItem& current() const { return items_[std::size_t(index_)]; }
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString captionText() const;
    [[nodiscard]] bool offersDelete() const;
    [[nodiscard]] bool offersForward() const { return bool(forward_); }
    [[nodiscard]] bool hasLeftArrow() const;
    [[nodiscard]] bool hasRightArrow() const;
    [[nodiscard]] double zoom() const { return zoom_; }
    [[nodiscard]] bool isZoomed() const { return zoom_ > 1.01; }
    [[nodiscard]] QPointF pan() const { return pan_; }
    [[nodiscard]] VideoPlayerView* videoView() const { return video_; }
    [[nodiscard]] QString waitingText() const;
    // In the body's coordinates: the page above the strip, and where a
    // picture of `picture` pixels is drawn on it (fitted, centred, zoomed, panned).
    [[nodiscard]] QRectF pageRect() const;
    [[nodiscard]] QRectF pictureRect(QSize picture) const;
    [[nodiscard]] bool turning() const { return turnOffset_ != 0; }
    [[nodiscard]] MediaBubbleThumbnails* thumbnails() const { return thumbs_; }

    void goTo(int index, bool animated);
    void setZoom(double zoom);
    // A horizontal drag over the page by `dx` pixels: pans while zoomed, else turns the page.
    void drag(double dx, double dy);
    void saveCurrent();
    void deleteCurrent();
    void forwardCurrent();

signals:
    void closed();
    void deleted(const QString& messageId);
    void saved(const QString& path);
    // A picture page drew its picture (not a placeholder).
    void pagePainted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Follows the window it covers.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Body;
    class Strip;
    friend class Body;
    friend class Strip;
    void buildBar();
    void showCurrent();
    void placeChildren();
    void close();
    void removeCurrent();

    std::vector<MediaGalleryItem> items_;
    bool gallery_ = true;
    int index_ = 0;
    MediaBubbleServices* services_ = nullptr;
    MessageActionServices* actions_ = nullptr;
    std::function<void(const QString&)> forward_;
    MediaBubbleThumbnails* thumbs_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* caption_ = nullptr;
    QToolButton* delete_ = nullptr;
    QToolButton* forwardButton_ = nullptr;
    QToolButton* save_ = nullptr;
    QWidget* bar_ = nullptr;
    Body* body_ = nullptr;
    Strip* strip_ = nullptr;
    QToolButton* left_ = nullptr;
    QToolButton* right_ = nullptr;
    QLabel* waiting_ = nullptr;
    VideoPlayerView* video_ = nullptr;
    QVariantAnimation* turn_ = nullptr;
    double turnOffset_ = 0;
    double zoom_ = 1;
    QPointF pan_;
    bool deleting_ = false;
    bool announced_ = false;
};

}  // namespace orvo
