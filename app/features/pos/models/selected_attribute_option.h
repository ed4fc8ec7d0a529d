// One attribute option chosen for a cart line ("Large", "Extra cheese") with
// the amount it adds to the unit price, in USD like every catalogue price
// (docs/money.md). A plain value; its JSON form is part of the stored drafts.
#pragma once

#include <QJsonObject>
#include <QString>

namespace orvo {

struct SelectedAttributeOption {
    QString optionId;
    QString name;
    double priceAdjustment = 0.0;  // USD, may be negative

    // {"optionId", "name", "priceAdjustment"}.
    [[nodiscard]] QJsonObject toJson() const;
    // "optionId" and "name" must be text; a null or missing adjustment is 0.
    // Throws JsonTypeError.
    [[nodiscard]] static SelectedAttributeOption fromJson(const QJsonObject& object);

    bool operator==(const SelectedAttributeOption&) const = default;
};

}  // namespace orvo
