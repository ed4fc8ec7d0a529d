#include "app/widgets/tab_place.h"

#include "app/widgets/focus_ring.h"

#include <QApplication>
#include <QPointer>

#include <QLayout>
#include <QList>
#include <QWidget>

#include <algorithm>
#include <initializer_list>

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

// Qt moves a stop in the chain with the run of its own widgets behind it (a
// tab widget with its bar and pages, a spin box with its field). A part
// moved apart from its whole, or put ahead of it, lies outside that run, and
// the next move of the whole cuts the chain into rings of their own: the
// window on one, the moved stops on another, where pages made later never
// come. So each stop moves as its outermost whole that is a stop itself, up
// to the first widget holding one of `anchors` (where the stops are put).
QWidget* wholeOf(QWidget* widget, std::initializer_list<const QWidget*> anchors)
{
    QWidget* whole = widget;
    for (QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        if (std::any_of(anchors.begin(), anchors.end(), [up](const QWidget* a) { return a && up->isAncestorOf(a); }))
            break;
        if (isStop(up)) whole = up;
    }
    return whole;
}

// `stops` as wholes, each once, in the order of their first part.
QList<QWidget*> wholesOf(const QList<QWidget*>& stops, std::initializer_list<const QWidget*> anchors)
{
    QList<QWidget*> wholes;
    for (QWidget* w : stops) {
        if (!isStop(w)) continue;
        QWidget* whole = wholeOf(w, anchors);
        if (!wholes.contains(whole)) wholes << whole;
    }
    return wholes;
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
    // After the whole `before` is part of, not between its parts.
    before = wholeOf(before, {container});
    // In the order the container lays them out; any it does not lay out after.
    QList<QWidget*> inside;
    stopsLaidOut(container->layout(), inside);
    for (QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) stopsOf(w, inside);
    for (QWidget* w : wholesOf(inside, {container})) {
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
    const QList<QWidget*> wholes = wholesOf(stops, {next, before});
    before = wholeOf(before, {next});
    for (QWidget* w : wholes) {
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
    for (QWidget* w : wholesOf(stops, {owner})) {
        if (w->window() != owner->window()) continue;
        QWidget::setTabOrder(before, w);
        before = w;
    }
}

namespace {

// The place a rebuild took the keys from, kept on its container until they are back.
constexpr char kKeysPlace[] = "orvoKeysPlace";
constexpr char kKeysRing[] = "orvoKeysRing";

// Gives the keys to the stop at the kept place once it shows: widgets added
// to a shown layout show a turn later, and become stops as they show.
void giveKeysBack(QPointer<QWidget> container, int turnsLeft)
{
    if (!container || !container->property(kKeysPlace).isValid()) return;
    const qsizetype place = container->property(kKeysPlace).toInt();
    QList<QWidget*> stops = tabStopsLaidOut(container);
    // The old stops linger, hidden, until deleted.
    stops.removeIf([&container](QWidget* w) { return !w->isVisibleTo(container); });
    QWidget* target = place < stops.size() ? stops.at(place) : nullptr;
    if (target && !target->isVisible() && turnsLeft > 0) {
        QMetaObject::invokeMethod(container, [container, turnsLeft] { giveKeysBack(container, turnsLeft - 1); }, Qt::QueuedConnection);
        return;
    }
    const auto reason = Qt::FocusReason(container->property(kKeysRing).toInt());
    container->setProperty(kKeysPlace, QVariant());
    container->setProperty(kKeysRing, QVariant());
    if (target && target->isVisible()) target->setFocus(reason);
}

}  // namespace

void keepFocusAcross(QWidget* container, const std::function<void()>& rebuild)
{
    QWidget* focused = QApplication::focusWidget();
    // Counted as they will be given back: among the stops in sight.
    QList<QWidget*> before = tabStopsLaidOut(container);
    before.removeIf([container](QWidget* w) { return !w->isVisibleTo(container); });
    const qsizetype place = focused && container && container->isAncestorOf(focused) ? before.indexOf(focused) : -1;
    // A rebuild while the keys wait for the last one keeps the place they wait
    // at (where they are meanwhile is where the toolkit put them as the old stop hid).
    if (place >= 0 && !container->property(kKeysPlace).isValid()) {
        container->setProperty(kKeysPlace, int(place));
        container->setProperty(kKeysRing, int(FocusRing::ringsWidget(focused) ? Qt::TabFocusReason : Qt::OtherFocusReason));
    }
    rebuild();
    if (!container || !container->property(kKeysPlace).isValid()) return;
    QPointer<QWidget> guard = container;
    QMetaObject::invokeMethod(container, [guard] { giveKeysBack(guard, 3); }, Qt::QueuedConnection);
}

}  // namespace orvo
