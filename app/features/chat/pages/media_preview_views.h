// The media preview's two painted views: the page of the focused item
// (picture fitted and zoomable, a video's placeholder, or the error box) and
// the strip of thumbnails with the add tile. They draw what the screen's
// picture cache holds and report taps through callbacks. UI thread; owned
// by MediaPreviewScreen.
#pragma once

#include "app/features/chat/models/attachment_rules.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <vector>

class QToolButton;

namespace orvo {

class MediaPreviewPictures;

class MediaPreviewPages : public QWidget {
public:
    MediaPreviewPages(MediaPreviewPictures& pictures, QWidget* parent);

    void setItems(const std::vector<MediaPreviewItem>* items, int focused);
    std::function<void(int index)> onTurn;
    std::function<void(int index)> onRemove;
    [[nodiscard]] QToolButton* closeButton() const { return close_; }
    [[nodiscard]] double zoom() const { return zoom_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void paintPicture(QPainter& painter, const MediaPreviewItem& item);
    void placeClose();

    MediaPreviewPictures& pictures_;
    const std::vector<MediaPreviewItem>* items_ = nullptr;
    int focused_ = 0;
    double zoom_ = 1.0;
    QPointF pan_;
    QPointF dragFrom_;
    QToolButton* close_ = nullptr;
};

class MediaPreviewStrip : public QWidget {
public:
    static constexpr int tile = 64;
    static constexpr int gap = 8;
    // A tile's picture: inside the tile's one-pixel edge, with round corners.
    static constexpr int picture = tile - 2;
    static constexpr int corner = 8;

    MediaPreviewStrip(MediaPreviewPictures& pictures, QWidget* parent);

    // Draws the tiles' backgrounds, frames and the add tile once for this
    // pixel ratio, so the first strip only copies them.
    static void prepareArt(qreal ratio);

    void setItems(const std::vector<MediaPreviewItem>* items, int focused);
    std::function<void(int index)> onTap;
    std::function<void()> onAdd;
    // The tile's rectangle; the add tile at index count.
    [[nodiscard]] QRect tileRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    MediaPreviewPictures& pictures_;
    const std::vector<MediaPreviewItem>* items_ = nullptr;
    int focused_ = 0;
};

}  // namespace orvo
