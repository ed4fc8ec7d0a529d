/*
 * Lays out two panes around a divider by a ratio. The divider turns mouse moves into steps along
 * the axis and passes them to dragBy, which clamps the ratio, lays the panes out again and then
 * reports the new ratio. Resizes, a new ratio, a new axis and a changed layout direction end in
 * the same layoutPanes, so the geometry has a single source. The divider also blends its look
 * between resting, hovered and dragged.
 */
#include "app/widgets/split_view_widget.h"

#include "app/theme/app_theme.h"
#include "app/widgets/theme_change.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Keeps a dragged ratio between one and two thirds, so neither pane can be dragged away. Only
// dragBy applies it; a ratio given to the constructor or to setRatio is used as it comes.
double clampRatio(double ratio)
{
    return std::clamp(ratio, 1.0 / 3.0, 2.0 / 3.0);
}

// What the divider draws in one state; animated between states over 150 ms.
struct DividerLook {
    double strip = 4, gripLength = 40, gripThickness = 2;
    QColor stripColor, gripColor;
};

// Scales the alpha the colour already has: alpha 0.5 with opacity 0.4 gives 0.2.
QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Dragging wins over hovering, as both can be true at once.
DividerLook lookFor(bool dragging, bool hovering)
{
    const ThemeData& theme = AppTheme::current();
    const QColor primary = theme.scheme.primary;
    const QColor outline = theme.scheme.outline();
    if (dragging) return {6, 60, 3, withOpacity(primary, 0.4), primary};
    if (hovering) return {5, 50, 3, withOpacity(outline, 0.5), withOpacity(primary, 0.8)};
    return {4, 40, 2, withOpacity(outline, 0.3), withOpacity(primary, 0.6)};
}

// Blends each channel, alpha included, to the nearest whole value: 100 to 201 at 0.5 gives 151.
QColor mix(const QColor& a, const QColor& b, double t)
{
    auto ch = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()), ch(a.alpha(), b.alpha()));
}

}  // namespace

class SplitViewWidget::Divider : public QWidget {
public:
    explicit Divider(SplitViewWidget* owner) : QWidget(owner), owner_(owner)
    {
        setObjectName(QStringLiteral("splitDivider"));
        setMouseTracking(true);
        look_ = lookFor(false, false);
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(150);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        // Runs with t from 0 to 1 and computes the drawn look from the two end looks: from rest to
        // hover the strip is 4.5 wide halfway.
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
            const double f = t.toDouble();
            look_.strip = from_.strip + (to_.strip - from_.strip) * f;
            look_.gripLength = from_.gripLength + (to_.gripLength - from_.gripLength) * f;
            look_.gripThickness = from_.gripThickness + (to_.gripThickness - from_.gripThickness) * f;
            look_.stripColor = mix(from_.stripColor, to_.stripColor, f);
            look_.gripColor = mix(from_.gripColor, to_.gripColor, f);
            update();
        });
        // A theme applied while the divider is shown: its colours come from the theme, not its build.
        ThemeChange::whenApplied(this, [this] {
            // A running blend still aims at the old theme's colours, and its next tick would
            // overwrite the new look.
            animation_->stop();
            look_ = lookFor(dragging_, hovering_);
            update();
        });
    }

    [[nodiscard]] bool isDragging() const { return dragging_; }
    [[nodiscard]] bool isHovering() const { return hovering_; }

    void updateCursor()
    {
        setCursor(owner_->axis() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    }

protected:
    void enterEvent(QEnterEvent*) override { setState(dragging_, true); }
    void leaveEvent(QEvent*) override { setState(dragging_, false); }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        // Global, because the divider moves under the pointer during a drag and local positions
        // would shift with it.
        last_ = event->globalPosition();
        setState(true, hovering_);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!dragging_) return;
        const QPointF now = event->globalPosition();
        const QPointF delta = now - last_;
        last_ = now;
        owner_->dragBy(owner_->axis() == Qt::Horizontal ? delta.x() : delta.y());
    }

    void mouseReleaseEvent(QMouseEvent*) override { setState(false, hovering_); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool horizontal = owner_->axis() == Qt::Horizontal;
        const QRectF area = rect();
        QRectF strip = horizontal ? QRectF(0, 0, look_.strip, area.height()) : QRectF(0, 0, area.width(), look_.strip);
        // Centred: a resting strip of 4 in the 6-pixel divider leaves one pixel free on either
        // side.
        strip.moveCenter(area.center());
        p.fillRect(strip, look_.stripColor);
        QRectF grip = horizontal ? QRectF(0, 0, look_.gripThickness, look_.gripLength)
                                 : QRectF(0, 0, look_.gripLength, look_.gripThickness);
        grip.moveCenter(area.center());
        QPainterPath path;
        path.addRoundedRect(grip, 2, 2);
        p.fillPath(path, look_.gripColor);
    }

private:
    void setState(bool dragging, bool hovering)
    {
        if (dragging == dragging_ && hovering == hovering_) return;
        dragging_ = dragging;
        hovering_ = hovering;
        // Starts from the look on screen, so a change halfway through a blend does not jump. Both
        // ends are set before start because the value handler reads them, and stop comes first
        // because start does nothing on a running animation.
        from_ = look_;
        to_ = lookFor(dragging_, hovering_);
        animation_->stop();
        animation_->start();
    }

    SplitViewWidget* owner_;
    QVariantAnimation* animation_;
    DividerLook look_, from_, to_;
    QPointF last_;
    bool dragging_ = false;
    bool hovering_ = false;
};

SplitViewWidget::SplitViewWidget(QWidget* leftChild, QWidget* rightChild, Qt::Orientation axis, double ratio,
                                 std::function<void(double)> onRatioChanged, QWidget* parent)
    : QWidget(parent), left_(leftChild), right_(rightChild), axis_(axis), ratio_(ratio), givenRatio_(ratio),
      onRatioChanged_(std::move(onRatioChanged))
{
    setObjectName(QStringLiteral("splitView"));
    left_->setParent(this);
    right_->setParent(this);
    divider_ = new Divider(this);
    divider_->updateCursor();
}

// Defined here because the conversion to QWidget needs the complete Divider, which the header only
// declares.
QWidget* SplitViewWidget::divider() const
{
    return divider_;
}

void SplitViewWidget::setRatio(double ratio)
{
    // Compared with the ratio given last, not the current one: after 0.5 was given and the user
    // dragged to 0.6, another 0.5 leaves the drag alone, while 0.4 replaces it.
    if (ratio == givenRatio_) return;
    givenRatio_ = ratio;
    ratio_ = ratio;
    layoutPanes();
}

void SplitViewWidget::setAxis(Qt::Orientation axis)
{
    if (axis == axis_) return;
    axis_ = axis;
    divider_->updateCursor();
    layoutPanes();
}

int SplitViewWidget::extent() const
{
    return axis_ == Qt::Horizontal ? width() : height();
}

void SplitViewWidget::dragBy(double delta)
{
    const int full = extent();
    // Without an extent there is nothing to divide by, and a NaN would pass through the clamp and
    // stay in the ratio.
    if (full <= 0 || !std::isfinite(delta)) return;
    // The first pane is at the right in a right-to-left row: moving the
    // divider right then shrinks it.
    if (axis_ == Qt::Horizontal && layoutDirection() == Qt::RightToLeft) delta = -delta;
    ratio_ = clampRatio(ratio_ + delta / full);
    layoutPanes();
    if (onRatioChanged_) onRatioChanged_(ratio_);
}

void SplitViewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPanes();
}

void SplitViewWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A change of direction brings no resize, so the panes have to be mirrored here.
    if (event->type() == QEvent::LayoutDirectionChange) layoutPanes();
}

void SplitViewWidget::layoutPanes()
{
    const double available = std::max(0, extent() - kDividerExtent);
    const int first = static_cast<int>(std::lround(available * ratio_));
    // The second pane takes the remainder, so rounding leaves no gap: 406 wide at 1/3 gives 400
    // available, then 133 and 267.
    const int second = static_cast<int>(available) - first;
    if (axis_ == Qt::Vertical) {
        left_->setGeometry(0, 0, width(), first);
        divider_->setGeometry(0, first, width(), kDividerExtent);
        right_->setGeometry(0, first + kDividerExtent, width(), second);
        return;
    }
    QRect a(0, 0, first, height());
    QRect d(first, 0, kDividerExtent, height());
    QRect b(first + kDividerExtent, 0, second, height());
    if (layoutDirection() == Qt::RightToLeft) {
        // QRect's right edge is left + width - 1, hence the -1 steps. In the 406-pixel example the
        // first pane covers 273 to 405, the divider 267 to 272 and the second pane 0 to 266.
        a.moveRight(width() - 1);
        d.moveRight(a.left() - 1);
        b.moveLeft(0);
    }
    left_->setGeometry(a);
    divider_->setGeometry(d);
    right_->setGeometry(b);
}

}  // namespace orvo

#include "moc_split_view_widget.cpp"
