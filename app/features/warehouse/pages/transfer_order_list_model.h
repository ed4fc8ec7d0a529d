// The transfer orders the transfers page lists, newest first, with the names
// of their warehouses from one map per load. Rows being changed are marked
// busy so their buttons do nothing until the step ends. UI thread; owned by
// the page.
#pragma once

#include "app/data/tables/stock_tables.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>

#include <vector>

namespace orvo {

class TransferOrderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setOrders(std::vector<db::TransferOrder> orders, QHash<QString, QString> warehouseNames);
    // One order changed by a step, shown before the next reload.
    void replaceOrder(const db::TransferOrder& order);
    void setBusy(const QString& orderId, bool busy);
    [[nodiscard]] bool isBusy(const QString& orderId) const { return busy_.contains(orderId); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] const db::TransferOrder& orderAt(int row) const { return orders_.at(std::size_t(row)); }
    // A live warehouse's name; "..." for one missing or deleted.
    [[nodiscard]] QString warehouseLabel(const QString& warehouseId) const;

private:
    std::vector<db::TransferOrder> orders_;
    QHash<QString, QString> names_;
    QSet<QString> busy_;
};

}  // namespace orvo
