/*
 * Replaces the whole card list in one model reset and answers row count, number and id from it; a
 * new selection also reaches the views only through that reset.
 */
#include "app/features/kitchen_display/pages/kitchen_orders_model.h"

namespace orvo {

void KitchenOrdersModel::setOrders(std::vector<KitchenOrder> orders, const QList<qint64>& selection, bool multiSelect)
{
    beginResetModel();
    orders_ = std::move(orders);
    selection_ = selection;
    multiSelect_ = multiSelect;
    endResetModel();
}

int KitchenOrdersModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(orders_.size());
}

QVariant KitchenOrdersModel::data(const QModelIndex& index, int role) const
{
    // orderAt() indexes unchecked, so the row is bounded here first.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const KitchenOrder& order = orderAt(index.row());
    if (role == Qt::DisplayRole) return QStringLiteral("#") + order.number();
    if (role == Qt::UserRole) return order.id;
    return {};
}

}  // namespace orvo
