/*
 * Lays two fading strips over a scroll area and shows each one while content remains beyond its
 * edge. The scroll bar's value and range signals, and the viewport's resize and show events, all
 * lead to update(), which reads the bar and the viewport afresh, so no scroll state is kept here.
 * The strips are children of the area and are deleted with it.
 */
#include "app/features/pos/widgets/scroll_edge_hints.h"

#include "app/widgets/till_icons.h"
#include "app/widgets/material_icons.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace orvo {

namespace {

constexpr int kStripHeight = 28;
constexpr int kArrowSize = 20;

// One strip: opaque at its edge, clear towards the content, arrow centred.
class EdgeStrip : public QWidget {
public:
    EdgeStrip(QWidget* parent, QColor fade, bool top) : QWidget(parent), fade_(std::move(fade)), top_(top)
    {
        // Clicks and wheel turns pass through to the content beneath the strip.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(top ? QStringLiteral("scrollHintUp") : QStringLiteral("scrollHintDown"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The gradient starts at the outer edge in both strips: it runs downwards from 0 in the
        // top one and upwards from the full height in the bottom one.
        QLinearGradient g(0, top_ ? 0 : height(), 0, top_ ? height() : 0);
        // The same colour at zero alpha, so only the opacity changes along the strip and not the
        // hue.
        QColor clear = fade_;
        clear.setAlpha(0);
        g.setColorAt(0.0, fade_);
        g.setColorAt(1.0, clear);
        p.fillRect(rect(), g);
        const QColor ink = palette().color(QPalette::WindowText);
        const QPixmap arrow = MaterialIcons::pixmap(top_ ? till_icon::arrowUp : till_icon::arrowDown, ink, kArrowSize, devicePixelRatioF());
        // In a strip 300 wide the arrow starts at x = (300 - 20) / 2 = 140; the bottom one sits at
        // y = 28 - 20 = 8, touching the lower edge.
        p.drawPixmap((width() - kArrowSize) / 2, top_ ? 0 : height() - kArrowSize, arrow);
    }

private:
    QColor fade_;
    bool top_;
};

}  // namespace

ScrollEdgeHints::ScrollEdgeHints(QScrollArea* area, QColor fade)
    : QObject(area), area_(area), viewport_(area->viewport()), up_(new EdgeStrip(area, fade, true)), down_(new EdgeStrip(area, fade, false))
{
    QScrollBar* bar = area_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ScrollEdgeHints::update);
    connect(bar, &QScrollBar::rangeChanged, this, &ScrollEdgeHints::update);
    viewport_->installEventFilter(this);
    // Once more after the first frame, when the content has its real height.
    QTimer::singleShot(0, this, &ScrollEdgeHints::update);
}

bool ScrollEdgeHints::showsUp() const
{
    // Asks for visibility relative to the area, so the answer holds even while the area itself is
    // not on screen.
    return up_->isVisibleTo(area_);
}

bool ScrollEdgeHints::showsDown() const
{
    return down_->isVisibleTo(area_);
}

void ScrollEdgeHints::update()
{
    const QScrollBar* bar = area_->verticalScrollBar();
    const QRect view = area_->viewport()->geometry();
    up_->setGeometry(view.left(), view.top(), view.width(), kStripHeight);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a viewport from 0 and
    // 300 high has bottom 299, and the strip covers rows 272 to 299.
    down_->setGeometry(view.left(), view.bottom() + 1 - kStripHeight, view.width(), kStripHeight);
    // With a range of 0 to 400, value 0 shows only the lower strip, 400 only the upper and 150
    // both; content that fits leaves minimum equal to maximum and shows neither.
    up_->setVisible(bar->value() > bar->minimum());
    down_->setVisible(bar->value() < bar->maximum());
    up_->raise();
    down_->raise();
}

bool ScrollEdgeHints::eventFilter(QObject* watched, QEvent* event)
{
    // Only the stored viewport is compared: while the area is torn down it is no scroll area any more.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && watched == viewport_) update();
    return QObject::eventFilter(watched, event);
}

}  // namespace orvo

#include "moc_scroll_edge_hints.cpp"
