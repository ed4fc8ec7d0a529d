#include "app/features/inventory/services/product_editor_service.h"

#include "app/data/app_database.h"
#include "app/data/data_service/catalogue_data_service.h"
#include "app/data/data_service/model_conversions.h"
#include "app/data/data_service/product_data_service.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/features/packaging/services/packaging_service.h"
#include "app/models/business_rule_error.h"

namespace orvo {

std::optional<Product> ProductEditorService::loadProduct(const QString& id) const
{
    if (id.isEmpty()) return std::nullopt;
    const auto row = db_.products().findByKey(id);
    if (!row) return std::nullopt;
    CatalogueDataService catalogue(db_);
    Product product = convert::product(*row, catalogue.loadProductCustomFields(id));
    // The vendors are the product's live links, not the row's text copy.
    product.vendorIds.clear();
    product.vendorIdTypes.clear();
    for (const Contact& vendor : catalogue.getProductVendors(id)) {
        if (!vendor.id) continue;
        product.vendorIds << *vendor.id;
        product.vendorIdTypes << (vendor.remoteId ? QStringLiteral("postgres") : QStringLiteral("local"));
    }
    return product;
}

Product ProductEditorService::save(const Product& product, bool stockEdited, const std::optional<PendingPackage>& pending)
{
    QString id = product.id;
    {
        sql::Transaction tx(db_.connection());
        ProductDataService products(db_);
        if (id.isEmpty()) {
            id = products.addProduct(product);
            if (pending && !pending->baseProductId.isEmpty())
                PackagingService(db_).createPackage(id, pending->baseProductId, pending->quantity, product.barcode);
        } else {
            Product update = product;
            const auto stored = db_.products().findByKey(id);
            if (!stored) throw BusinessRuleError(QStringLiteral("Product not found"));
            if (!stockEdited) {
                update.stockQuantity = stored->stockQty;
                update.displayStockQuantity = stored->displayStockQty;
            }
            products.updateProduct(update);
        }
        tx.commit();
    }
    auto stored = loadProduct(id);
    if (!stored) throw BusinessRuleError(QStringLiteral("Product not found"));
    return *stored;
}

}  // namespace orvo
