/*
 * Feeds the inventory views with a growing window over a list of products. setProducts and
 * setListing replace source_, rows_ and stock_, then startListing settles how many rows are
 * displayed and copies those into shown_. data and productAt read from shown_, while fetchMore
 * adds a spinner row and later swaps it for the next step of copies. The counter generation_ ties
 * a waiting step to the listing it was started for, and rows_ must be in place before startListing
 * runs because the counts come from it.
 */
#include "app/features/inventory/models/inventory_product_model.h"

#include "app/l10n/program_language.h"
#include "app/services/money/currency_service.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

namespace orvo {

int InventoryGridMetrics::columns(double width)
{
    // For a width of 400 this starts at 3 columns, but (400 - 24) / 3 is about 125, under 130, so
    // the loop drops to 2 columns of 194.
    int n = std::max(1, static_cast<int>(std::ceil(width / 142.0)));
    while (n > 1 && (width - (n - 1) * kGap) / n < 130.0) --n;
    return n;
}

double InventoryGridMetrics::cellWidth(double width)
{
    const int n = columns(width);
    // The lower limit keeps the result positive for a view that has no width yet: width 0 gives
    // one column of 1.
    return std::max(1.0, (width - (n - 1) * kGap) / n);
}

InventoryProductModel::InventoryProductModel(QObject* parent) : QAbstractListModel(parent) {}

void InventoryProductModel::setProducts(std::vector<Product> products)
{
    beginResetModel();
    // Must be taken before the move and the resize below, since it compares the new length with
    // that of the old listing.
    const bool sameLength = products.size() == rows_.size();
    owned_ = std::move(products);
    source_ = &owned_;
    rows_.resize(owned_.size());
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i] = static_cast<int>(i);
    stock_.clear();
    startListing(sameLength);
    endResetModel();
}

void InventoryProductModel::setListing(const std::vector<Product>* source, std::vector<int> rows,
                                       QHash<QString, qint64> stock)
{
    beginResetModel();
    const bool sameLength = rows.size() == rows_.size();
    // A list held from an earlier setProducts is released once the rows come from elsewhere; it
    // has to stay when the source is that very list.
    if (source != &owned_) owned_.clear();
    source_ = source;
    rows_ = std::move(rows);
    stock_ = std::move(stock);
    startListing(sameLength);
    endResetModel();
}

void InventoryProductModel::setStock(QHash<QString, qint64> stock)
{
    // An empty map brings back the products' own figures, because listed reads them afresh from
    // source_. That list must therefore still be alive here.
    stock_ = std::move(stock);
    // Assigned in place: pointers handed out for the shown rows stay valid.
    for (std::size_t row = 0; row < shown_.size(); ++row) shown_[row] = listed(static_cast<int>(row));
    if (displayed_ > 0) emit dataChanged(index(0), index(displayed_ - 1), {ProductRole, StockTextRole});
}

void InventoryProductModel::startListing(bool sameLength)
{
    if (!sameLength || displayed_ == 0) {
        // Reached for a list of another length or when nothing was shown: 1,000 products start at
        // 100, 30 products at 30.
        displayed_ = std::min<int>(kFirstCount, productCount());
        // A pending step belongs to the old list.
        ++generation_;
        loading_ = false;
    }
    // A list of the same length keeps its extent, so 250 displayed rows stay 250 after an edit and
    // the view need not fetch them again. A step already waiting stays valid too, as generation_
    // is unchanged.
    displayed_ = std::min(std::max(displayed_, std::min<int>(kFirstCount, productCount())), productCount());
    shown_.clear();
    shown_.reserve(rows_.size());
    showUpTo(displayed_);
    // The cached texts are keyed by product id alone, so a changed price would go on showing its
    // old text if they were kept.
    priceTexts_.clear();
    costTexts_.clear();
}

Product InventoryProductModel::listed(int row) const
{
    // Two lookups: row is a place in the listing, rows_ gives the position in the source list.
    Product product = (*source_)[static_cast<size_t>(rows_[static_cast<size_t>(row)])];
    if (!stock_.isEmpty()) {
        const qint64 figure = stock_.value(product.id, 0);
        product.stockQuantity = figure;
        product.displayStockQuantity = figure;
    }
    return product;
}

void InventoryProductModel::showUpTo(int count)
{
    // Continues after the last copy and appends within the reserved space, so copies already made
    // do not move.
    for (int row = static_cast<int>(shown_.size()); row < count; ++row) shown_.push_back(listed(row));
}

std::vector<Product> InventoryProductModel::products() const
{
    std::vector<Product> all;
    all.reserve(rows_.size());
    for (int row = 0; row < productCount(); ++row)
        all.push_back(row < static_cast<int>(shown_.size()) ? shown_[static_cast<size_t>(row)] : listed(row));
    return all;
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
    // Naming no roles marks all of them as changed; the plans have no role of their own and are
    // read through planOf.
    if (displayed_ > 0) emit dataChanged(index(0), index(displayed_ - 1));
}

const ServicePlanSummary* InventoryProductModel::planOf(const QString& productId) const
{
    const auto found = plans_.constFind(productId);
    // An entry that counts no plans is treated like a missing one, so callers have a single null
    // case. The pointer leads into plans_ and ends with the next setServicePlans.
    return found == plans_.cend() || found->planCount == 0 ? nullptr : &*found;
}

const Product* InventoryProductModel::productAt(int row) const
{
    // The spinner's row equals displayed_ and so gives null, which is how data recognises it.
    return row >= 0 && row < displayed_ ? &shown_[static_cast<size_t>(row)] : nullptr;
}

int InventoryProductModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : displayed_ + (loading_ ? 1 : 0);
}

const QString& InventoryProductModel::cachedText(QHash<QString, QString>& cache, const QString& id, double usd) const
{
    // The reference returned points into the hash and may not survive the next insertion, so
    // callers use it at once.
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
    // What the painted card shows beside the name, read with it.
    case Qt::AccessibleDescriptionRole:
        return inProgramLanguage("%1, Stock: %2", "%1، المخزون: %2")
            .arg(cachedText(priceTexts_, product->id, product->price))
            .arg(product->displayStockQuantity);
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
    // The spinner takes the row just after the last product: with 100 displayed it is row 100.
    beginInsertRows({}, displayed_, displayed_);
    loading_ = true;
    endInsertRows();
    emit loadingChanged(true);
    // Captured by value to be compared when the timer fires; a listing of another length raises
    // the member meanwhile, and the step is dropped.
    const quint64 generation = generation_;
    QTimer::singleShot(kLoadDelayMs, this, [this, generation] {
        if (generation != generation_ || !loading_) return;
        // The spinner has to go before products are inserted, since the first of them takes the
        // same row number.
        beginRemoveRows({}, displayed_, displayed_);
        loading_ = false;
        endRemoveRows();
        // With 100 shown of 120, next is 120 and rows 100 to 119 are inserted.
        const int next = std::min(displayed_ + kStep, productCount());
        if (next > displayed_) {
            beginInsertRows({}, displayed_, next - 1);
            // The copies must exist before displayed_ grows, because productAt checks its row
            // against displayed_ and then indexes shown_.
            showUpTo(next);
            displayed_ = next;
            endInsertRows();
        }
        emit loadingChanged(false);
    });
}

}  // namespace orvo

#include "moc_inventory_product_model.cpp"
