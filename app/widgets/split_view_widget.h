// Two panes side by side (or above each other) with a draggable 6-pixel
// divider between them. The first pane takes (extent - 6) x ratio; a drag
// moves the ratio by delta / extent within 1/3 and 2/3 and reports it. The
// first pane sits at the reading start, so in a right-to-left layout it is on
// the right and a drag is mirrored. UI thread; owns both panes.
#pragma once

#include <QWidget>

#include <functional>

namespace orvo {

class SplitViewWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDividerExtent = 6;

    SplitViewWidget(QWidget* leftChild, QWidget* rightChild, Qt::Orientation axis, double ratio,
                    std::function<void(double)> onRatioChanged, QWidget* parent = nullptr);

    // A rebuild with a new ratio: taken only when it differs from the one given last.
    void setRatio(double ratio);
    void setAxis(Qt::Orientation axis);

    [[nodiscard]] double ratio() const { return ratio_; }
    [[nodiscard]] Qt::Orientation axis() const { return axis_; }
    [[nodiscard]] QWidget* divider() const;
    [[nodiscard]] QWidget* leftChild() const { return left_; }
    [[nodiscard]] QWidget* rightChild() const { return right_; }

    // One drag step of `delta` logical pixels along the axis (physical direction).
    void dragBy(double delta);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Divider;

    void layoutPanes();
    [[nodiscard]] int extent() const;

    QWidget* left_;
    QWidget* right_;
    Divider* divider_;
    Qt::Orientation axis_;
    double ratio_;
    double givenRatio_;
    std::function<void(double)> onRatioChanged_;
};

}  // namespace orvo
