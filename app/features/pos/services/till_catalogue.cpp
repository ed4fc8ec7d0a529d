/*
 * Turns the product list into what the till shows and looks up. Data passes through three stages:
 * `products_` as read, `sellable_` with recurring products dropped and stock laid over, and
 * `filtered_`, which points into `sellable_` for the chosen category and search. Later stages and
 * the indexes are caches, emptied when an input changes and rebuilt on the next request, unless
 * prepare() or prepareStock() built them beforehand for adopt() or adoptStock() to swap in. Large
 * lists that are replaced are mostly handed to a worker to free.
 */
#include "app/features/pos/services/till_catalogue.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/settings_queries.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/utils/search_text.h"
#include "base/workers/worker_pool.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

namespace {

QString categoryOf(const Product& product)
{
    return product.categoryName.value_or(QString());
}

QString subcategoryOf(const Product& product)
{
    return product.subcategoryName.value_or(QString());
}

QStringList sortedDistinct(QSet<QString> names)
{
    // Products without a category or subcategory put an empty name in the set; it must not become
    // a blank chip.
    names.remove(QString());
    QStringList list(names.begin(), names.end());
    list.sort(Qt::CaseSensitive);  // code-unit order: capitals first
    return list;
}

QHash<QString, int> barcodeIndexOf(const std::vector<Product>& products)
{
    QHash<QString, int> index;
    index.reserve(static_cast<qsizetype>(products.size()));
    for (int i = 0; i < static_cast<int>(products.size()); ++i) {
        const Product& product = products[static_cast<size_t>(i)];
        if (product.isRecurring || !product.barcode || product.barcode->isEmpty()) continue;
        // The first in catalogue order wins. Keyed in Latin digits: a scanner
        // sends those, and older rows may hold a code typed in Arabic digits.
        const QString key = latinNumberText(*product.barcode);
        if (!index.contains(key)) index.insert(key, i);
    }
    return index;
}

QHash<QString, int> idIndexOf(const std::vector<Product>& products)
{
    QHash<QString, int> index;
    index.reserve(static_cast<qsizetype>(products.size()));
    // Recurring products are indexed here too, unlike in the barcode index. With a repeated id the
    // last position wins, because insert overwrites.
    for (int i = 0; i < static_cast<int>(products.size()); ++i) index.insert(products[static_cast<size_t>(i)].id, i);
    return index;
}

// The chips of the top level, or of the category `parent` when drilled in.
QStringList categoriesOf(const std::vector<Product>& products, const std::optional<QString>& parent)
{
    QSet<QString> names;
    for (const Product& product : products) {
        if (product.isRecurring) continue;
        if (!parent) {
            names.insert(categoryOf(product));
        } else if (categoryOf(product) == *parent) {
            // With parent "Drinks", a product in Drinks/Tea adds "Tea" and one in another category
            // adds nothing.
            names.insert(subcategoryOf(product));
        }
    }
    QStringList entries{QString::fromLatin1(TillCatalogue::kAll)};
    if (parent) entries << *parent;
    return entries + sortedDistinct(std::move(names));
}

// Builds the three parallel vectors of a Sellable: names[i] and barcodes[i] belong to products[i].
// Recurring products are skipped before anything is pushed, so the vectors stay in step, but
// positions here differ from those in the catalogue and the indexes must not be used on them.
std::shared_ptr<const TillCatalogue::Sellable> sellableOf(const std::vector<Product>& products,
                                                          const QHash<QString, qint64>& stock)
{
    auto sellable = std::make_shared<TillCatalogue::Sellable>();
    sellable->products.reserve(products.size());
    sellable->names.reserve(products.size());
    sellable->barcodes.reserve(products.size());
    for (const Product& product : products) {
        if (product.isRecurring) continue;
        Product& copy = sellable->products.emplace_back(product);
        // With a map holding only A at 5, A shows 5 and B shows 0; with an empty map both keep
        // their own figures. withStock() follows the same rule, so a scanned product and its grid
        // row agree.
        if (!stock.isEmpty()) {
            const qint64 quantity = stock.value(product.id, 0);
            copy.stockQuantity = quantity;
            copy.displayStockQuantity = quantity;
        }
        sellable->names.push_back(product.name.toLower());
        sellable->barcodes.push_back(latinNumberText(product.barcode.value_or(QString()).toLower()));
    }
    return sellable;
}

}  // namespace

ProductRows::ProductRows(std::vector<Product> products)
{
    auto own = std::make_shared<const std::vector<Product>>(std::move(products));
    rows_.reserve(own->size());
    // The pointers aim into the vector on the heap, which stays put when the shared pointer moves
    // into `owner_`.
    for (const Product& product : *own) rows_.push_back(&product);
    owner_ = std::move(own);
}

void releaseOnWorker(std::shared_ptr<const void> held)
{
    // The lambda is mutable so that reset() can drop the hold inside the task. If someone else
    // still holds the list, only the count goes down and the last holder frees it.
    if (!held) return;
    (void)QtConcurrent::run(orvo::workerPool(), [held = std::move(held)]() mutable { held.reset(); });
}

TillCatalogue::Prepared TillCatalogue::prepare(std::vector<Product> products,
                                               std::optional<QHash<QString, qint64>> stock)
{
    Prepared prepared;
    // The indexes, chips and grid list are all read from `products` and `stock`, so these steps
    // must come before the two moves below. Moving the vector keeps the order, so the stored
    // positions remain valid.
    prepared.barcodeIndex = barcodeIndexOf(products);
    prepared.idIndex = idIndexOf(products);
    prepared.topCategories = categoriesOf(products, std::nullopt);
    if (stock) prepared.sellable = sellableOf(products, *stock);
    prepared.stock = std::move(stock);
    prepared.products = std::make_shared<const std::vector<Product>>(std::move(products));
    return prepared;
}

void TillCatalogue::adopt(Prepared prepared)
{
    releaseHeld();
    // releaseHeld() has left `products_` null, while products() and the look-ups dereference it
    // unchecked; an empty list takes the place of a missing one.
    products_ = prepared.products ? std::move(prepared.products) : std::make_shared<const std::vector<Product>>();
    barcodeIndex_ = std::move(prepared.barcodeIndex);
    idIndex_ = std::move(prepared.idIndex);
    // The prepared chips are those of the top level. While drilled in they would be wrong, so
    // categories() builds the right ones when asked.
    if (parentCategory_) categories_.reset();
    else categories_ = std::move(prepared.topCategories);
    if (prepared.stock) {
        stock_ = std::move(*prepared.stock);
        sellable_ = std::move(prepared.sellable);
    }
}

TillCatalogue::PreparedStock TillCatalogue::prepareStock(Snapshot products, QHash<QString, qint64> stock)
{
    PreparedStock prepared;
    if (products) prepared.sellable = sellableOf(*products, stock);
    prepared.products = std::move(products);
    prepared.stock = std::move(stock);
    return prepared;
}

void TillCatalogue::adoptStock(PreparedStock prepared)
{
    // Compared by address, before anything is moved out. The prepared snapshot is still held here,
    // so another list cannot have its address. If the catalogue was replaced meanwhile, the stock
    // figures are still taken and sellable() lays them over the new products on the next use.
    const bool laidOverThese = prepared.products == products_ && prepared.sellable;
    releaseOnWorker(std::exchange(sellable_, {}));
    releaseOnWorker(std::exchange(filtered_, {}));
    stock_ = std::move(prepared.stock);
    if (laidOverThese) sellable_ = std::move(prepared.sellable);
    // This may be the last hold on an older catalogue, so it is released on the worker as well.
    releaseOnWorker(std::move(prepared.products));
}

void TillCatalogue::releaseHeld()
{
    using Lookups = std::pair<std::optional<QHash<QString, int>>, std::optional<QHash<QString, int>>>;
    // std::exchange leaves the optionals empty, where a plain move would leave them engaged with
    // moved-from hashes that later look-ups would trust.
    releaseOnWorker(std::make_shared<const Lookups>(std::exchange(barcodeIndex_, std::nullopt),
                                                    std::exchange(idIndex_, std::nullopt)));
    releaseOnWorker(std::exchange(filtered_, {}));
    releaseOnWorker(std::exchange(sellable_, {}));
    releaseOnWorker(std::exchange(products_, {}));
}

void TillCatalogue::setProducts(std::vector<Product> products)
{
    releaseHeld();
    products_ = std::make_shared<const std::vector<Product>>(std::move(products));
    // Also clears the chips, which releaseHeld() leaves alone.
    invalidate();
}

std::optional<Product> TillCatalogue::productById(const QString& id) const
{
    if (!idIndex_) idIndex_ = idIndexOf(*products_);
    const auto found = idIndex_->constFind(id);
    if (found == idIndex_->cend()) return std::nullopt;
    return (*products_)[static_cast<size_t>(*found)];
}

void TillCatalogue::selectCategory(const QString& entry)
{
    if (entry == QLatin1String(kAll)) {
        selectedCategory_ = entry;
        parentCategory_.reset();
    } else if (!parentCategory_) {
        // Choosing "Drinks" at the top sets both fields to Drinks. Choosing "Tea" next changes
        // only the selection, and choosing "Drinks" again widens it back to the whole category.
        selectedCategory_ = entry;
        parentCategory_ = entry;
    } else {
        selectedCategory_ = entry;
    }
    // `sellable_` stays, as it does not depend on the category; only the filter and the chips do.
    filtered_.reset();
    categories_.reset();
}

void TillCatalogue::setSearchQuery(const QString& query)
{
    // Setting the same text again keeps the current list object, so the grid does not take it for
    // a new one.
    if (query == searchQuery_) return;
    searchQuery_ = query;
    filtered_.reset();
}

void TillCatalogue::setWarehouseStock(QHash<QString, qint64> stock)
{
    stock_ = std::move(stock);
    releaseOnWorker(std::exchange(sellable_, {}));
    releaseOnWorker(std::exchange(filtered_, {}));
}

void TillCatalogue::invalidate()
{
    sellable_.reset();
    filtered_.reset();
    categories_.reset();
    barcodeIndex_.reset();
    idIndex_.reset();
}

bool TillCatalogue::inSelectedCategory(const Product& product) const
{
    if (selectedCategory_ == QLatin1String(kAll)) return true;
    if (!parentCategory_) return categoryOf(product) == selectedCategory_;
    // The category itself covers all its products, including those without a subcategory.
    if (selectedCategory_ == *parentCategory_) return categoryOf(product) == *parentCategory_;
    // Both levels are compared, since two categories may have subcategories of the same name.
    return categoryOf(product) == *parentCategory_ && subcategoryOf(product) == selectedCategory_;
}

Product TillCatalogue::withStock(const Product& product) const
{
    Product copy = product;
    if (!stock_.isEmpty()) {
        const qint64 quantity = stock_.value(product.id, 0);
        copy.stockQuantity = quantity;
        copy.displayStockQuantity = quantity;
    }
    return copy;
}

const std::shared_ptr<const TillCatalogue::Sellable>& TillCatalogue::sellable() const
{
    if (!sellable_) sellable_ = sellableOf(*products_, stock_);
    return sellable_;
}

ProductList TillCatalogue::filteredProducts() const
{
    if (filtered_) return filtered_;
    const std::shared_ptr<const Sellable>& all = sellable();
    const bool everything = selectedCategory_ == QLatin1String(kAll) && searchQuery_.isEmpty();
    std::vector<const Product*> rows;
    rows.reserve(everything ? all->products.size() : 0);
    // The query is not trimmed: a leading space is part of what was typed.
    const QString query = searchQuery_.toLower();
    // Names are searched with the text as typed, barcodes with its digits in Latin form, matching
    // how sellableOf() stored them.
    const QString codeQuery = latinNumberText(query);
    for (size_t i = 0; i < all->products.size(); ++i) {
        const Product& product = all->products[i];
        if (!everything) {
            if (!inSelectedCategory(product)) continue;
            if (!query.isEmpty() && !all->names[i].contains(query) && !all->barcodes[i].contains(codeQuery)) continue;
        }
        rows.push_back(&product);
    }
    // The list shares ownership of `all`, so a grid still holding it keeps valid rows after a
    // stock or catalogue change replaces `sellable_`.
    filtered_ = std::make_shared<const ProductRows>(all, std::move(rows));
    return filtered_;
}

QStringList TillCatalogue::categories() const
{
    if (!categories_) categories_ = categoriesOf(*products_, parentCategory_);
    return *categories_;
}

void TillCatalogue::prepareLookups() const
{
    if (!barcodeIndex_) barcodeIndex_ = barcodeIndexOf(*products_);
}

std::optional<Product> TillCatalogue::findByBarcode(const QString& code) const
{
    prepareLookups();
    // The code is neither trimmed nor lower-cased, so letters must match in case, unlike in the
    // grid's search. The position found belongs to `products_`, hence the stock is laid over
    // separately.
    const auto found = barcodeIndex_->constFind(latinNumberText(code));
    if (found == barcodeIndex_->cend()) return std::nullopt;
    return withStock((*products_)[static_cast<size_t>(*found)]);
}

bool TillCatalogue::isSystemWalkIn(const Contact& contact)
{
    const QString name = contact.name.trimmed().toLower();
    return name == QLatin1String("walk-in customer") || name == QLatin1String("walk in customer");
}

TillCatalogue::WarehouseStock TillCatalogue::loadPosWarehouseStock(AppDatabase& db)
{
    WarehouseStock result;
    // The warehouse a sale at this till takes its stock from: the settings
    // row's warehouse only while it exists, as the sale itself decides.
    const auto settings = SettingsQueries(db).getSettings();
    if (!settings.empty() && settings.front().defaultWarehouseId &&
        WarehouseQueries(db).getWarehouseById(*settings.front().defaultWarehouseId)) {
        result.warehouseId = *settings.front().defaultWarehouseId;
    } else {
        result.warehouseId = WarehouseService(db).getDefaultWarehouse().id;
    }
    result.stock = WarehouseStockService(db).getProductsByWarehouse(result.warehouseId);
    // Runs after the counted stock is in place, since it works on that map.
    calculatePackageQuantities(db, result.stock);
    AppLogger::i(QStringLiteral("Loaded POS warehouse stock for warehouse %1: %2 products")
                     .arg(result.warehouseId)
                     .arg(result.stock.size()));
    return result;
}

void TillCatalogue::calculatePackageQuantities(AppDatabase& db, QHash<QString, qint64>& stock)
{
    try {
        StockQueries(db).applyPackageFigures(stock);
    } catch (const std::exception& error) {
        // The error ends here, so loadPosWarehouseStock() still returns a result, while failures
        // of its earlier reads reach the caller.
        AppLogger::e(QStringLiteral("Error calculating package quantities for warehouse"), error);
    }
}

}  // namespace orvo
