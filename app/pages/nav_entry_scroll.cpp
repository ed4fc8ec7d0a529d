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
    scroll->verticalScrollBar()->setValue(offset);
    if (selected) scroll->ensureWidgetVisible(selected, 0, 0);
}

}  // namespace orvo
