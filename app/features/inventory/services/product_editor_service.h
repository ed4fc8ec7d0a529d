// Storing the product that the product page built: a new product (with the
// package choice made for it, both or neither) or an update that leaves the
// stored stock alone unless the user edited it, since a sale may have changed
// it after the page read it. Stateless over the database it is given; used on
// that database's thread.
#pragma once

#include "app/models/product.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

#include <optional>

namespace orvo {

class AppDatabase;

// Fields the user changed on a page whose product was changed meanwhile
// (by a sync or another page) to something else: the save stops until the
// user picks whose value stays.
class ProductChangedElsewhere : public std::runtime_error {
public:
    explicit ProductChangedElsewhere(QStringList fields)
        : std::runtime_error("the product was changed on another device"), fields_(std::move(fields))
    {
    }
    [[nodiscard]] const QStringList& fields() const { return fields_; }

private:
    QStringList fields_;
};

// What a save does with fields changed both on the page and elsewhere.
enum class ChangedElsewhere { ask, keepMine, takeTheirs };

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
    // An edit of a stored product: only the fields where `edited` differs from
    // `base` (the product as the page read it) are written over what is stored
    // now. A field changed both here and, since `base`, elsewhere throws
    // ProductChangedElsewhere under `ask`; nothing is stored then.
    [[nodiscard]] Product saveEdit(const Product& base, const Product& edited, bool stockEdited,
                                   ChangedElsewhere changedElsewhere = ChangedElsewhere::ask);
    // The product with its custom fields and image, archived or not.
    [[nodiscard]] std::optional<Product> loadProduct(const QString& id) const;

private:
    AppDatabase& db_;
};

}  // namespace orvo
