/*
 * Stores products inside one transaction for each save and returns them as read back after the
 * commit. A new product, with its package if there is one, and a plain update go through save. An
 * edit through saveEdit is a three-way merge between the product as the page read it, the page's
 * version and what is stored now, driven by the kFields table. Both rely on loadProduct, and an
 * exception leaves before the commit.
 */
#include "app/features/inventory/services/product_editor_service.h"

#include "app/data/app_database.h"
#include "app/data/data_service/catalogue_data_service.h"
#include "app/data/data_service/model_conversions.h"
#include "app/data/data_service/product_data_service.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/features/packaging/services/packaging_service.h"
#include "app/models/business_rule_error.h"

#include <cmath>

namespace orvo {

// An empty id, which marks a product not yet stored, gives none without a query.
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
        // vendorIds and vendorIdTypes run in parallel, with entry i of one describing entry i of
        // the other. A vendor without an id is skipped for both, so they stay the same length.
        if (!vendor.id) continue;
        product.vendorIds << *vendor.id;
        product.vendorIdTypes << (vendor.remoteId ? QStringLiteral("postgres") : QStringLiteral("local"));
    }
    return product;
}

// An empty id adds the product; otherwise the stored one is updated. The pending package matters
// only when adding.
Product ProductEditorService::save(const Product& product, bool stockEdited, const std::optional<PendingPackage>& pending)
{
    QString id = product.id;
    {
        // Covers the product and its package together, so a refused package does not leave a lone
        // product behind. The block ends before the product is read back.
        sql::Transaction tx(db_.connection());
        ProductDataService products(db_);
        if (id.isEmpty()) {
            // A package's stock follows its base product: it opens with none of its own.
            Product made = product;
            if (pending && !pending->baseProductId.isEmpty()) made.stockQuantity = made.displayStockQuantity = 0;
            id = products.addProduct(made);
            // Comes after addProduct because the package row needs the new product's id.
            if (pending && !pending->baseProductId.isEmpty())
                PackagingService(db_).createPackage(id, pending->baseProductId, pending->quantity, product.barcode);
        } else {
            Product update = product;
            const auto stored = db_.products().findByKey(id);
            if (!stored) throw BusinessRuleError(QStringLiteral("Product not found"));
            // If the page read a stock of 10 and a sale has since made it 9, renaming the product
            // must keep 9, so the stored amounts replace the page's older ones.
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

namespace {

// One field of the page, as the user names it, and how it is compared and carried.
struct EditedField {
    // The name is what the user sees in a clash. The two functions are plain pointers, so the
    // lambdas that fill them cannot capture anything.
    const char* name;
    bool (*same)(const Product&, const Product&);
    void (*take)(Product& to, const Product& from);
};

// The tolerance grows with the amount: 1e-9 up to 1, and 1e-6 at 1000. So 0.1 + 0.2 and 0.3 count
// as equal, and rounding noise is not taken for an edit.
bool closeAmount(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
}

// For members compared exactly and copied alone. Price and cost are written out because they need
// closeAmount, and vendors because two lists must move together.
#define ORVO_FIELD(label, member)                                                                  \
    EditedField                                                                                    \
    {                                                                                              \
        label, [](const Product& a, const Product& b) { return a.member == b.member; },            \
            [](Product& to, const Product& from) { to.member = from.member; }                      \
    }

// An edit to a product member that is neither listed here nor handled by name in saveEdit is not
// carried over: the stored value stays.
const EditedField kFields[] = {
    ORVO_FIELD("Name", name),
    {"Price", [](const Product& a, const Product& b) { return closeAmount(a.price, b.price); },
     [](Product& to, const Product& from) { to.price = from.price; }},
    {"Cost", [](const Product& a, const Product& b) { return closeAmount(a.cost, b.cost); },
     [](Product& to, const Product& from) { to.cost = from.cost; }},
    ORVO_FIELD("Barcode", barcode),
    ORVO_FIELD("QR code", qrCode),
    ORVO_FIELD("Picture", image),
    ORVO_FIELD("Category", categoryName),
    ORVO_FIELD("Subcategory", subcategoryName),
    ORVO_FIELD("Status", isActive),
    ORVO_FIELD("Custom fields", customFields),
    {"Vendors", [](const Product& a, const Product& b) { return a.vendorIds == b.vendorIds; },
     [](Product& to, const Product& from) {
         to.vendorIds = from.vendorIds;
         to.vendorIdTypes = from.vendorIdTypes;
     }},
    ORVO_FIELD("Type", type),
    ORVO_FIELD("Recurring", isRecurring),
};

#undef ORVO_FIELD

}  // namespace

// Take a base price of 5 and 6 on the page. Stored 5 becomes 6; stored 6 is no clash, as both
// sides agree; stored 7 is one. If the page still has 5, a stored 7 stays.
Product ProductEditorService::saveEdit(const Product& base, const Product& edited, bool stockEdited,
                                       ChangedElsewhere changedElsewhere)
{
    {
        sql::Transaction tx(db_.connection());
        const auto current = loadProduct(edited.id);
        if (!current) throw BusinessRuleError(QStringLiteral("Product not found"));
        Product merged = *current;
        QStringList clashing;
        for (const EditedField& f : kFields) {
            if (f.same(edited, base)) continue;  // not changed on the page: what is stored now stays
            if (!f.same(*current, base) && !f.same(*current, edited)) {
                clashing << QString::fromLatin1(f.name);
                // Under keepMine the page's value goes on to be taken. Otherwise merged keeps the
                // stored one, which is the result for takeTheirs.
                if (changedElsewhere != ChangedElsewhere::keepMine) continue;
            }
            f.take(merged, edited);
        }
        // Thrown only after the loop, so the exception names all the clashing fields at once and
        // not just the first.
        if (!clashing.isEmpty() && changedElsewhere == ChangedElsewhere::ask) throw ProductChangedElsewhere(clashing);
        // Stock is outside the table and is not checked for clashes: an edited amount replaces the
        // stored one, an unedited one leaves it as merged took it from current.
        if (stockEdited) {
            merged.stockQuantity = edited.stockQuantity;
            merged.displayStockQuantity = edited.displayStockQuantity;
        }
        merged.deletedAt = edited.deletedAt;
        // A page with nothing changed writes nothing, so it stamps no edit that would travel.
        if (!(merged == *current)) ProductDataService(db_).updateProduct(merged);
        tx.commit();
    }
    auto stored = loadProduct(edited.id);
    if (!stored) throw BusinessRuleError(QStringLiteral("Product not found"));
    return *stored;
}

}  // namespace orvo
