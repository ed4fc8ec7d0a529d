#include "app/features/pos/services/till_catalogue.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/settings_queries.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"

#include <QSet>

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
    names.remove(QString());
    QStringList list(names.begin(), names.end());
    list.sort(Qt::CaseSensitive);  // code-unit order: capitals first
    return list;
}

}  // namespace

void TillCatalogue::setProducts(std::vector<Product> products)
{
    products_ = std::move(products);
    invalidate();
}

std::optional<Product> TillCatalogue::productById(const QString& id) const
{
    if (!idIndex_) {
        idIndex_.emplace();
        idIndex_->reserve(static_cast<qsizetype>(products_.size()));
        for (int i = 0; i < static_cast<int>(products_.size()); ++i) idIndex_->insert(products_[i].id, i);
    }
    const auto found = idIndex_->constFind(id);
    if (found == idIndex_->cend()) return std::nullopt;
    return products_[static_cast<size_t>(*found)];
}

void TillCatalogue::selectCategory(const QString& entry)
{
    if (entry == QLatin1String(kAll)) {
        selectedCategory_ = entry;
        parentCategory_.reset();
    } else if (!parentCategory_) {
        selectedCategory_ = entry;
        parentCategory_ = entry;
    } else {
        selectedCategory_ = entry;
    }
    filtered_.reset();
    categories_.reset();
}

void TillCatalogue::setSearchQuery(const QString& query)
{
    if (query == searchQuery_) return;
    searchQuery_ = query;
    filtered_.reset();
}

void TillCatalogue::setWarehouseStock(QHash<QString, qint64> stock)
{
    stock_ = std::move(stock);
    filtered_.reset();
}

void TillCatalogue::invalidate()
{
    filtered_.reset();
    categories_.reset();
    barcodeIndex_.reset();
    idIndex_.reset();
}

bool TillCatalogue::inSelectedCategory(const Product& product) const
{
    if (selectedCategory_ == QLatin1String(kAll)) return true;
    if (!parentCategory_) return categoryOf(product) == selectedCategory_;
    if (selectedCategory_ == *parentCategory_) return categoryOf(product) == *parentCategory_;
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

ProductList TillCatalogue::filteredProducts() const
{
    if (filtered_) return filtered_;
    auto list = std::make_shared<std::vector<Product>>();
    const QString query = searchQuery_.toLower();
    for (const Product& product : products_) {
        if (product.isRecurring || !inSelectedCategory(product)) continue;
        // The query is not trimmed: a leading space is part of what was typed.
        if (!query.isEmpty() && !product.name.toLower().contains(query) &&
            !product.barcode.value_or(QString()).toLower().contains(query)) {
            continue;
        }
        list->push_back(withStock(product));
    }
    filtered_ = std::move(list);
    return filtered_;
}

QStringList TillCatalogue::categories() const
{
    if (categories_) return *categories_;
    QSet<QString> names;
    for (const Product& product : products_) {
        if (product.isRecurring) continue;
        if (!parentCategory_) {
            names.insert(categoryOf(product));
        } else if (categoryOf(product) == *parentCategory_) {
            names.insert(subcategoryOf(product));
        }
    }
    QStringList entries{QString::fromLatin1(kAll)};
    if (parentCategory_) entries << *parentCategory_;
    categories_ = entries + sortedDistinct(std::move(names));
    return *categories_;
}

void TillCatalogue::prepareLookups() const
{
    if (barcodeIndex_) return;
    barcodeIndex_.emplace();
    barcodeIndex_->reserve(static_cast<qsizetype>(products_.size()));
    for (int i = 0; i < static_cast<int>(products_.size()); ++i) {
        const Product& product = products_[static_cast<size_t>(i)];
        if (product.isRecurring || !product.barcode || product.barcode->isEmpty()) continue;
        // The first in catalogue order wins.
        if (!barcodeIndex_->contains(*product.barcode)) barcodeIndex_->insert(*product.barcode, i);
    }
}

std::optional<Product> TillCatalogue::findByBarcode(const QString& code) const
{
    prepareLookups();
    const auto found = barcodeIndex_->constFind(code);
    if (found == barcodeIndex_->cend()) return std::nullopt;
    return withStock(products_[static_cast<size_t>(*found)]);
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
        AppLogger::e(QStringLiteral("Error calculating package quantities for warehouse"), error);
    }
}

}  // namespace orvo
