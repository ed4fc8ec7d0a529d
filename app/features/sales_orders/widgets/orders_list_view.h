// The card list of a document list: an OrdersProxyModel painted by an
// OrderCardDelegate, pixel scrolling, and in a grouped list the header of
// the group under the top edge kept pinned there (a tap on it folds the
// group). UI thread; a child of its page.
#pragma once

#include <QListView>

namespace orvo {

class OrderCardDelegate;

class OrdersListView : public QListView {
    Q_OBJECT
public:
    explicit OrdersListView(QWidget* parent = nullptr);

    void setCardDelegate(OrderCardDelegate* delegate);
    // The row of the header drawn pinned at the top; -1 when none is.
    [[nodiscard]] int pinnedHeaderRow() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    OrderCardDelegate* delegate_ = nullptr;
};

}  // namespace orvo
