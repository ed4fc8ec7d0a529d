// A product of the catalogue. Price and cost are US dollars whatever the main
// currency (docs/money.md). Converted to and from the `products` row.
#pragma once

#include "app/models/custom_field.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

// Stored by name; any other text reads as product.
enum class ProductType { product, service, consumable };

[[nodiscard]] QString productTypeName(ProductType type);
// Lower-cases the text first: "SERVICE" is service, "gift" is product.
[[nodiscard]] ProductType productTypeFromString(const QString& text);

struct Product {
    QString id;
    std::optional<qint64> remoteId;
    QString name;
    double price = 0.0;
    double cost = 0.0;
    std::optional<QByteArray> image;
    std::optional<QString> barcode;
    std::optional<QString> qrCode;
    std::optional<QString> categoryName;
    std::optional<QString> subcategoryName;
    qint64 stockQuantity = 0;
    qint64 displayStockQuantity = 0;
    bool isActive = true;
    std::vector<CustomField> customFields;
    QStringList vendorIds;
    QStringList vendorIdTypes;
    bool isPushed = false;
    ProductType type = ProductType::product;
    bool isRecurring = false;
    std::optional<QDateTime> deletedAt;

    bool operator==(const Product&) const = default;
};

}  // namespace orvo
