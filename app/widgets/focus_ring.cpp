#include "app/widgets/focus_ring.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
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
    // parent that fits it exactly.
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
