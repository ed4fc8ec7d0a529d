#include "app/features/restaurant/services/restaurant_tables_service.h"

#include "app/core/app_logger.h"
#include "app/data/sqlite/transaction.h"

#include <QSet>

namespace orvo {

namespace {

const QString kNotDeleted = QStringLiteral("WHERE deleted_at IS NULL");

}  // namespace

RestaurantFloorPlan RestaurantTablesService::loadFloorPlan() const
{
    RestaurantFloorPlan plan;
    plan.floors = db_.floors().select(kNotDeleted + QStringLiteral(" ORDER BY display_order ASC"));
    for (db::Section& section :
         db_.sections().select(kNotDeleted + QStringLiteral(" ORDER BY display_order ASC"))) {
        plan.sectionsByFloor[section.floorId].push_back(std::move(section));
    }
    auto tables = db_.restaurantTables().select(kNotDeleted + QStringLiteral(" ORDER BY name ASC"));
    plan.tableCount = tables.size();
    for (db::RestaurantTable& table : tables) {
        plan.tableNames.insert(table.id, table.name);
        plan.tablesBySection[table.sectionId].push_back(std::move(table));
    }
    // One read of the paid documents among those the open table orders name.
    QSet<qint64> paid;
    for (const sql::ResultRow& row : db_.connection().query(
             "SELECT id FROM invoices WHERE payment_status = 'paid' AND id IN "
             "(SELECT invoice_id FROM table_orders WHERE deleted_at IS NULL)")) {
        paid.insert(row.value(QStringLiteral("id")).integer());
    }
    for (db::TableOrder& order : db_.tableOrders().select(kNotDeleted)) {
        if (!paid.contains(order.invoiceId)) plan.openOrderByTable.insert(order.tableId, std::move(order));
    }
    return plan;
}

QHash<QString, QString> RestaurantTablesService::tableNames() const
{
    QHash<QString, QString> names;
    for (const db::RestaurantTable& table : db_.restaurantTables().select(kNotDeleted)) {
        names.insert(table.id, table.name);
    }
    return names;
}

std::optional<RestaurantTableDetails> RestaurantTablesService::tableDetails(const QString& tableId) const
{
    const auto table = db_.restaurantTables().findByKey(tableId);
    if (!table) return std::nullopt;
    const auto section = db_.sections().findByKey(table->sectionId);
    if (!section) return std::nullopt;
    const auto floor = db_.floors().findByKey(section->floorId);
    return RestaurantTableDetails{table->capacity, floor ? floor->name : QStringLiteral("—"), table->name,
                                  section->name};
}

bool RestaurantTablesService::markOccupied(const QString& tableId)
{
    // Marked for the next push, as every other status change of a table is.
    const int changed = db_.connection().execute(
        "UPDATE restaurant_tables SET status = 'occupied', updated_at = ?, is_pushed = 0 WHERE id = ?",
        {sql::DateTime::currentDateTime(), tableId});
    if (changed > 0) AppLogger::i(QStringLiteral("Table %1 marked as occupied").arg(tableId));
    return changed > 0;
}

bool RestaurantTablesService::releaseTable(const QString& tableId, std::optional<qint64> editingInvoiceId,
                                           bool heldByAnotherTab)
{
    sql::Transaction tx(db_.connection());
    auto& c = db_.connection();
    const sql::DateTime now = sql::DateTime::currentDateTime();
    if (editingInvoiceId) {
        c.execute("UPDATE table_orders SET deleted_at = ?, updated_at = ?, is_pushed = 0 "
                  "WHERE table_id = ? AND invoice_id = ? AND deleted_at IS NULL",
                  {now, now, tableId, *editingInvoiceId});
        AppLogger::i(QStringLiteral("TableOrder for table %1 and invoice %2 soft-deleted").arg(tableId).arg(*editingInvoiceId));
    }
    const auto open = c.queryValue("SELECT COUNT(*) FROM table_orders WHERE table_id = ? AND deleted_at IS NULL",
                                   {tableId});
    const bool free = !heldByAnotherTab && (!open || open->integer() == 0);
    if (free) {
        c.execute("UPDATE restaurant_tables SET status = 'available', updated_at = ?, is_pushed = 0 WHERE id = ?",
                  {now, tableId});
    }
    tx.commit();
    if (free) AppLogger::i(QStringLiteral("Table %1 released and marked as available").arg(tableId));
    return free;
}

QString RestaurantTablesService::effectiveStatus(const db::RestaurantTable& table, bool hasOpenOrder)
{
    if (table.status == QLatin1String(kReserved)) return QString::fromLatin1(kReserved);
    if (hasOpenOrder || table.status == QLatin1String(kOccupied)) return QString::fromLatin1(kOccupied);
    if (table.status == QLatin1String(kBilling)) return QString::fromLatin1(kBilling);
    return QString::fromLatin1(kAvailable);
}

}  // namespace orvo
