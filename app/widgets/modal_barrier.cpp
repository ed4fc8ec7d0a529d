#include "app/widgets/modal_barrier.h"

#include "app/widgets/navigator.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

namespace orvo {

ModalBarrier::ModalBarrier(QWidget* window, QWidget* page, std::optional<QSize> maximum,
                           std::function<void(const QVariant&)> onClosed)
    : QWidget(window), page_(page), maximum_(maximum), onClosed_(std::move(onClosed))
{
    setObjectName(QStringLiteral("modalBarrier"));
    page_->setParent(this);
    page_->setProperty("role", QStringLiteral("page"));
    page_->setAttribute(Qt::WA_StyledBackground, true);
    window->installEventFilter(this);
    place();
    raise();
    show();
    page_->show();
    // The keys come with it (its first field, else its first button) and go
    // back where they were once it closes.
    opener_ = QApplication::focusWidget();
    if (QWidget* first = Navigator::firstStop(page_)) first->setFocus(Qt::OtherFocusReason);
    else page_->setFocus();
}

ModalBarrier* ModalBarrier::of(const QWidget* page)
{
    return page ? qobject_cast<ModalBarrier*>(page->parentWidget()) : nullptr;
}

void ModalBarrier::close(const QVariant& result)
{
    if (closed_) return;
    closed_ = true;
    const bool hadKeys = isAncestorOf(QApplication::focusWidget());
    hide();
    deleteLater();
    // Before the answer is acted on: what it opens next notes the opener as where the keys were.
    if (hadKeys && opener_ && opener_->isVisible() && opener_->isEnabled()) opener_->setFocus(Qt::OtherFocusReason);
    if (onClosed_) onClosed_(result);
}

void ModalBarrier::keyPressEvent(QKeyEvent* event)
{
    // Escape closes it without a result, as a click beside it does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close({});
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModalBarrier::event(QEvent* event)
{
    // Its Escape before a shortcut of the page behind; a page that answers
    // Escape itself keeps it.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !pageTakesEscape()) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

bool ModalBarrier::pageTakesEscape() const
{
    const QKeySequence escape(Qt::Key_Escape);
    for (const QShortcut* own : page_->findChildren<QShortcut*>())
        if (own->isEnabled() && own->key() == escape) return true;
    for (const QAction* action : page_->findChildren<QAction*>())
        if (action->isEnabled() && action->shortcuts().contains(escape)) return true;
    return false;
}

// Tab goes round the dialog's own stops: the page behind is out of reach while it shows.
bool ModalBarrier::focusNextPrevChild(bool next)
{
    const auto isStop = [this](const QWidget* w) {
        return page_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() &&
               w->isVisibleTo(page_);
    };
    QWidget* from = QApplication::focusWidget();
    if (!from || !page_->isAncestorOf(from)) from = page_;
    QWidget* w = from;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    } while (w != from && !isStop(w));
    if (isStop(w)) w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ModalBarrier::place()
{
    setGeometry(parentWidget()->rect());
    // Like a page in a dialog: as large as allowed, inside the window's insets.
    const QSize limit = (rect().size() - QSize(80, 48)).expandedTo(QSize(0, 0));
    const QSize size = maximum_ ? maximum_->boundedTo(limit) : page_->sizeHint().boundedTo(limit);
    QRect box(QPoint(0, 0), size);
    box.moveCenter(rect().center());
    page_->setGeometry(box);
}

bool ModalBarrier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void ModalBarrier::mousePressEvent(QMouseEvent* event)
{
    if (!page_->geometry().contains(event->position().toPoint())) close({});
}

void ModalBarrier::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 0x8A));
}

}  // namespace orvo

#include "moc_modal_barrier.cpp"
