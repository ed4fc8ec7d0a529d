/*
 * Holds the loaded orders and warehouse names in memory for the view, replaces both together on a
 * load and announces changes to a row with dataChanged. Busy marks are kept by order id rather
 * than by row, so a mark outlives a reload that moves its order.
 */
#include "app/features/warehouse/pages/transfer_order_list_model.h"

namespace orvo {

void TransferOrderListModel::setOrders(std::vector<db::TransferOrder> orders, QHash<QString, QString> warehouseNames)
{
    beginResetModel();
    orders_ = std::move(orders);
    names_ = std::move(warehouseNames);
    endResetModel();
}

void TransferOrderListModel::replaceOrder(const db::TransferOrder& order)
{
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        if (orders_[i].id != order.id) continue;
        orders_[i] = order;
        emit dataChanged(index(int(i)), index(int(i)));
        return;
    }
}

// The mark is stored even if no row has that id; a repaint is asked for where a row matches.
void TransferOrderListModel::setBusy(const QString& orderId, bool busy)
{
    if (busy) busy_.insert(orderId);
    else busy_.remove(orderId);
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        if (orders_[i].id == orderId) emit dataChanged(index(int(i)), index(int(i)));
    }
}

int TransferOrderListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent means a row, and rows have no children.
    return parent.isValid() ? 0 : int(orders_.size());
}

QVariant TransferOrderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& order = orderAt(index.row());
    if (role == Qt::DisplayRole) return order.transferNumber;
    if (role == Qt::UserRole) return order.id;
    return {};
}

QString TransferOrderListModel::warehouseLabel(const QString& warehouseId) const
{
    return names_.value(warehouseId, QStringLiteral("..."));
}

}  // namespace orvo
