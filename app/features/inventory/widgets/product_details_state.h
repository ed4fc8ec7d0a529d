// What the product page edits, apart from its widgets: the field texts, the
// flags and lists, the change snapshot that the unsaved-changes guard compares
// against, and the product to store built from them. Plain value; the page
// owns one. UI thread.
#pragma once

#include "app/features/packaging/services/product_package.h"
#include "app/models/product.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

// The nine texts as the fields show them, untrimmed.
struct ProductFormTexts {
    QString name;
    QString sku;
    QString qr;
    QString price;
    QString cost;
    QString category;
    QString subcategory;
    QString stock;
    QString status;

    bool operator==(const ProductFormTexts&) const = default;
};

struct ProductSnapshot {
    ProductFormTexts texts;
    bool statusActive = true;
    QStringList vendorIds;
    QStringList vendorIdTypes;
    std::vector<CustomField> customFields;
    bool hasNewImage = false;
    bool isRecurring = false;
    ProductType productType = ProductType::product;
};

class ProductDetailsState {
public:
    // Fills the texts and flags from `product` (amounts in the main currency,
    // two decimals); lists of vendors and custom fields are left to their loads.
    void fillFrom(const Product& product);
    // Empties every text of a new blank product; status, type and vendors stay.
    void resetForNewProduct();

    void captureSnapshot();
    void clearSnapshot() { initialSnapshot_.reset(); }
    [[nodiscard]] bool hasSnapshot() const { return initialSnapshot_.has_value(); }
    [[nodiscard]] ProductSnapshot* snapshot() { return initialSnapshot_ ? &*initialSnapshot_ : nullptr; }
    [[nodiscard]] bool hasUnsavedChanges() const;

    // The product to store, built on `currentProduct_`. `imageBytes` replaces the picture when given.
    [[nodiscard]] Product buildUpdatedProduct(const std::optional<QByteArray>& imageBytes) const;
    // The stock field differs from what the product showed when it was filled.
    [[nodiscard]] bool stockEdited() const;
    // Why a typed price or cost cannot be stored (not a number, negative,
    // too large), the price first; none when both can. An emptied field
    // keeps the stored amount and passes.
    [[nodiscard]] std::optional<QString> amountError() const;

    [[nodiscard]] static QString moneyText(double usd);
    [[nodiscard]] static QString vendorIdType(const std::optional<qint64>& remoteId)
    {
        return remoteId ? QStringLiteral("postgres") : QStringLiteral("local");
    }

    bool isEditing_ = false;
    Product currentProduct_;
    std::optional<int> currentIndex_;
    ProductFormTexts texts_;
    bool statusActive_ = true;
    ProductType productType_ = ProductType::product;
    bool isRecurring_ = false;
    std::vector<CustomField> customFields_;
    bool isLoadingCustomFields_ = true;
    // The read failed: the lists stay empty here, and a save leaves the
    // stored rows as they are.
    bool customFieldsUnread_ = false;
    QStringList vendorIds_;
    QStringList vendorIdTypes_;
    bool isLoadingVendors_ = true;
    bool vendorsUnread_ = false;
    std::optional<QString> selectedImage_;
    std::vector<ProductPackage> packages_;
    std::optional<ProductPackage> packageRelation_;
    bool isLoadingPackages_ = true;
    std::optional<QString> pendingBaseProductId_;
    std::optional<qint64> pendingPackageQuantity_;

private:
    std::optional<ProductSnapshot> initialSnapshot_;
    QString filledStock_;
    ProductFormTexts filled_;  // the texts as the product filled them
};

}  // namespace orvo
