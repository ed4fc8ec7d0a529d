// The picture editor's crop view: the picture fitted into the view, the
// area outside the frame dimmed, a frame with four corner handles. Dragging
// a handle resizes the frame, dragging inside moves it; in square mode the
// frame keeps a 1:1 ratio. The frame is kept in the source picture's pixels,
// so the cut is exact whatever size the picture is shown at. UI thread.
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

namespace orvo {

class PictureEditorCropView : public QWidget {
public:
    static constexpr int handleReach = 22;  // logical pixels around a corner
    static constexpr double minimumSide = 24;  // logical pixels of the frame

    explicit PictureEditorCropView(QWidget* parent = nullptr);

    // `shown` is the picture as drawn (any size), `source` its real size.
    void setPicture(const QImage& shown, const QSize& source);
    void setSquare(bool square);
    [[nodiscard]] bool isSquare() const { return square_; }
    [[nodiscard]] bool hasPicture() const { return !source_.isEmpty(); }
    // The frame in source pixels, within the picture.
    [[nodiscard]] QRect cropRect() const;
    void setCropRect(const QRectF& sourceRect);
    // Where the picture is drawn and the frame, in view coordinates.
    [[nodiscard]] QRectF pictureArea() const;
    [[nodiscard]] QRectF frameInView() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, move, topLeft, topRight, bottomLeft, bottomRight };
    [[nodiscard]] double scale() const;
    void clampFrame();

    QImage shown_;
    QSize source_;
    QRectF frame_;  // source pixels
    bool square_ = false;
    Drag drag_ = Drag::none;
    QPointF dragStart_;
    QRectF frameStart_;
};

}  // namespace orvo
