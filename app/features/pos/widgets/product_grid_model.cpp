/*
 * Feeds the view a growing window onto a product list, with cart quantities and price texts cached
 * beside it. The window ends at the smaller of displayed_ and the list's length, and during a load
 * the spinner sits in the row just past it. setProducts swaps the list inside a model reset,
 * setCart signals only rows whose merged quantity changed, and loadMoreIfNeeded shows the spinner,
 * then trades it for product rows when its timer fires.
 */
#include "app/features/pos/widgets/product_grid_model.h"

#include "app/l10n/program_language.h"
#include "app/services/money/currency_service.h"

#include <QSet>
#include <QTimer>

#include <algorithm>

namespace orvo {

ProductGridModel::ProductGridModel(QObject* parent) : QAbstractListModel(parent) {}

QString ProductGridModel::productKey(const Product& product)
{
    // An empty barcode counts as none, so products without one don't merge under a shared key. The
    // prefixes keep barcode 12 apart from id 12.
    if (product.barcode && !product.barcode->isEmpty()) return QStringLiteral("barcode:") + *product.barcode;
    return QStringLiteral("id:") + product.id;
}

quint64 ProductGridModel::cartFingerprint(const CartLines& cart)
{
    // Wrapping unsigned arithmetic on purpose.
    quint64 hash = cart.size();
    for (const CartLine& line : cart) {
        hash = hash * 31 + qHash(line->product.id);
        hash = hash * 31 + static_cast<quint64>(static_cast<qint64>(line->quantity));
        hash = hash * 31 + line->selectedAttributes.size();
    }
    return hash;
}

void ProductGridModel::setProducts(ProductList products)
{
    if (products == products_) return;
    const int oldLength = productCount();
    beginResetModel();
    // The old list stays alive until the reset has ended, since views may hold product pointers
    // into it.
    ProductList shown = std::exchange(products_, std::move(products));
    priceTexts_.clear();
    if (productCount() != oldLength) displayed_ = kFirstCount;
    endResetModel();
    releaseOnWorker(std::move(shown));
}

void ProductGridModel::setCart(const CartLines& cart)
{
    const quint64 hash = cartFingerprint(cart);
    // An empty cart hashes to 0, the initial cartHash_, so the flag is what marks the first call.
    if (hasCartCache_ && hash == cartHash_) return;
    QHash<QString, int> quantities;
    for (const CartLine& line : cart) quantities[productKey(line->product)] += line->quantity;
    // Only the cards whose figure changed repaint: a scan touches one product, not the grid.
    QSet<QString> changed;
    for (auto it = quantities.cbegin(); it != quantities.cend(); ++it)
        if (cartQuantities_.value(it.key(), 0) != it.value()) changed.insert(it.key());
    for (auto it = cartQuantities_.cbegin(); it != cartQuantities_.cend(); ++it)
        if (!quantities.contains(it.key())) changed.insert(it.key());
    // Stored before any signal goes out, because a view answering dataChanged reads the quantity
    // back from here.
    cartQuantities_ = std::move(quantities);
    cartHash_ = hash;
    hasCartCache_ = true;
    if (changed.isEmpty()) return;
    const int shown = std::min(displayed_, productCount());
    for (int row = 0; row < shown; ++row) {
        if (!changed.contains(productKey((*products_)[static_cast<size_t>(row)]))) continue;
        emit dataChanged(index(row), index(row), {CartQuantityRole});
    }
}

int ProductGridModel::cartQuantity(const Product& product) const
{
    return cartQuantities_.value(productKey(product), 0);
}

void ProductGridModel::loadMoreIfNeeded()
{
    if (loading_ || displayed_ >= productCount()) return;
    loading_ = true;
    const int spinnerRow = std::min(displayed_, productCount());
    beginInsertRows({}, spinnerRow, spinnerRow);
    endInsertRows();
    emit loadingChanged(true);
    // The model dies with the grid, and the timer with it.
    QTimer::singleShot(kLoadDelayMs, this, [this] {
        // Worked out afresh, as setProducts may have swapped the list during the delay.
        const int shown = std::min(displayed_, productCount());
        // The spinner goes first because its row number is the one the first new product takes.
        beginRemoveRows({}, shown, shown);
        loading_ = false;
        endRemoveRows();
        const int grown = std::min(displayed_ + kStep, productCount());
        // With 120 products, 100 shown grows to 120 and rows 100 to 119 are inserted. If a
        // 40-product list arrived meanwhile, both counts are 40 and nothing is inserted.
        if (grown > shown) {
            beginInsertRows({}, shown, grown - 1);
            displayed_ = grown;
            endInsertRows();
        }
        emit loadingChanged(false);
    });
}

const Product* ProductGridModel::productAt(int row) const
{
    if (row < 0 || row >= std::min(displayed_, productCount())) return nullptr;
    return &(*products_)[static_cast<size_t>(row)];
}

int ProductGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return std::min(displayed_, productCount()) + (loading_ ? 1 : 0);
}

const QString& ProductGridModel::priceText(const Product& product) const
{
    // The reference returned points into the hash, so it holds only until the next insertion or
    // clear.
    auto found = priceTexts_.find(product.id);
    if (found == priceTexts_.end()) {
        found = priceTexts_.insert(product.id,
                                   CurrencyService::formatMainCurrency(CurrencyService::convertFromUSD(product.price)));
    }
    return *found;
}

QVariant ProductGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const Product* product = productAt(index.row());
    // Answered before the null check, since the spinner cell has no product; it gives an empty
    // value for every other role.
    if (role == SpinnerRole) return product == nullptr;
    if (!product) return {};
    switch (role) {
    case Qt::DisplayRole: return product->name;
    case ProductRole: return QVariant::fromValue(static_cast<const void*>(product));
    case CartQuantityRole: return cartQuantity(*product);
    case PriceTextRole: return priceText(*product);
    case StockTextRole: return QString::number(product->displayStockQuantity);
    // What the painted tile shows beside the name, read with it.
    case Qt::AccessibleDescriptionRole:
        return inProgramLanguage("%1, Stock: %2", "%1، المخزون: %2").arg(priceText(*product)).arg(product->displayStockQuantity);
    default: return {};
    }
}

}  // namespace orvo

#include "moc_product_grid_model.cpp"
