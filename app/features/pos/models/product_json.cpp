/*
 * Converts a product, with its custom fields and vendor lists, to a JSON object and back. toJson
 * writes a value for every key, while fromJson insists on the id, name and price and fills in
 * defaults for other absent members. Because of those defaults a document that lacks some keys
 * still loads, but a member of the wrong type stops the whole read, with a custom field's type as
 * the exception. A new product member has to be added in both directions to survive storage.
 */
#include "app/features/pos/models/product_json.h"

#include "app/features/pos/models/json_fields.h"

#include <QJsonArray>

namespace orvo {

namespace {

QJsonObject customFieldToJson(const CustomField& field)
{
    QJsonObject o;
    // A field without an id keeps the key with null, which customFieldFromJson reads back as no
    // id.
    o.insert(QStringLiteral("id"), JsonFields::orNull(field.id));
    o.insert(QStringLiteral("name"), field.name);
    o.insert(QStringLiteral("value"), field.value);
    o.insert(QStringLiteral("type"), customFieldTypeName(field.type));
    o.insert(QStringLiteral("isRequired"), field.isRequired);
    o.insert(QStringLiteral("sortOrder"), field.sortOrder);
    return o;
}

// Name and value must be present as text, though either may be empty. The other members may be
// absent: no id, not required, and a sort order of 0.
CustomField customFieldFromJson(const QJsonObject& o)
{
    CustomField field;
    field.id = JsonFields::optionalInteger(o, QStringLiteral("id"));
    field.name = JsonFields::requiredString(o, QStringLiteral("name"));
    field.value = JsonFields::requiredString(o, QStringLiteral("value"));
    // A type that is no known name, or no text at all, reads as text.
    field.type = parseCustomFieldType(o.value(QStringLiteral("type")).toString());
    field.isRequired = JsonFields::optionalBool(o, QStringLiteral("isRequired")).value_or(false);
    field.sortOrder = static_cast<int>(JsonFields::optionalInteger(o, QStringLiteral("sortOrder")).value_or(0));
    return field;
}

// An empty list gives an empty array, not null; readTextArray reads both as an empty list.
QJsonArray textArray(const QStringList& values)
{
    QJsonArray a;
    for (const QString& v : values) a.append(v);
    return a;
}

QStringList readTextArray(const QJsonObject& o, const QString& key)
{
    QStringList out;
    if (JsonFields::isAbsent(o, key)) return out;
    const QJsonValue v = o.value(key);
    if (!v.isArray()) throw JsonTypeError(QStringLiteral("\"%1\" must be a list").arg(key));
    for (const QJsonValue& e : v.toArray()) {
        // One element that is not text refuses the whole list. Skipping it would shorten the list
        // and move the later entries to other positions.
        if (!e.isString()) throw JsonTypeError(QStringLiteral("\"%1\" must hold text only").arg(key));
        out << e.toString();
    }
    return out;
}

}  // namespace

// QJsonObject keeps its keys sorted whatever the order of the inserts, so the key order of a
// stored draft has to come from DraftJsonWriter.
QJsonObject ProductJson::toJson(const Product& p)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), p.id);
    o.insert(QStringLiteral("remoteId"), JsonFields::orNull(p.remoteId));
    o.insert(QStringLiteral("name"), p.name);
    o.insert(QStringLiteral("price"), p.price);
    o.insert(QStringLiteral("cost"), p.cost);
    o.insert(QStringLiteral("barcode"), JsonFields::orNull(p.barcode));
    o.insert(QStringLiteral("qrCode"), JsonFields::orNull(p.qrCode));
    o.insert(QStringLiteral("categoryName"), JsonFields::orNull(p.categoryName));
    o.insert(QStringLiteral("subcategoryName"), JsonFields::orNull(p.subcategoryName));
    o.insert(QStringLiteral("stockQuantity"), p.stockQuantity);
    o.insert(QStringLiteral("displayStockQuantity"), p.displayStockQuantity);
    o.insert(QStringLiteral("isActive"), p.isActive);
    // The array is written even when the product has no custom fields, and it keeps their order.
    QJsonArray fields;
    for (const CustomField& f : p.customFields) fields.append(customFieldToJson(f));
    o.insert(QStringLiteral("customFields"), fields);
    o.insert(QStringLiteral("vendorIds"), textArray(p.vendorIds));
    o.insert(QStringLiteral("vendorIdTypes"), textArray(p.vendorIdTypes));
    o.insert(QStringLiteral("isPushed"), p.isPushed);
    o.insert(QStringLiteral("type"), productTypeName(p.type));
    o.insert(QStringLiteral("isRecurring"), p.isRecurring);
    o.insert(QStringLiteral("deletedAt"), JsonFields::orNull(p.deletedAt));
    return o;
}

Product ProductJson::fromJson(const QJsonObject& o)
{
    Product p;
    // The id may be text or an integer; 42 is read as "42" and written back as text from then on.
    p.id = JsonFields::requiredId(o, QStringLiteral("id"), "a product");
    p.remoteId = JsonFields::optionalInteger(o, QStringLiteral("remoteId"));
    p.name = JsonFields::requiredString(o, QStringLiteral("name"));
    p.price = JsonFields::requiredNumber(o, QStringLiteral("price"), "a product");
    // The cost may be absent and is then 0.0, unlike the price, whose absence throws.
    p.cost = JsonFields::optionalNumber(o, QStringLiteral("cost")).value_or(0.0);
    p.barcode = JsonFields::optionalString(o, QStringLiteral("barcode"));
    p.qrCode = JsonFields::optionalString(o, QStringLiteral("qrCode"));
    p.categoryName = JsonFields::optionalString(o, QStringLiteral("categoryName"));
    p.subcategoryName = JsonFields::optionalString(o, QStringLiteral("subcategoryName"));
    p.stockQuantity = JsonFields::optionalInteger(o, QStringLiteral("stockQuantity")).value_or(0);
    p.displayStockQuantity = JsonFields::optionalInteger(o, QStringLiteral("displayStockQuantity")).value_or(0);
    // An absent flag means active, while isPushed and isRecurring below fall back to false.
    p.isActive = JsonFields::optionalBool(o, QStringLiteral("isActive")).value_or(true);
    (void)JsonFields::forEachObject(o, QStringLiteral("customFields"), "a custom field", [&p](const QJsonObject& field) {
        p.customFields.push_back(customFieldFromJson(field));
    });
    p.vendorIds = readTextArray(o, QStringLiteral("vendorIds"));
    p.vendorIdTypes = readTextArray(o, QStringLiteral("vendorIdTypes"));
    p.isPushed = JsonFields::optionalBool(o, QStringLiteral("isPushed")).value_or(false);
    // An absent type is handed on as an empty text for productTypeFromString to settle. A number
    // here throws, whereas a custom field's type that is not text is tolerated.
    p.type = productTypeFromString(JsonFields::optionalString(o, QStringLiteral("type")).value_or(QString()));
    p.isRecurring = JsonFields::optionalBool(o, QStringLiteral("isRecurring")).value_or(false);
    p.deletedAt = JsonFields::optionalDateTime(o, QStringLiteral("deletedAt"));
    return p;
}

}  // namespace orvo
