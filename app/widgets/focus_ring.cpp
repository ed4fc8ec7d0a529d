#include "app/widgets/focus_ring.h"

#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace orvo {

namespace {

QPointer<FocusRing> installed;

constexpr char kOwnFocus[] = "orvoDrawsOwnFocus";

bool drawsOwnFocus(const QWidget* widget)
{
    return widget->property(kOwnFocus).toBool();
}

// Room between a control and its ring, and the ring's stroke.
constexpr int kGap = 1;
constexpr int kStroke = 2;

// What lies under the ring's stroke and on each side of it, as the window
// paints it now (the ring hidden; a parent that paints no background shows
// what is behind it): the middle of each side of `ring` in `parent`.
QList<QColor> colorsUnder(QWidget* parent, const QRect& ring)
{
    QWidget* window = parent->window();
    const QRect inWindow = QRect(parent->mapTo(window, ring.topLeft()), ring.size());
    const QRect room = inWindow.adjusted(-1, -1, 1, 1) & window->rect();
    const QImage image = window->grab(room).toImage();
    const qreal scale = image.devicePixelRatio();
    const QRect r = inWindow.translated(-room.topLeft());
    const QRect inImage(QPoint(0, 0), image.deviceIndependentSize().toSize());
    QList<QColor> colors;
    const auto take = [&](QPoint p) {
        if (inImage.contains(p)) colors << image.pixelColor(QPoint(int(p.x() * scale), int(p.y() * scale)));
    };
    const QPoint middle = r.center();
    for (int depth = -1; depth <= kStroke; ++depth) {
        take({middle.x(), r.top() + depth});
        take({middle.x(), r.bottom() - depth});
        take({r.left() + depth, middle.y()});
        take({r.right() - depth, middle.y()});
    }
    return colors;
}

double worstContrast(const QColor& color, const QList<QColor>& around)
{
    double worst = 21;
    for (const QColor& c : around) worst = std::min(worst, toneContrast(color, c));
    return worst;
}

// The theme's focus colour where it stands out 3:1 from everything under
// and beside the ring (a button filled with that colour included), else
// its shade, else black or white, whichever stands out most.
QColor ringColor(const QList<QColor>& around)
{
    const QColor focus = AppTheme::current().scheme.primary;
    QList<QColor> candidates{focus};
    for (QColor darker = focus, lighter = focus; candidates.size() < 25;) {
        darker = darker.darker(115);
        lighter = lighter.lighter(115);
        candidates << darker << lighter;
    }
    candidates << QColor(Qt::black) << QColor(Qt::white);
    QColor best = focus;
    for (const QColor& c : candidates) {
        if (worstContrast(c, around) >= 3.4) return c;
        if (worstContrast(c, around) > worstContrast(best, around)) best = c;
    }
    return best;
}

// The control's nearest scroll areas show it whole, ring included.
void scrollIntoView(QWidget* widget)
{
    const int margin = kGap + kStroke + 4;
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (up->isWindow()) break;
        auto* area = qobject_cast<QScrollArea*>(up);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget)) continue;
        area->ensureWidgetVisible(widget, margin, margin);
        // Qt shows only a text field's cursor: its whole height too.
        const QRect whole(widget->mapTo(area->widget(), QPoint(0, 0)), widget->size());
        QScrollBar* bar = area->verticalScrollBar();
        const int top = whole.top() - margin;
        const int bottom = whole.bottom() + margin;
        const int seen = area->viewport()->height();
        if (top < bar->value() || bottom - top >= seen) bar->setValue(top);
        else if (bottom >= bar->value() + seen) bar->setValue(bottom - seen + 1);
    }
}

// A multi-line field lets Tab move on (a tab typed in a note or an address
// is never meant; a field that kept Tab trapped the keyboard).
void passTabOn(QObject* object)
{
    if (auto* text = qobject_cast<QPlainTextEdit*>(object)) text->setTabChangesFocus(true);
    else if (auto* rich = qobject_cast<QTextEdit*>(object)) rich->setTabChangesFocus(true);
}

bool movesFocus(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: return true;
    default: return false;
    }
}

}  // namespace

void FocusRing::install(QApplication& app)
{
    if (installed) return;
    installed = new FocusRing(&app);
    app.installEventFilter(installed);
}

QFrame* FocusRing::shown()
{
    return installed && installed->ring_ && installed->ring_->isVisible() ? installed->ring_.data() : nullptr;
}

bool FocusRing::ringsWidget(const QWidget* widget)
{
    return widget && !widget->isWindow() && widget->parentWidget() && !drawsOwnFocus(widget) &&
           widget->objectName() != QLatin1String("focusRing");
}

void FocusRing::setDrawsOwnFocus(QWidget* widget)
{
    widget->setProperty(kOwnFocus, true);
}

void FocusRing::paintCurrentItem(QPainter& painter, const QRect& item, const QList<QColor>& under)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ringColor(under), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(item).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
    painter.restore();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish: passTabOn(watched); break;
    case QEvent::KeyPress:
        if (movesFocus(static_cast<QKeyEvent*>(event)->key())) byKeyboard_ = true;
        break;
    case QEvent::MouseButtonPress:
        // A click sent for a key (Space on a switch) leaves the keyboard's ring.
        if (!event->spontaneous()) break;
        byKeyboard_ = false;
        hide();
        break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                              reason == Qt::ShortcutFocusReason || byKeyboard_;
        auto* widget = qobject_cast<QWidget*>(watched);
        // A widget that marks its own current item brings that item into sight itself (a day's slots are
        // taller than their view: shown whole from the top, they jumped to midnight).
        if (widget && keyboard && widget == QApplication::focusWidget() && !drawsOwnFocus(widget)) scrollIntoView(widget);
        if (widget && keyboard && ringsWidget(widget)) follow(widget);
        else if (widget && widget == QApplication::focusWidget()) hide();
        break;
    }
    case QEvent::FocusOut:
        if (watched == target_) hide();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The control, or a widget between it and the ring's host, moved.
        if (target_ && ring_ && watched->isWidgetType() && watched != ring_ &&
            (watched == target_ || (static_cast<QWidget*>(watched)->isAncestorOf(target_) &&
                                    ring_->parentWidget()->isAncestorOf(static_cast<QWidget*>(watched)))))
            place();
        break;
    case QEvent::Hide:
    case QEvent::Destroy:
        if (watched == target_) hide();
        break;
    default: break;
    }
    return false;
}

void FocusRing::follow(QWidget* target)
{
    target_ = target;
    place();
}

namespace {

// The widget the ring lies in: the control's parent, else the nearest
// ancestor with room for the whole ring (a button filling its row), never
// past a scroll area's viewport (the ring scrolls as the control does).
// `area` comes back in that widget's coordinates.
QWidget* ringHost(const QWidget* target, QRect& area)
{
    QWidget* host = target->parentWidget();
    while (!host->rect().contains(area) && !host->isWindow() && host->parentWidget()) {
        const auto* scroll = qobject_cast<const QAbstractScrollArea*>(host->parentWidget());
        if (scroll && scroll->viewport() == host) break;
        area.translate(host->pos());
        host = host->parentWidget();
    }
    area &= host->rect();
    return host;
}

}  // namespace

void FocusRing::place()
{
    if (!target_ || !target_->isVisible()) return hide();
    const int out = kGap + kStroke;
    QRect area = target_->geometry().adjusted(-out, -out, out, out);
    QWidget* parent = ringHost(target_, area);
    if (!ring_) {
        ring_ = new QFrame(parent);
        ring_->setObjectName(QStringLiteral("focusRing"));
        ring_->setAttribute(Qt::WA_TransparentForMouseEvents);
        ring_->setFocusPolicy(Qt::NoFocus);
    } else if (ring_->parentWidget() != parent) {
        ring_->setParent(parent);
    }
    // Around the control with a pixel of room (over the control's own edge
    // where even its ancestors fit it exactly). Its own sheet, so no page's
    // sheet restyles it, in a colour read against what it covers.
    ring_->hide();
    const QColor color = ringColor(colorsUnder(parent, area));
    ring_->setStyleSheet(QStringLiteral("QFrame#focusRing { background: transparent; border: %2px solid %1;"
                                        " border-radius: 6px; }")
                             .arg(color.name())
                             .arg(kStroke));
    ring_->setGeometry(area);
    ring_->raise();
    ring_->show();
}

void FocusRing::hide()
{
    target_ = nullptr;
    if (ring_) ring_->hide();
}

}  // namespace orvo
