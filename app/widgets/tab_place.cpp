#include "app/widgets/tab_place.h"

#include <QLayout>
#include <QList>
#include <QWidget>

namespace orvo {

namespace {

bool isStop(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// The stops of `widget` and its descendants, the widget first.
void stopsOf(QWidget* widget, QList<QWidget*>& into)
{
    if (widget->isWindow() || into.contains(widget)) return;
    if (isStop(widget)) into << widget;
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (isStop(child) && !child->isWindow() && !into.contains(child)) into << child;
}

// The stops under `layout`, in the order it lays them out.
void stopsLaidOut(QLayout* layout, QList<QWidget*>& into)
{
    if (!layout) return;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) stopsOf(w, into);
        else stopsLaidOut(item->layout(), into);
    }
}

}  // namespace

void keepTabPlace(QWidget* container)
{
    if (!container) return;
    // The stop before the container: not one of its own, old or new.
    QWidget* before = container->previousInFocusChain();
    while (before != container && (container->isAncestorOf(before) || !isStop(before)))
        before = before->previousInFocusChain();
    if (before == container) return;
    // In the order the container lays them out; any it does not lay out after.
    QList<QWidget*> inside;
    stopsLaidOut(container->layout(), inside);
    for (QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) stopsOf(w, inside);
    for (QWidget* w : inside) {
        QWidget::setTabOrder(before, w);
        before = w;
    }
}

void placeTabStopsBefore(const QList<QWidget*>& stops, QWidget* next)
{
    if (!next || stops.isEmpty()) return;
    QWidget* before = next->previousInFocusChain();
    while (before != next && (stops.contains(before) || !isStop(before))) before = before->previousInFocusChain();
    if (before == next) return;
    for (QWidget* w : stops) {
        if (!isStop(w)) continue;
        QWidget::setTabOrder(before, w);
        before = w;
    }
}

QList<QWidget*> tabStopsLaidOut(QWidget* container)
{
    QList<QWidget*> inside;
    if (!container) return inside;
    stopsLaidOut(container->layout(), inside);
    for (QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) stopsOf(w, inside);
    return inside;
}

void placeTabStopsFirst(QWidget* owner, const QList<QWidget*>& stops)
{
    if (!owner) return;
    QWidget* before = owner;
    for (QWidget* w : stops) {
        if (!isStop(w) || w->window() != owner->window()) continue;
        QWidget::setTabOrder(before, w);
        before = w;
    }
}

}  // namespace orvo
