// One named extra value of a product (text, number, flag or date), kept as one
// `product_custom_fields` row.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

enum class CustomFieldType { text, number, boolean, date };

[[nodiscard]] QString customFieldTypeName(CustomFieldType type);
// An unknown name reads as text.
[[nodiscard]] CustomFieldType parseCustomFieldType(const QString& name);

struct CustomField {
    std::optional<qint64> id;  // none until stored
    QString name;
    QString value;
    CustomFieldType type = CustomFieldType::text;
    bool isRequired = false;
    int sortOrder = 0;

    bool operator==(const CustomField&) const = default;
};

}  // namespace orvo
