// What hangs off a product besides its row: custom fields, vendor links,
// categories (texts on the products) and images. Writes reach the caller on
// failure, so a product save never reports success over a lost part.
// Stateless over the database it is given; used on that database's thread.
#pragma once

#include "app/models/contact.h"
#include "app/models/custom_field.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class CatalogueDataService {
public:
    explicit CatalogueDataService(AppDatabase& db) : db_(db) {}

    // Product id -> its fields, from one query. A failure is logged: empty.
    [[nodiscard]] std::map<QString, std::vector<CustomField>> loadAllProductCustomFields() const;
    // A failure is logged and thrown: an empty list read for a failed one
    // would be saved back as the product's fields.
    [[nodiscard]] std::vector<CustomField> loadProductCustomFields(const QString& productId) const;
    // Deletes stored fields missing from `fields`, inserts new ones and updates
    // the rest (list position = sort order); a field name new to this product
    // is given, empty, to every other live product lacking it.
    void saveProductCustomFields(const QString& productId, const std::vector<CustomField>& fields);
    qint64 addProductCustomField(const QString& productId, const CustomField& field);
    void updateProductCustomField(const CustomField& field);
    void deleteProductCustomField(qint64 fieldId);

    // Removes links missing from `contactIds`, adds new ones.
    void updateProductVendors(const QString& productId, const QStringList& contactIds);
    // A removed link of the same pair comes back to life.
    void addProductVendor(const QString& productId, const QString& contactId);
    void removeProductVendor(const QString& productId, const QString& contactId);
    // Contacts of the live links, by name. A failure is logged and thrown.
    [[nodiscard]] std::vector<Contact> getProductVendors(const QString& productId) const;

    [[nodiscard]] QStringList loadCategories() const;
    [[nodiscard]] QStringList getSubcategoriesByCategory(const QString& category) const;
    [[nodiscard]] std::vector<QVariantMap> getCategoriesWithCounts() const;
    [[nodiscard]] std::vector<QVariantMap> getSubcategoriesWithCounts(const QString& category) const;
    // Renamed products are marked for sync and a product sync is asked for.
    int renameCategory(const QString& oldName, const QString& newName);
    int renameSubcategory(const QString& category, const QString& oldName, const QString& newName);

    // A failure is logged: none.
    [[nodiscard]] std::optional<QByteArray> loadProductImage(const QString& productId) const;
    // A picked image (a file, or ":/..." resource for "assets/" paths) resized
    // to 200 pixels wide: PNG when it has transparency, else JPEG at quality
    // 85. Bytes that are no image come back unchanged. Throws when unreadable.
    [[nodiscard]] static QByteArray processImagePreserveTransparency(const QString& path);
    [[nodiscard]] static QByteArray processImageBytes(const QByteArray& bytes);

private:
    AppDatabase& db_;
};

}  // namespace orvo
