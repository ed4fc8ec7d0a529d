#include "app/pages/nav_entry_scroll.h"

#include "app/widgets/scroll_content_swap.h"

#include <QLayout>

#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>

namespace orvo {

QScrollArea* makeNavEntryScroll(QWidget* parent, const QString& objectName)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical{width:4px;}"));
    return scroll;
}

void swapNavEntries(QScrollArea* scroll, QWidget* entries, QWidget* selected)
{
    const int offset = scroll->verticalScrollBar()->value();
    // Sizes the new list and sets the bar's range from it.
    swapScrollContent(scroll, entries);
    if (entries->layout()) entries->layout()->activate();
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(offset);
    if (!selected) return;
    // Up or down only: a list wider than a narrowing drawer must not slide sideways.
    const int top = selected->mapTo(entries, QPoint(0, 0)).y();
    const int bottom = top + selected->height();
    const int shown = scroll->viewport()->height();
    if (top < bar->value()) bar->setValue(top);
    else if (bottom > bar->value() + shown) bar->setValue(bottom - shown);
}

}  // namespace orvo
