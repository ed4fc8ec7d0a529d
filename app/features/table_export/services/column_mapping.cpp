/*
 * Holds the field lists for both import kinds and matches a file's header texts against them. The
 * list from fields() goes into preselect(), whose mapping missingRequired() then checks against
 * the same list. columnOf() finally turns a mapped header text back into a position in the row.
 */
#include "app/features/table_export/services/column_mapping.h"

#include <algorithm>

namespace orvo {

const QList<ImportField>& ColumnMapping::fields(ImportKind kind)
{
    // Both lists are built once and returned by reference, so callers may keep the reference.
    // Their order is also the order in which missing labels are reported.
    static const QList<ImportField> contacts{
        {"name", "Contact Name *", true}, {"username", "Username"},        {"phonenumber", "Phone Number"},
        {"address", "Address"},           {"type", "Type"},                {"businesstype", "Business Type"},
        {"email", "Email"},               {"company", "Company"},          {"position", "Position"},
        {"avatar_base64", "Avatar"},      {"id", "ID"},
    };
    static const QList<ImportField> products{
        {"name", "Product Name *", true}, {"barcode", "Barcode *", true}, {"qrcode", "QR Code"},
        {"price", "Price"},               {"cost", "Cost"},               {"stockqty", "Stock Quantity"},
        {"image_base64", "Image"},        {"category", "Category"},       {"isactive", "Is Active"},
        {"id", "ID"},
    };
    return kind == ImportKind::contacts ? contacts : products;
}

QString ColumnMapping::title(ImportKind kind)
{
    return kind == ImportKind::contacts ? QStringLiteral("Map CSV Columns to Contact Fields")
                                        : QStringLiteral("Map CSV Columns to Product Fields");
}

std::optional<ImportKind> ColumnMapping::kindOfFile(const QString& fileName)
{
    const QString name = fileName.toLower();
    // Products are tested first, so "contacts_and_products.csv" counts as a products file.
    if (name.contains(QLatin1String("products"))) return ImportKind::products;
    if (name.contains(QLatin1String("contacts"))) return ImportKind::contacts;
    return std::nullopt;
}

ColumnMapping::Mapping ColumnMapping::preselect(const QStringList& headers, const QList<ImportField>& fields)
{
    static const char* const words[] = {"name", "barcode", "price", "cost"};
    // The word list serves both kinds, but contacts have no barcode, price or cost field; this
    // check keeps such keys out of their mapping.
    const auto hasField = [&](const QString& key) {
        return std::any_of(fields.begin(), fields.end(), [&](const ImportField& f) { return f.key == key; });
    };
    Mapping mapping;
    for (const QString& header : headers) {
        const QString normalised = header.trimmed().toLower();
        const auto exact = std::find_if(fields.begin(), fields.end(),
                                        [&](const ImportField& f) { return f.key.toLower() == normalised; });
        if (exact != fields.end()) {
            // insert() overwrites: with the headers "Product Name" and then "Name", the field
            // first gets "Product Name" by its word and then "Name" by the exact match.
            mapping.insert(exact->key, header);
            continue;
        }
        // Searches the mapping's values, which are header texts. With "Cost price" present twice,
        // the first gives price its column; without this line the second would go on to claim cost
        // with the same text.
        if (std::find(mapping.cbegin(), mapping.cend(), header) != mapping.cend()) continue;
        for (const char* word : words) {
            const QString key = QLatin1String(word);
            if (normalised.contains(key) && hasField(key) && !mapping.contains(key)) {
                mapping.insert(key, header);
                break;
            }
        }
    }
    return mapping;
}

QStringList ColumnMapping::missingRequired(const Mapping& mapping, const QList<ImportField>& fields)
{
    QStringList labels;
    for (const ImportField& field : fields)
        if (field.required && mapping.value(field.key).isEmpty()) labels << field.label;
    return labels;
}

QString ColumnMapping::missingMessage(const Mapping& mapping, const QList<ImportField>& fields)
{
    const QStringList labels = missingRequired(mapping, fields);
    return labels.isEmpty() ? QString()
                            : QStringLiteral("Please map all required fields: ") + labels.join(QStringLiteral(", "));
}

int ColumnMapping::columnOf(const QStringList& headers, const QString& header)
{
    // The comparison is case-sensitive and does not trim, which is why preselect() stores the raw
    // header and not its normalised form.
    return static_cast<int>(headers.indexOf(header));
}

}  // namespace orvo
