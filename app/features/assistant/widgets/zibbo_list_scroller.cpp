/*
 * Centres a list row by animating the vertical scroll bar, with at most one animation per list,
 * found again by its object name among the list's direct children.
 */
#include "app/features/assistant/widgets/zibbo_list_scroller.h"

#include <QListView>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>

#include <algorithm>

namespace orvo {

// visualRect() is relative to the viewport, so the current scroll value is added; this needs a
// list that scrolls by pixels. Value 200, row centre 350 and viewport height 400 give 350.
int ZibboListScroller::centredValue(const QListView* list, int row) {
    const QScrollBar* bar = list->verticalScrollBar();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    const int target = bar->value() + rect.center().y() - list->viewport()->height() / 2;
    return std::clamp(target, bar->minimum(), bar->maximum());
}

QPropertyAnimation* ZibboListScroller::scrollToCentre(QListView* list, int row) {
    if (list == nullptr || list->model() == nullptr || row < 0 || row >= list->model()->rowCount()) return nullptr;
    QScrollBar* bar = list->verticalScrollBar();
    auto* running = list->findChild<QPropertyAnimation*>(QStringLiteral("zibboScroll"), Qt::FindDirectChildrenOnly);
    if (running != nullptr) {
        running->stop();
        delete running;
    }
    const int target = centredValue(list, row);
    if (target == bar->value()) return nullptr;
    auto* animation = new QPropertyAnimation(bar, "value", list);
    animation->setObjectName(QStringLiteral("zibboScroll"));
    animation->setDuration(durationMilliseconds);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    // The animation deletes itself when it ends, so callers must not keep the returned pointer.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

}  // namespace orvo
