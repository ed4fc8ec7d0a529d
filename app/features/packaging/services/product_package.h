// One package relation: `quantity` units of the base product make one package
// product. A plain value made from a `product_packages` row.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvo {

struct ProductPackage {
    qint64 id = 0;
    std::optional<qint64> remoteId;
    QString packageProductId;
    QString baseProductId;
    qint64 quantity = 0;
    std::optional<QString> packageBarcode;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    // The relation's identity: quantity and the rest do not count.
    bool operator==(const ProductPackage& other) const
    {
        return id == other.id && packageProductId == other.packageProductId && baseProductId == other.baseProductId;
    }
    [[nodiscard]] QString toString() const
    {
        return QStringLiteral("ProductPackage(id: %1, packageProductId: %2, baseProductId: %3, quantity: %4)")
            .arg(id)
            .arg(packageProductId, baseProductId)
            .arg(quantity);
    }
};

}  // namespace orvo
