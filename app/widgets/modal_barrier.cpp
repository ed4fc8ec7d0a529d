#include "app/widgets/modal_barrier.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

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
    page_->setFocus();
}

ModalBarrier* ModalBarrier::of(const QWidget* page)
{
    return page ? qobject_cast<ModalBarrier*>(page->parentWidget()) : nullptr;
}

void ModalBarrier::close(const QVariant& result)
{
    if (closed_) return;
    closed_ = true;
    hide();
    deleteLater();
    if (onClosed_) onClosed_(result);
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
