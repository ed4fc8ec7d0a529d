#include "app/pages/nav_entry_scroll.h"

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

}  // namespace orvo
