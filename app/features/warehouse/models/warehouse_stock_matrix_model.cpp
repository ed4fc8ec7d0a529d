/*
 * Serves the stock grid to Qt views: products down, warehouses across, a total at the end.
 * Products are not stored here: each row number is looked up in the list model, which must outlive
 * this one. Warehouses and per-product breakdowns are pushed in through setters, and each change
 * resets the whole model. Both data() and the total column get their numbers through cell().
 */
#include "app/features/warehouse/models/warehouse_stock_matrix_model.h"

#include "app/l10n/app_localizations.h"

#include "app/features/warehouse/models/warehouse_stock_list_model.h"

namespace orvo {

namespace {

bool arabicActive() { return AppLocalizations::of().localeName() == QLatin1String("ar"); }

}  // namespace

// Keeps a reference to the list and connects to none of its signals, so a change in the list shows
// only after reset() is called.
WarehouseStockMatrixModel::WarehouseStockMatrixModel(const WarehouseStockListModel& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list)
{
}

void WarehouseStockMatrixModel::setWarehouses(std::vector<db::Warehouse> warehouses)
{
    // A full reset, since the warehouses decide the column count and views must drop their old
    // indexes.
    beginResetModel();
    warehouses_ = std::move(warehouses);
    endResetModel();
}

void WarehouseStockMatrixModel::setBreakdowns(QHash<QString, std::vector<WarehouseStockInfo>> breakdowns)
{
    beginResetModel();
    breakdowns_ = std::move(breakdowns);
    endResetModel();
}

void WarehouseStockMatrixModel::addBreakdowns(const QHash<QString, std::vector<WarehouseStockInfo>>& breakdowns)
{
    beginResetModel();
    for (auto it = breakdowns.begin(); it != breakdowns.end(); ++it) {
        // Never read twice within one load: the first answer stays.
        if (!breakdowns_.contains(it.key())) breakdowns_.insert(it.key(), it.value());
    }
    endResetModel();
}

void WarehouseStockMatrixModel::clearBreakdowns() { setBreakdowns({}); }

void WarehouseStockMatrixModel::reset()
{
    // The pair is empty because no rows are kept here; it only makes views ask for the row count
    // and cells again.
    beginResetModel();
    endResetModel();
}

int WarehouseStockMatrixModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : list_.displayedCount();
}

int WarehouseStockMatrixModel::columnCount(const QModelIndex& parent) const
{
    // Two more than the warehouses: with 3 of them there are 5 columns, the product name at 0,
    // warehouses at 1 to 3 and the total at 4.
    return parent.isValid() ? 0 : static_cast<int>(warehouses_.size()) + 2;
}

qint64 WarehouseStockMatrixModel::cell(int row, int column) const
{
    // The column must be 1 or higher, as column 0 holds the name and would give an index below
    // zero further down.
    const Product& product = list_.filteredProduct(row);
    if (column == columnCount() - 1) {
        // The sum of the row's own columns: the page's warehouse choice would
        // otherwise put one warehouse's figure under "Total".
        const auto found = breakdowns_.constFind(product.id);
        // Without a breakdown the warehouse cells are all 0, so the list's own figure is shown
        // instead of a false sum.
        if (found == breakdowns_.constEnd()) return list_.stockAt(row);
        qint64 total = 0;
        // Runs over warehouse columns only, so the recursion is one level deep. Quantities 4, 0
        // and 6 give 10; a breakdown entry for a warehouse without a column is not counted.
        for (int c = 1; c < columnCount() - 1; ++c) total += cell(row, c);
        return total;
    }
    const QString& warehouseId = warehouses_[static_cast<size_t>(column - 1)].id;
    for (const auto& info : breakdowns_.value(product.id)) {
        if (info.warehouseId == warehouseId) return info.displayStockQuantity;
    }
    return 0;
}

QVariant WarehouseStockMatrixModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Product& product = list_.filteredProduct(index.row());
    // Answered before the column is looked at, so a click in whichever column can find its
    // product.
    if (role == ProductIdRole) return product.id;
    if (index.column() == 0) return role == Qt::DisplayRole ? QVariant(product.name) : QVariant();
    const qint64 value = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole: return QString::number(value);
    case StockRole: return value;
    case IsTotalRole: return index.column() == columnCount() - 1;
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    default: return {};
    }
}

QVariant WarehouseStockMatrixModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return {};
    const bool warehouse = section > 0 && section < columnCount() - 1;
    // False for the name and total sections; the range test runs first and keeps the index inside
    // the warehouses.
    if (role == IsDefaultWarehouseRole) return warehouse && warehouses_[static_cast<size_t>(section - 1)].isDefault;
    if (role != Qt::DisplayRole) return {};
    if (section == 0) return (arabicActive() ? QStringLiteral("المنتج") : QStringLiteral("Product"));
    if (!warehouse) return (arabicActive() ? QStringLiteral("الإجمالي") : QStringLiteral("Total"));
    return warehouses_[static_cast<size_t>(section - 1)].name;
}

}  // namespace orvo

#include "moc_warehouse_stock_matrix_model.cpp"
