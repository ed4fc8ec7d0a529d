// One line of a stored document as it was when the document was loaded into a
// tab for editing; kept in the tab (and its draft) to compare against.
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvo {

struct OriginalCartItem {
    QString productId;
    QString productName;
    qint64 quantity = 0;
    double price = 0.0;  // the stored unit price, document currency
    std::optional<double> discountPercent;

    [[nodiscard]] QJsonObject toJson() const;
    // "productId" text or integer; "productName" text; "quantity" integer;
    // "price" number. Throws JsonTypeError.
    [[nodiscard]] static OriginalCartItem fromJson(const QJsonObject& object);

    bool operator==(const OriginalCartItem&) const = default;
};

}  // namespace orvo
