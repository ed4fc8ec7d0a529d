/*
 * Holds the loaded records in all_ and shows a subset through shown_, a list of indexes into it in
 * loaded order. Each setter changes one input and ends in refilter(), which rebuilds shown_ within
 * a model reset, so views never see it half built.
 */
#include "app/features/warehouse/models/stock_adjustment_list_model.h"

#include <QLocale>

namespace orvo {

void StockAdjustmentListModel::setRecords(std::vector<StockAdjustmentRecord> records)
{
    all_ = std::move(records);
    refilter();
}

void StockAdjustmentListModel::setFilterType(const QString& type)
{
    // An unchanged filter returns early and spares the views a reset.
    if (type == filterType_) return;
    filterType_ = type;
    refilter();
}

void StockAdjustmentListModel::setSearchQuery(const QString& query)
{
    if (query == query_) return;
    query_ = query;
    refilter();
}

QString StockAdjustmentListModel::formatDate(const QDateTime& date)
{
    return QLocale(QLocale::English).toString(date, QStringLiteral("MMM d, yyyy h:mm AP"));
}

void StockAdjustmentListModel::refilter()
{
    beginResetModel();
    shown_.clear();
    const QString q = query_.toLower();
    for (size_t i = 0; i < all_.size(); ++i) {
        const auto& r = all_[i];
        // A zero quantity passes neither direction: of 5, 0 and -3, "increase" keeps 5, "decrease"
        // keeps -3 and "all" keeps the three.
        if (filterType_ == QLatin1String("increase") && r.quantity <= 0) continue;
        if (filterType_ == QLatin1String("decrease") && r.quantity >= 0) continue;
        if (!q.isEmpty() && !r.productName.toLower().contains(q) &&
            !r.warehouseName.value_or(QString()).toLower().contains(q) &&
            !r.notes.value_or(QString()).toLower().contains(q)) {
            continue;
        }
        shown_.push_back(i);
    }
    endResetModel();
}

int StockAdjustmentListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant StockAdjustmentListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& r = recordAt(index.row());
    if (role == Qt::DisplayRole) return r.productName;
    // Carries the row number, which recordAt() takes, not the record itself.
    if (role == RecordRole) return QVariant::fromValue(static_cast<qlonglong>(index.row()));
    return {};
}

}  // namespace orvo

#include "moc_stock_adjustment_list_model.cpp"
