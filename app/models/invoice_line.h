// One line of a stored document with the snapshot of its product. Line
// amounts are in the document's own currency (docs/money.md).
#pragma once

#include "app/models/custom_field.h"
#include "app/models/product.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

// The slimmer product record a document line keeps.
struct InvoiceProduct {
    QString id;
    QString name;
    double price = 0.0;
    double cost = 0.0;
    std::optional<QString> barcode;
    std::optional<QString> qrCode;
    std::optional<QString> categoryName;
    std::optional<QString> subcategoryName;
    qint64 stockQuantity = 0;
    bool isActive = true;
    std::vector<CustomField> customFields;
    QStringList vendorIds;
    bool isPushed = false;

    [[nodiscard]] static InvoiceProduct fromProduct(const Product& product);
    // Back to a catalogue product: a plain, non-recurring product without
    // image, remote id, display stock or vendor id types.
    [[nodiscard]] Product toProduct() const;
    bool operator==(const InvoiceProduct&) const = default;
};

struct InvoiceLine {
    // The stored line's row id; none before the line is stored.
    std::optional<qint64> id;
    InvoiceProduct product;
    qint64 quantity = 0;
    qint64 receivedQuantity = 0;
    double price = 0.0;
    double taxes = 0.0;
    double discountPercent = 0.0;
    double historicalTaxPercentage = 10.0;
    bool historicalTaxIncluded = false;
    QString historicalMainCurrency = QStringLiteral("USD");
    double historicalExchangeRate = 1.0;
    double packCount = 0.0;
    std::optional<QString> packageProductId;
    std::optional<QString> packageProductName;
    std::optional<qint64> quantityPerPack;
    std::optional<QString> notes;
    std::optional<QString> attributeOptions;  // JSON text

    // quantity x price, less the line discount, plus taxes unless included;
    // rounded by the money rule of the line's currency.
    [[nodiscard]] double lineTotal() const;
    // The product name with the pack breakdown of a line sold from a package,
    // e.g. "Water (2 packs + 1 unit)".
    [[nodiscard]] QString displayName() const;
    // A copy in which only the given fields differ.
    [[nodiscard]] InvoiceLine copyWith(std::optional<qint64> newQuantity = std::nullopt,
                                       std::optional<qint64> newReceivedQuantity = std::nullopt,
                                       std::optional<double> newTaxes = std::nullopt) const;
    bool operator==(const InvoiceLine&) const = default;
};

}  // namespace orvo
