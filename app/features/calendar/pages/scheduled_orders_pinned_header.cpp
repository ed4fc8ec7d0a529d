/*
 * follow looks up the list's top row, finds that row's header by walking back, and stores its
 * index, which painting and clicks then read. The index is a plain QModelIndex that a model reset
 * does not update, so follow has to run again after a reset as well as after scrolling.
 */
#include "app/features/calendar/pages/scheduled_orders_pinned_header.h"

#include "app/features/calendar/pages/scheduled_order_card_delegate.h"
#include "app/features/calendar/pages/scheduled_orders_proxy.h"

#include <QListView>
#include <QPainter>

namespace orvo {

ScheduledOrdersPinnedHeader::ScheduledOrdersPinnedHeader(ScheduledOrderCardDelegate& delegate,
                                                         ScheduledOrdersProxy& proxy, QWidget* parent)
    : QWidget(parent), delegate_(delegate), proxy_(proxy)
{
    setObjectName(QStringLiteral("pinnedGroupHeader"));
    setCursor(Qt::PointingHandCursor);
}

void ScheduledOrdersPinnedHeader::follow(QListView& list)
{
    const QModelIndex top = list.indexAt(QPoint(4, 2));
    int group = -1;
    if (top.isValid()) group = proxy_.rowAt(top.row()).group;
    // A header cut off by the viewport's edge has a negative top, so the pinned copy already
    // covers it while it scrolls out.
    const bool firstIsHeader = top.isValid() && list.visualRect(top).top() >= 0 &&
                               proxy_.rowAt(top.row()).kind == ScheduledOrdersProxy::Kind::header;
    if (group < 0 || firstIsHeader) {
        hide();
        return;
    }
    // Rows of a group come straight after its header, so the nearest header going up is the right
    // one.
    for (int r = top.row(); r >= 0; --r) {
        if (proxy_.rowAt(r).kind == ScheduledOrdersProxy::Kind::header) {
            headerIndex_ = proxy_.index(r);
            break;
        }
    }
    setGeometry(0, 0, list.viewport()->width(), ScheduledOrderCardDelegate::kHeaderHeight);
    show();
    raise();
    update();
}

void ScheduledOrdersPinnedHeader::paintEvent(QPaintEvent*)
{
    if (!headerIndex_.isValid()) return;
    QPainter p(this);
    delegate_.paintHeader(&p, rect(), headerIndex_);
}

void ScheduledOrdersPinnedHeader::mousePressEvent(QMouseEvent*)
{
    if (headerIndex_.isValid()) proxy_.toggleCollapsed(headerIndex_.data(ScheduledOrdersProxy::GroupLabelRole).toString());
}

}  // namespace orvo
