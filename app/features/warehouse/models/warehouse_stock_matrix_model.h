// The stock page's matrix: one row per displayed product, one column per
// active warehouse (its display quantity from the product's breakdown, 0
// when not loaded), and last the product's figure for the current selection
// ("Total"). Reads the list model it is given. UI thread; owned by the page.
#pragma once

#include "app/data/tables/stock_tables.h"
#include "app/features/warehouse/services/warehouse_stock_info.h"

#include <QAbstractTableModel>
#include <QHash>

#include <vector>

namespace orvo {

class WarehouseStockListModel;

class WarehouseStockMatrixModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { StockRole = Qt::UserRole + 1, IsTotalRole, ProductIdRole };
    // Header role: the column is the default warehouse's.
    static constexpr int IsDefaultWarehouseRole = Qt::UserRole + 10;

    explicit WarehouseStockMatrixModel(const WarehouseStockListModel& list, QObject* parent = nullptr);

    void setWarehouses(std::vector<db::Warehouse> warehouses);
    void setBreakdowns(QHash<QString, std::vector<WarehouseStockInfo>> breakdowns);
    void addBreakdowns(const QHash<QString, std::vector<WarehouseStockInfo>>& breakdowns);
    void clearBreakdowns();
    // The list's displayed products changed.
    void reset();

    [[nodiscard]] const std::vector<db::Warehouse>& warehouses() const { return warehouses_; }
    [[nodiscard]] bool hasBreakdown(const QString& productId) const { return breakdowns_.contains(productId); }
    [[nodiscard]] qint64 cell(int row, int column) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const WarehouseStockListModel& list_;
    std::vector<db::Warehouse> warehouses_;
    QHash<QString, std::vector<WarehouseStockInfo>> breakdowns_;
};

}  // namespace orvo
