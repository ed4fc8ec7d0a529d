// The one conversion between stored rows and the shared models, used by every
// reader of the data service so that all of them read a row alike.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/models/contact.h"
#include "app/models/delivery_order.h"
#include "app/models/invoice.h"
#include "app/models/product.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/sales_tables.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo::convert {

[[nodiscard]] QDateTime toQ(const sql::DateTime& value);
[[nodiscard]] std::optional<QDateTime> toQ(const std::optional<sql::DateTime>& value);
[[nodiscard]] sql::DateTime fromQ(const QDateTime& value);
[[nodiscard]] std::optional<sql::DateTime> fromQ(const std::optional<QDateTime>& value);

// Texts of a JSON array text; elements turned to text, empty ones dropped,
// a null element read as `nullAs`. Not an array: empty.
[[nodiscard]] QStringList jsonTextList(const std::optional<QString>& text, const QString& nullAs);
[[nodiscard]] QString toJsonTextList(const QStringList& values);

// The columns that set (`deleted`) or clear the deletion mark of the row
// keyed `id`: one reading of now for the mark and updated_at, to be pushed.
template <typename Companion>
[[nodiscard]] Companion deletionMark(const QString& id, bool deleted)
{
    const sql::DateTime now = sql::DateTime::currentDateTime();
    Companion row;
    row.id = id;
    row.deletedAt = deleted ? std::optional<sql::DateTime>(now) : std::optional<sql::DateTime>();
    row.updatedAt = now;
    row.isPushed = false;
    return row;
}

[[nodiscard]] Contact contact(const db::Contact& row);
[[nodiscard]] CustomField customField(const db::ProductCustomField& row);
[[nodiscard]] Product product(const db::Product& row, std::vector<CustomField> customFields);
[[nodiscard]] DeliveryOrder deliveryOrder(const db::DeliveryOrder& row);

// A line row with its product resolved in `catalogue` (by id); a product that
// left the catalogue is a placeholder keeping the line's id, name and price.
[[nodiscard]] InvoiceLine invoiceLine(const db::InvoiceLine& row, const QHash<QString, const Product*>& catalogue);
[[nodiscard]] Invoice invoice(const db::Invoice& row, Contact customer, std::vector<InvoiceLine> lines,
                              std::optional<DeliveryOrder> delivery);

}  // namespace orvo::convert
