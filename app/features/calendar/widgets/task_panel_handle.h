// The grip strip at the top of the creation panel: dragging it down pulls
// the panel down; a release past 150 pixels, or faster than 500 pixels a
// second downward, dismisses it, anything less springs back over 200 ms.
// An upward drag at rest is ignored. The panel follows through `onOffset`.
// UI thread; owned by the panel.
#pragma once

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace orvo {

class TaskPanelHandle : public QWidget {
public:
    explicit TaskPanelHandle(QWidget* parent = nullptr);

    std::function<void(qreal offset)> onOffset;
    std::function<void()> onDismiss;

    [[nodiscard]] qreal offset() const { return offset_; }
    [[nodiscard]] bool isDragging() const { return dragging_; }
    // The drag itself, in pixels down and pixels a second down at release.
    void dragStart();
    void dragUpdate(qreal dy);
    void dragEnd(qreal velocity);

    static constexpr qreal kDismissDistance = 150;
    static constexpr qreal kDismissSpeed = 500;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setOffset(qreal offset);

    qreal offset_ = 0;
    bool dragging_ = false;
    qreal lastY_ = 0;
    quint64 lastTime_ = 0;
    qreal velocity_ = 0;
    QVariantAnimation* spring_ = nullptr;
};

}  // namespace orvo
