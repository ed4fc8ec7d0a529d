#include "app/features/inventory/models/inventory_product_model.h"

#include "app/services/money/currency_service.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

namespace orvo {

int InventoryGridMetrics::columns(double width)
{
    int n = std::max(1, static_cast<int>(std::ceil(width / 142.0)));
    while (n > 1 && (width - (n - 1) * kGap) / n < 130.0) --n;
    return n;
}

double InventoryGridMetrics::cellWidth(double width)
{
    const int n = columns(width);
    return std::max(1.0, (width - (n - 1) * kGap) / n);
}

InventoryProductModel::InventoryProductModel(QObject* parent) : QAbstractListModel(parent) {}

void InventoryProductModel::setProducts(std::vector<Product> products)
{
    beginResetModel();
    const bool sameLength = products.size() == products_.size();
    products_ = std::move(products);
    if (!sameLength || displayed_ == 0) {
        displayed_ = std::min<int>(kFirstCount, productCount());
        // A pending step belongs to the old list.
        ++generation_;
        loading_ = false;
    }
    displayed_ = std::min(std::max(displayed_, std::min<int>(kFirstCount, productCount())), productCount());
    priceTexts_.clear();
    costTexts_.clear();
    endResetModel();
}

void InventoryProductModel::setSelection(bool multiSelect, QSet<QString> selected)
{
    multiSelect_ = multiSelect;
    selected_ = std::move(selected);
    if (displayed_ > 0) emit dataChanged(index(0), index(displayed_ - 1), {SelectedRole});
}

void InventoryProductModel::setServicePlans(QHash<QString, ServicePlanSummary> plans)
{
    plans_ = std::move(plans);
    if (displayed_ > 0) emit dataChanged(index(0), index(displayed_ - 1));
}

const ServicePlanSummary* InventoryProductModel::planOf(const QString& productId) const
{
    const auto found = plans_.constFind(productId);
    return found == plans_.cend() || found->planCount == 0 ? nullptr : &*found;
}

const Product* InventoryProductModel::productAt(int row) const
{
    return row >= 0 && row < displayed_ ? &products_[static_cast<size_t>(row)] : nullptr;
}

int InventoryProductModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : displayed_ + (loading_ ? 1 : 0);
}

const QString& InventoryProductModel::cachedText(QHash<QString, QString>& cache, const QString& id, double usd) const
{
    auto found = cache.find(id);
    if (found == cache.end())
        found = cache.insert(id, CurrencyService::formatMainCurrency(CurrencyService::convertFromUSD(usd)));
    return *found;
}

QVariant InventoryProductModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const Product* product = productAt(index.row());
    if (!product) return role == SpinnerRole ? QVariant(true) : QVariant();
    switch (role) {
    case Qt::DisplayRole: return product->name;
    case ProductRole: return QVariant::fromValue(static_cast<const void*>(product));
    case SpinnerRole: return false;
    case SelectedRole: return selected_.contains(product->id);
    case ArchivedRole: return product->deletedAt.has_value();
    case PriceTextRole: return cachedText(priceTexts_, product->id, product->price);
    case CostTextRole: return cachedText(costTexts_, product->id, product->cost);
    case StockTextRole: return QString::number(product->displayStockQuantity);
    default: return {};
    }
}

bool InventoryProductModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !loading_ && displayed_ < productCount();
}

void InventoryProductModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    beginInsertRows({}, displayed_, displayed_);
    loading_ = true;
    endInsertRows();
    emit loadingChanged(true);
    const quint64 generation = generation_;
    QTimer::singleShot(kLoadDelayMs, this, [this, generation] {
        if (generation != generation_ || !loading_) return;
        beginRemoveRows({}, displayed_, displayed_);
        loading_ = false;
        endRemoveRows();
        const int next = std::min(displayed_ + kStep, productCount());
        if (next > displayed_) {
            beginInsertRows({}, displayed_, next - 1);
            displayed_ = next;
            endInsertRows();
        }
        emit loadingChanged(false);
    });
}

}  // namespace orvo

#include "moc_inventory_product_model.cpp"
