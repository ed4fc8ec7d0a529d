// The header of the group the top card belongs to, painted over the top of
// the scheduled orders list while that header itself has scrolled away; a
// click on it folds or unfolds the group. A child of the list's viewport,
// owned by it; UI thread.
#pragma once

#include <QModelIndex>
#include <QWidget>

class QListView;

namespace orvo {

class ScheduledOrderCardDelegate;
class ScheduledOrdersProxy;

class ScheduledOrdersPinnedHeader : public QWidget {
public:
    ScheduledOrdersPinnedHeader(ScheduledOrderCardDelegate& delegate, ScheduledOrdersProxy& proxy, QWidget* parent);

    // Shown over `list` with the header of its top card's group, hidden when
    // the list is not grouped or the top row is a header in full view.
    void follow(QListView& list);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ScheduledOrderCardDelegate& delegate_;
    ScheduledOrdersProxy& proxy_;
    QModelIndex headerIndex_;
};

}  // namespace orvo
