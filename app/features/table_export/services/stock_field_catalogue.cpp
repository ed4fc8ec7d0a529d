/*
 * Keeps one static table of column keys and captions, and derives from it the ordered key list and
 * the caption lookup. The picker's groups name their keys separately and take only the captions
 * from that lookup. Each derived form is built on its first call and kept for the life of the
 * process, so the returned references stay valid.
 */
#include "app/features/table_export/services/stock_field_catalogue.h"

#include <QHash>

namespace orvo {

namespace {

struct Entry {
    const char* key;
    const char* label;
};

// The order here is the column order of the exported files and differs from the picker's: price
// and cost come before the stock fields here, but after them in groups(). A new key also needs a
// place in groups() to be offered, and a value in stock_fields_export.cpp, where a key without one
// gives a blank cell.
const Entry kEntries[] = {
    {"id", "Product ID"},
    {"remoteId", "Remote ID"},
    {"name", "Product Name"},
    {"barcode", "Barcode"},
    {"qrCode", "QR Code"},
    {"categoryName", "Category"},
    {"subcategoryName", "Subcategory"},
    {"price", "Price"},
    {"cost", "Cost"},
    {"stockQuantity", "Stock Quantity"},
    {"displayStockQuantity", "Display Stock Quantity"},
    {"stockManuallyAdjusted", "Stock Manually Adjusted"},
    {"minStockLevel", "Min Stock Level"},
    {"maxStockLevel", "Max Stock Level"},
    {"reorderPoint", "Reorder Point"},
    {"type", "Type"},
    {"isActive", "Is Active"},
    {"isRecurring", "Is Recurring"},
    {"isPushed", "Is Pushed"},
    {"vendorIds", "Vendor IDs"},
    {"vendorIdTypes", "Vendor ID Types"},
    {"updatedAt", "Updated At"},
    {"deletedAt", "Deleted At"},
    {"customFields", "Custom Fields"},
    {"image", "Image (Base64)"},
};

FieldGroup group(const char* title, std::initializer_list<const char*> keys)
{
    FieldGroup g{QString::fromLatin1(title), {}};
    for (const char* key : keys) {
        const QString k = QString::fromLatin1(key);
        g.fields.push_back({k, StockFieldCatalogue::label(k),
                            k == QLatin1String("image") ? QStringLiteral("Large file size warning") : QString()});
    }
    return g;
}

}  // namespace

const QStringList& StockFieldCatalogue::keys()
{
    static const QStringList all = [] {
        QStringList out;
        for (const Entry& e : kEntries) out << QString::fromLatin1(e.key);
        return out;
    }();
    return all;
}

QString StockFieldCatalogue::label(const QString& key)
{
    static const QHash<QString, QString> labels = [] {
        QHash<QString, QString> out;
        for (const Entry& e : kEntries) out.insert(QString::fromLatin1(e.key), QString::fromLatin1(e.label));
        return out;
    }();
    // An unknown key gives an empty caption, not an error, so a misspelt key in groups() would
    // appear as a field without a label.
    return labels.value(key);
}

const std::vector<FieldGroup>& StockFieldCatalogue::groups()
{
    static const std::vector<FieldGroup> all{
        group("Basic Information", {"id", "remoteId", "name", "barcode", "qrCode", "categoryName", "subcategoryName"}),
        group("Stock", {"stockQuantity", "displayStockQuantity", "stockManuallyAdjusted", "minStockLevel",
                        "maxStockLevel", "reorderPoint"}),
        group("Pricing", {"price", "cost"}),
        group("Product Metadata", {"type", "isActive", "isRecurring", "isPushed"}),
        group("Vendor", {"vendorIds", "vendorIdTypes"}),
        group("Timestamps", {"updatedAt", "deletedAt"}),
        group("Custom Fields", {"customFields", "image"}),
    };
    return all;
}

QSet<QString> StockFieldCatalogue::requiredKeys()
{
    return {QStringLiteral("id"), QStringLiteral("name")};
}

}  // namespace orvo
