#include "app/widgets/focus_ring.h"

#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace orvo {

namespace {

QPointer<FocusRing> installed;

bool drawsOwnFocus(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) return true;
    if (qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)) return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
    return false;
}

// The colour just outside the middle of each side of `area` in `parent`
// (just inside it where the parent ends at its edge), as painted now.
QList<QColor> colorsAround(QWidget* parent, const QRect& area)
{
    const QRect room = area.adjusted(-3, -3, 3, 3) & parent->rect();
    const QImage image = parent->grab(room).toImage();
    const qreal scale = image.devicePixelRatio();
    const QRect r = area.translated(-room.topLeft());
    const QRect inImage(QPoint(0, 0), image.deviceIndependentSize().toSize());
    QList<QColor> colors;
    const auto take = [&](QPoint p) {
        if (!inImage.contains(p)) return false;
        colors << image.pixelColor(QPoint(int(p.x() * scale), int(p.y() * scale)));
        return true;
    };
    take({r.center().x(), r.top() - 2});
    take({r.center().x(), r.bottom() + 2});
    take({r.left() - 2, r.center().y()});
    take({r.right() + 2, r.center().y()});
    if (colors.isEmpty()) take({r.center().x(), r.top() + 5});
    return colors;
}

// The theme's focus colour, shaded where needed to stand out 3:1 from
// every colour around the ring.
QColor ringColor(const QList<QColor>& around)
{
    const QColor focus = AppTheme::current().scheme.primary;
    QColor worst = around.isEmpty() ? AppTheme::current().scheme.surface : around.first();
    for (const QColor& c : around)
        if (toneContrast(focus, c) < toneContrast(focus, worst)) worst = c;
    return readableTone(focus, worst, 3.2);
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

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (movesFocus(static_cast<QKeyEvent*>(event)->key())) byKeyboard_ = true;
        break;
    case QEvent::MouseButtonPress:
        byKeyboard_ = false;
        hide();
        break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                              reason == Qt::ShortcutFocusReason || byKeyboard_;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && keyboard && ringsWidget(widget)) follow(widget);
        else if (widget && widget == QApplication::focusWidget()) hide();
        break;
    }
    case QEvent::FocusOut:
        if (watched == target_) hide();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == target_) place();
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

void FocusRing::place()
{
    if (!target_ || !target_->isVisible()) return hide();
    QWidget* parent = target_->parentWidget();
    if (!ring_) {
        ring_ = new QFrame(parent);
        ring_->setObjectName(QStringLiteral("focusRing"));
        ring_->setAttribute(Qt::WA_TransparentForMouseEvents);
        ring_->setFocusPolicy(Qt::NoFocus);
    } else if (ring_->parentWidget() != parent) {
        ring_->setParent(parent);
    }
    // Over the control's own edge, inside its parent: never clipped away by a
    // parent that fits it exactly. Its own sheet, so no page's sheet restyles
    // it, in a colour read against what is painted around it.
    ring_->hide();
    const QColor color = ringColor(colorsAround(parent, target_->geometry()));
    ring_->setStyleSheet(QStringLiteral("QFrame#focusRing { background: transparent; border: 2px solid %1;"
                                        " border-radius: 6px; }")
                             .arg(color.name()));
    ring_->setGeometry(target_->geometry());
    ring_->raise();
    ring_->show();
}

void FocusRing::hide()
{
    target_ = nullptr;
    if (ring_) ring_->hide();
}

}  // namespace orvo
