// The table form of a document list over the same OrdersProxyModel as the
// cards: reference, type badge, date, customer, item count, total, status
// badge and a three-dot menu whose entries come from OrdersTableRules.
// Reports row taps and menu choices by row. Shared by the sales and
// purchase lists. UI thread; a child of its page.
#pragma once

#include "app/widgets/document_list/orders_table_rules.h"

#include <QTableView>

#include <functional>

namespace orvo {

class OrdersTableView : public QTableView {
    Q_OBJECT
public:
    using CallbacksOf = std::function<OrdersTableCallbacks(const Invoice&)>;

    explicit OrdersTableView(CallbacksOf callbacksOf, QWidget* parent = nullptr);

    [[nodiscard]] std::vector<OrdersTableEntry> entriesOf(int row) const;
    // Runs what choosing `value` in the row's menu runs.
    void chooseEntry(int row, const QString& value);
    // The row under the pointer, shaded whole; -1 for none.
    [[nodiscard]] int hoveredRow() const { return hoveredRow_; }

signals:
    void rowTapped(int row);
    void entryChosen(int row, const QString& value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void openMenu(int row, const QPoint& at);

    void setHoveredRow(int row);

    CallbacksOf callbacksOf_;
    int hoveredRow_ = -1;
};

}  // namespace orvo
