// The board's cards as a list model: the filtered orders in board order, with
// whether each is selected and whether selection mode is on. Filled by the
// page from KitchenBoardController. UI thread; owned by the page.
#pragma once

#include "app/features/kitchen_display/services/kitchen_order.h"

#include <QAbstractListModel>
#include <QList>

#include <vector>

namespace orvo {

class KitchenOrdersModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setOrders(std::vector<KitchenOrder> orders, const QList<qint64>& selection, bool multiSelect);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

    [[nodiscard]] const KitchenOrder& orderAt(int row) const { return orders_[size_t(row)]; }
    [[nodiscard]] bool isSelected(int row) const { return selection_.contains(orderAt(row).id); }
    [[nodiscard]] bool multiSelect() const { return multiSelect_; }

private:
    std::vector<KitchenOrder> orders_;
    QList<qint64> selection_;
    bool multiSelect_ = false;
};

}  // namespace orvo
