// The records a push-error hook and a clash dialog exchange: what clashed
// (filled by the hook on the sync worker) and what the user chose (filled by
// the dialog on the UI thread). They cross threads as QVariantMaps through
// SyncClashResolver, so each has a map form both sides read back the same.
// Immutable values; any thread.
#pragma once

#include "app/models/contact.h"
#include "app/models/product.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace orvo {

// The kinds SyncClashDialogs::show is asked for.
inline constexpr char kContactClashKind[] = "contact";
inline constexpr char kProductClashKind[] = "product";

struct ContactConflictInfo {
    Contact localContact;
    QString remoteName;
    std::optional<QString> remoteEmail;
    QString conflictType;  // "phone", "username" or "phone and username"
    QString phoneNumber;
    std::optional<QString> remoteUsername;
    QString message;

    [[nodiscard]] bool isUsernameConflict() const { return conflictType.contains(QLatin1String("username")); }
    // The contact travels as id, name, phoneNumber and username: all the dialog reads.
    [[nodiscard]] QVariantMap toVariantMap() const;
    [[nodiscard]] static ContactConflictInfo fromVariantMap(const QVariantMap& map);
};

enum class ContactConflictResolution { cancelled, keepBoth, changedLocalPhone, changedRemotePhone, changedBoth };

// "ContactConflictResolution.keepBoth".
[[nodiscard]] QString toString(ContactConflictResolution resolution);

struct ContactConflictResolutionResult {
    ContactConflictResolution resolution = ContactConflictResolution::cancelled;
    std::optional<QString> newLocalPhone;
    std::optional<QString> newRemotePhone;
    std::optional<QString> newLocalUsername;
    std::optional<QString> newRemoteUsername;

    bool operator==(const ContactConflictResolutionResult&) const = default;
    [[nodiscard]] QVariantMap toVariantMap() const;
    // None for a map without a known resolution.
    [[nodiscard]] static std::optional<ContactConflictResolutionResult> fromVariantMap(const QVariantMap& map);
};

struct ProductConflictInfo {
    Product localProduct;
    QString remoteName;
    std::optional<QString> remoteBarcode;
    QString conflictType;  // "barcode" or "name"
    QString message;

    [[nodiscard]] bool isBarcodeConflict() const { return conflictType == QLatin1String("barcode"); }
    // The product travels as id, name and barcode.
    [[nodiscard]] QVariantMap toVariantMap() const;
    [[nodiscard]] static ProductConflictInfo fromVariantMap(const QVariantMap& map);
};

enum class ProductConflictResolution {
    cancelled, keepBoth, changedLocalBarcode, changedRemoteBarcode, changedLocalName, changedRemoteName, changedBoth
};

// "ProductConflictResolution.changedBoth".
[[nodiscard]] QString toString(ProductConflictResolution resolution);

struct ProductConflictResolutionResult {
    ProductConflictResolution resolution = ProductConflictResolution::cancelled;
    std::optional<QString> newLocalBarcode;
    std::optional<QString> newRemoteBarcode;
    std::optional<QString> newLocalName;
    std::optional<QString> newRemoteName;

    bool operator==(const ProductConflictResolutionResult&) const = default;
    [[nodiscard]] QVariantMap toVariantMap() const;
    [[nodiscard]] static std::optional<ProductConflictResolutionResult> fromVariantMap(const QVariantMap& map);
};

}  // namespace orvo
