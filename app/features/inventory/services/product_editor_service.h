// Storing the product that the product page built: a new product (with the
// package choice made for it, both or neither) or an update that leaves the
// stored stock alone unless the user edited it, since a sale may have changed
// it after the page read it. Stateless over the database it is given; used on
// that database's thread.
#pragma once

#include "app/models/product.h"

#include <QString>

#include <optional>

namespace orvo {

class AppDatabase;

// A new product to be made a package of `baseProductId`.
struct PendingPackage {
    QString baseProductId;
    qint64 quantity = 0;
};

class ProductEditorService {
public:
    explicit ProductEditorService(AppDatabase& db) : db_(db) {}

    // Returns the product as stored. Throws BusinessRuleError for a refused
    // barcode, name or package; nothing is stored then.
    [[nodiscard]] Product save(const Product& product, bool stockEdited,
                               const std::optional<PendingPackage>& pending = std::nullopt);
    // The product with its custom fields and image, archived or not.
    [[nodiscard]] std::optional<Product> loadProduct(const QString& id) const;

private:
    AppDatabase& db_;
};

}  // namespace orvo
