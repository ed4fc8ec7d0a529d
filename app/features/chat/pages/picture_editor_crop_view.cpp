/*
 * Shows a picture with a crop frame over it and lets the mouse move or resize that frame. The
 * frame is stored in source pixels; scale() and pictureArea() turn it into view coordinates for
 * painting and hit tests, and mouse distances are divided by the same scale on the way back. A
 * press records the grabbed part and the starting frame, each move works out a new frame from that
 * start, and a release ends the drag. With a picture set, clampFrame() closes each change of the
 * frame, keeping it inside the picture and above a minimum size.
 */
#include "app/features/chat/pages/picture_editor_crop_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvo {

PictureEditorCropView::PictureEditorCropView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pictureCropView"));
    setMouseTracking(true);
    setMinimumSize(120, 120);
}

void PictureEditorCropView::setPicture(const QImage& shown, const QSize& source)
{
    shown_ = shown;
    source_ = source;
    // A new picture starts with all of it selected. source_ is already set, as setSquare() skips
    // the frame when the size is empty.
    frame_ = QRectF(QPointF(0, 0), QSizeF(source));
    if (square_) setSquare(true);
    update();
}

void PictureEditorCropView::setSquare(bool square)
{
    square_ = square;
    if (square_ && !source_.isEmpty()) {
        // Shrinks around the centre: a 400 x 300 frame at (0, 0) becomes 300 x 300 at (50, 0).
        // Leaving square mode keeps the frame as it is.
        const double side = std::min(frame_.width(), frame_.height());
        frame_ = QRectF(frame_.center().x() - side / 2, frame_.center().y() - side / 2, side, side);
        clampFrame();
    }
    update();
}

// View pixels per source pixel. With a 16 pixel margin, a 632 x 432 view leaves 600 x 400, so a
// 1200 x 600 picture gets min(0.5, 0.67) = 0.5. Small pictures are enlarged. The 1 for no picture
// keeps divisions by the scale defined.
double PictureEditorCropView::scale() const
{
    if (source_.isEmpty()) return 1;
    const QRectF area = QRectF(rect()).adjusted(16, 16, -16, -16);
    return std::min(area.width() / source_.width(), area.height() / source_.height());
}

QRectF PictureEditorCropView::pictureArea() const
{
    const double s = scale();
    const QSizeF size(source_.width() * s, source_.height() * s);
    // Centres the picture: in that example it is 600 x 300 at (16, 66).
    return {QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

QRectF PictureEditorCropView::frameInView() const
{
    const QRectF area = pictureArea();
    const double s = scale();
    return {area.topLeft() + frame_.topLeft() * s, frame_.size() * s};
}

QRect PictureEditorCropView::cropRect() const
{
    const QRect whole(QPoint(0, 0), source_);
    // Position and size are rounded separately, which can overshoot by a pixel: x 0.5 and width
    // 99.5 become 1 and 100 in a picture 100 wide. The intersection trims the width to 99.
    return QRect(int(std::lround(frame_.x())), int(std::lround(frame_.y())), int(std::lround(frame_.width())),
                 int(std::lround(frame_.height())))
        .intersected(whole);
}

// Call it after setPicture(), which resets the frame to the whole picture.
void PictureEditorCropView::setCropRect(const QRectF& sourceRect)
{
    frame_ = sourceRect;
    if (square_) setSquare(true);
    clampFrame();
    update();
}

void PictureEditorCropView::clampFrame()
{
    if (source_.isEmpty()) return;
    // The minimum is in view pixels, so at scale 0.5 the 24 become 48 source pixels. Capping it at
    // the picture's sides keeps the lower bound of the clamps below from passing the upper one
    // when the picture is tiny.
    const double minSide = std::min({minimumSide / std::max(scale(), 1e-6), double(source_.width()), double(source_.height())});
    double w = std::clamp(frame_.width(), minSide, double(source_.width()));
    double h = std::clamp(frame_.height(), minSide, double(source_.height()));
    if (square_) w = h = std::min(w, h);
    // Position comes after size, since its range depends on it: a frame 400 wide at x 800 in a
    // picture 1000 wide moves to 600.
    const double x = std::clamp(frame_.x(), 0.0, source_.width() - w);
    const double y = std::clamp(frame_.y(), 0.0, source_.height() - h);
    frame_ = QRectF(x, y, w, h);
}

void PictureEditorCropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), Qt::black);
    if (source_.isEmpty()) return;
    const QRectF area = pictureArea();
    // The image is stretched to the area, so its own resolution does not affect where it lands.
    painter.drawImage(area, shown_);
    const QRectF frame = frameInView();
    // The default odd-even fill leaves out what both rectangles cover, so only the part around the
    // frame is dimmed.
    QPainterPath outside;
    outside.addRect(area);
    outside.addRect(frame);
    painter.fillPath(outside, QColor(0, 0, 0, 150));
    painter.setPen(QPen(QColor(255, 255, 255, 110), 1));
    for (int i = 1; i < 3; ++i) {
        const double x = frame.left() + frame.width() * i / 3;
        const double y = frame.top() + frame.height() * i / 3;
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(frame);
    // Corner handles: short thick L shapes.
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap));
    // A third of the shorter side at most, so the arms of neighbouring corners do not meet: a side
    // of 30 gives 10.
    const double arm = std::min(18.0, std::min(frame.width(), frame.height()) / 3);
    const QPointF corners[] = {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()};
    for (const QPointF& c : corners) {
        const double dx = c.x() == frame.left() ? arm : -arm;
        const double dy = c.y() == frame.top() ? arm : -arm;
        painter.drawLine(c, c + QPointF(dx, 0));
        painter.drawLine(c, c + QPointF(0, dy));
    }
}

void PictureEditorCropView::mousePressEvent(QMouseEvent* event)
{
    if (source_.isEmpty() || !isEnabled()) return;
    const QPointF p = event->position();
    const QRectF frame = frameInView();
    const auto near = [&p](const QPointF& c) { return std::hypot(p.x() - c.x(), p.y() - c.y()) <= handleReach; };
    // Corners are tested before the inside, as a handle's reach covers part of it and would
    // otherwise start a move. On a small frame where reaches overlap, the first match in this
    // order wins.
    drag_ = near(frame.topLeft())      ? Drag::topLeft
            : near(frame.topRight())   ? Drag::topRight
            : near(frame.bottomLeft()) ? Drag::bottomLeft
            : near(frame.bottomRight()) ? Drag::bottomRight
            : frame.contains(p)        ? Drag::move
                                       : Drag::none;
    dragStart_ = p;
    frameStart_ = frame_;
}

void PictureEditorCropView::mouseMoveEvent(QMouseEvent* event)
{
    if (drag_ == Drag::none || !(event->buttons() & Qt::LeftButton)) return;
    // Measured from the press, not from the last move, so clamping does not add up: a pointer
    // pushed past the edge and brought back finds the frame under it again.
    const QPointF d = (event->position() - dragStart_) / scale();
    QRectF f = frameStart_;
    if (drag_ == Drag::move) {
        f.translate(d);
    } else {
        const bool left = drag_ == Drag::topLeft || drag_ == Drag::bottomLeft;
        const bool top = drag_ == Drag::topLeft || drag_ == Drag::topRight;
        // Signs are turned so that positive means growth: the top left handle moved by (-10, -4)
        // gives dx 10 and dy 4. In square mode the larger one drives both sides.
        double dx = left ? -d.x() : d.x();
        double dy = top ? -d.y() : d.y();
        if (square_) dx = dy = std::max(dx, dy);
        // The opposite corner stays where it is.
        const double w = std::max(1.0, frameStart_.width() + dx);
        // At least one source pixel, so a handle pulled across the opposite corner cannot turn the
        // frame inside out.
        const double h = std::max(1.0, frameStart_.height() + dy);
        f = QRectF(left ? frameStart_.right() - w : frameStart_.left(), top ? frameStart_.bottom() - h : frameStart_.top(),
                   w, h);
        // Kept within the picture from the fixed corner.
        const double maxW = left ? frameStart_.right() : source_.width() - frameStart_.left();
        const double maxH = top ? frameStart_.bottom() : source_.height() - frameStart_.top();
        double cw = std::min(f.width(), maxW);
        double ch = std::min(f.height(), maxH);
        // The tighter limit rules both sides: 250 x 250 with room for 300 x 200 becomes 200 x 200.
        if (square_) cw = ch = std::min(cw, ch);
        f = QRectF(left ? frameStart_.right() - cw : frameStart_.left(), top ? frameStart_.bottom() - ch : frameStart_.top(),
                   cw, ch);
    }
    frame_ = f;
    // Applies the minimum size, and for a move it is the only step that holds the frame inside the
    // picture.
    clampFrame();
    update();
}

void PictureEditorCropView::mouseReleaseEvent(QMouseEvent*) { drag_ = Drag::none; }

}  // namespace orvo
