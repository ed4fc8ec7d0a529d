/*
 * Reads the floor plan and the open orders from SQLite, and carries out the changes that staff and
 * the till make to them. An order counts as open when its row is not deleted and its invoice is
 * neither deleted nor paid; openOrders, otherOpenOrderOn and releaseTable each spell that
 * condition out in SQL, so a change to one belongs in all three. Updates stamp updated_at and
 * reset is_pushed to 0 in the same statement, which is how a changed row is marked for the next
 * push. Rows are withdrawn by setting deleted_at, so reads have to filter on it. The status stored
 * on a table is only part of what is shown: effectiveStatus combines it with the presence of an
 * open order.
 */
#include "app/features/restaurant/services/restaurant_tables_service.h"

#include "app/core/app_logger.h"
#include "app/models/business_rule_error.h"
#include "base/sqlite/transaction.h"

#include <QSet>
#include <QUuid>

#include <algorithm>
#include <stdexcept>

namespace orvo {

namespace {

const QString kNotDeleted = QStringLiteral("WHERE deleted_at IS NULL");

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Turns an UPDATE that matched no row into an exception. Callers run it before tx.commit(), so a
// missing row leaves the method without committing.
void requireChanged(int changed, const QString& what)
{
    if (changed == 0) throw std::runtime_error((what + QStringLiteral(" not found")).toStdString());
}

}  // namespace

RestaurantFloorPlan RestaurantTablesService::loadFloorPlan() const
{
    // Fixed statements, prepared once per connection, reading only the columns
    // the screens use: the reload runs on the UI thread after every table write.
    RestaurantFloorPlan plan;
    auto& c = db_.connection();
    // One read transaction spans all the selects, so a write from another connection cannot land
    // between them and give, say, a table whose section was not yet read.
    sql::Transaction read(c, sql::Transaction::Mode::deferred);
    {
        auto st = c.prepare("SELECT id, name, display_order FROM floors WHERE deleted_at IS NULL "
                            "ORDER BY display_order ASC");
        while (st->step()) {
            db::Floor& floor = plan.floors.emplace_back();
            floor.id = st->requiredText(0, "floors.id");
            floor.name = st->requiredText(1, "floors.name");
            floor.displayOrder = st->requiredInt(2, "floors.display_order");
        }
    }
    {
        auto st = c.prepare("SELECT id, floor_id, name, display_order FROM sections WHERE deleted_at IS NULL "
                            "ORDER BY display_order ASC");
        while (st->step()) {
            db::Section section;
            section.id = st->requiredText(0, "sections.id");
            section.floorId = st->requiredText(1, "sections.floor_id");
            section.name = st->requiredText(2, "sections.name");
            section.displayOrder = st->requiredInt(3, "sections.display_order");
            // std::move is only a cast, so section.floorId is still intact when it is used as the
            // key; the contents move inside push_back.
            plan.sectionsByFloor[section.floorId].push_back(std::move(section));
        }
    }
    {
        auto st = c.prepare("SELECT id, section_id, name, capacity, shape, position_x, position_y, status "
                            "FROM restaurant_tables WHERE deleted_at IS NULL ORDER BY name ASC");
        while (st->step()) {
            db::RestaurantTable table;
            table.id = st->requiredText(0, "restaurant_tables.id");
            table.sectionId = st->requiredText(1, "restaurant_tables.section_id");
            table.name = st->requiredText(2, "restaurant_tables.name");
            table.capacity = st->requiredInt(3, "restaurant_tables.capacity");
            table.shape = st->requiredText(4, "restaurant_tables.shape");
            table.positionX = st->requiredInt(5, "restaurant_tables.position_x");
            table.positionY = st->requiredInt(6, "restaurant_tables.position_y");
            table.status = st->requiredText(7, "restaurant_tables.status");
            // Has to come before the next statement, which moves the table and its name away.
            plan.tableNames.insert(table.id, table.name);
            plan.tablesBySection[table.sectionId].push_back(std::move(table));
            ++plan.tableCount;
        }
    }
    // Called before the commit so that the orders come from the same snapshot as the tables.
    plan.openOrderByTable = openOrders();
    read.commit();
    return plan;
}

QHash<QString, db::TableOrder> RestaurantTablesService::openOrders() const
{
    // Open orders only: a missing document counts as unpaid, a deleted one
    // (voided on another device) as closed. Read oldest first so the one
    // written last wins.
    QHash<QString, db::TableOrder> open;
    // The LEFT JOIN keeps an order whose invoice row is missing: the i columns are then NULL,
    // which passes both the deleted_at and the payment_status test. An inner join would drop such
    // orders and show their tables as free.
    auto st = db_.connection().prepare("SELECT o.id, o.table_id, o.invoice_id, o.updated_at FROM table_orders o "
                                       "LEFT JOIN invoices i ON i.id = o.invoice_id "
                                       "WHERE o.deleted_at IS NULL AND i.deleted_at IS NULL "
                                       "AND (i.payment_status IS NULL OR i.payment_status <> 'paid') "
                                       "ORDER BY o.updated_at, o.id");
    while (st->step()) {
        db::TableOrder order;
        order.id = st->requiredText(0, "table_orders.id");
        order.tableId = st->requiredText(1, "table_orders.table_id");
        order.invoiceId = st->requiredInt(2, "table_orders.invoice_id");
        order.updatedAt = st->requiredSeconds(3, "table_orders.updated_at");
        // insert replaces the value already held for the key. With orders on one table updated at
        // 10:00 and 10:05, the second overwrites the first, so the ORDER BY above decides which
        // one is shown.
        open.insert(order.tableId, std::move(order));
    }
    return open;
}

TableOrderSummary RestaurantTablesService::orderSummary(qint64 invoiceId) const
{
    TableOrderSummary summary;
    const auto total = db_.connection().queryValue("SELECT CAST(total AS REAL) FROM invoices WHERE id = ?", {invoiceId});
    // Without a document row the total stays empty and the later queries are skipped, which lets
    // the caller tell a missing bill from one of 0.
    if (!total) return summary;
    summary.total = total->real();
    // Lines removed from the order are soft-deleted; they are not on the bill.
    const auto count = db_.connection().queryValue(
        "SELECT COALESCE(SUM(quantity), 0) FROM invoice_lines WHERE invoice_id = ? AND deleted_at IS NULL",
        {invoiceId});
    // Adds quantities rather than counting lines: two lines of 2 and 3 give 5. COALESCE turns the
    // NULL that SUM gives over no rows into 0.
    summary.itemCount = count ? count->integer() : 0;
    // Takes the newest unseen record only. The invoice id is bound as text, the form used for
    // row_id in this lookup.
    const auto replaced = db_.connection().queryValue(
        "SELECT lost_value FROM sync_conflicts WHERE table_name = 'invoices' AND row_id = ? AND column_name = 'lines' "
        "AND seen = 0 ORDER BY recorded_at DESC LIMIT 1",
        {QString::number(invoiceId)});
    if (replaced && !replaced->isNull() && !replaced->text().isEmpty()) summary.replacedLines = replaced->text();
    return summary;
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
    // The values follow the field order of RestaurantTableDetails: capacity, floor, name, section.
    // The last three are all QString, so a swapped pair would still compile.
    return RestaurantTableDetails{table->capacity, floor ? floor->name : QStringLiteral("—"), table->name,
                                  section->name};
}

// Looks only at whether the order row is deleted, not at payment as openOrders does, so a paid
// bill still gives its table while its order row is live.
std::optional<QString> RestaurantTablesService::tableOfOrder(qint64 invoiceId) const
{
    const auto table = db_.connection().queryValue(
        "SELECT table_id FROM table_orders WHERE invoice_id = ? AND deleted_at IS NULL ORDER BY updated_at DESC LIMIT 1",
        {invoiceId});
    if (!table || table->isNull()) return std::nullopt;
    return table->text();
}

// IS NOT compares NULL as a value. With exceptInvoiceId 7 the order of bill 7 is left out; with
// none, the test becomes "IS NOT NULL" and every order with a bill qualifies, whereas <> NULL
// would match no row at all. The descending order with LIMIT 1 picks the same order that
// openOrders lets win.
std::optional<qint64> RestaurantTablesService::otherOpenOrderOn(const QString& tableId,
                                                               std::optional<qint64> exceptInvoiceId) const
{
    // Open as the tables screen counts them (openOrders).
    const auto invoice = db_.connection().queryValue(
        "SELECT o.invoice_id FROM table_orders o LEFT JOIN invoices i ON i.id = o.invoice_id "
        "WHERE o.table_id = ? AND o.deleted_at IS NULL AND i.deleted_at IS NULL "
        "AND (i.payment_status IS NULL OR i.payment_status <> 'paid') AND o.invoice_id IS NOT ? "
        "ORDER BY o.updated_at DESC, o.id DESC LIMIT 1",
        {tableId, exceptInvoiceId ? sql::SqlValue(*exceptInvoiceId) : sql::SqlValue()});
    if (!invoice || invoice->isNull()) return std::nullopt;
    return invoice->integer();
}

// A missing table is answered with false, not with an exception as in setTableStatus. The single
// UPDATE is atomic by itself, so no explicit transaction is opened.
bool RestaurantTablesService::markOccupied(const QString& tableId)
{
    // Marked for the next push, as every other status change of a table is.
    const int changed = db_.connection().execute(
        "UPDATE restaurant_tables SET status = 'occupied', updated_at = ?, is_pushed = 0 WHERE id = ?",
        {sql::DateTime::currentDateTime(), tableId});
    if (changed > 0) AppLogger::i(QStringLiteral("Table %1 marked as occupied").arg(tableId));
    return changed > 0;
}

// The order is moved or withdrawn first and the open orders are counted afterwards; counted the
// other way round, the tab's own order would keep the table occupied. Without editingInvoiceId no
// order row is touched and only the table's status is decided.
bool RestaurantTablesService::releaseTable(const QString& tableId, std::optional<qint64> editingInvoiceId,
                                           bool heldByAnotherTab, const std::optional<QString>& movedTo)
{
    sql::Transaction tx(db_.connection());
    auto& c = db_.connection();
    // One timestamp serves every row written here, so the order and the table carry the same
    // updated_at.
    const sql::DateTime now = sql::DateTime::currentDateTime();
    if (editingInvoiceId && movedTo) {
        // Moved with the tab at once: an edit abandoned later leaves the bill
        // on the table it was moved to, not on none.
        c.execute("UPDATE table_orders SET table_id = ?, updated_at = ?, is_pushed = 0 "
                  "WHERE table_id = ? AND invoice_id = ? AND deleted_at IS NULL",
                  {*movedTo, now, tableId, *editingInvoiceId});
        AppLogger::i(QStringLiteral("TableOrder of invoice %1 moved from table %2 to %3")
                         .arg(*editingInvoiceId)
                         .arg(tableId, *movedTo));
    } else if (editingInvoiceId) {
        // Matching on table and invoice together leaves the order alone if it already sits on
        // another table.
        c.execute("UPDATE table_orders SET deleted_at = ?, updated_at = ?, is_pushed = 0 "
                  "WHERE table_id = ? AND invoice_id = ? AND deleted_at IS NULL",
                  {now, now, tableId, *editingInvoiceId});
        AppLogger::i(QStringLiteral("TableOrder for table %1 and invoice %2 soft-deleted").arg(tableId).arg(*editingInvoiceId));
    }
    // Open as the tables screen counts them: a settled bill left bound to the
    // table must not keep it occupied for every later guest.
    const auto open = c.queryValue("SELECT COUNT(*) FROM table_orders o LEFT JOIN invoices i ON i.id = o.invoice_id "
                                   "WHERE o.table_id = ? AND o.deleted_at IS NULL AND i.deleted_at IS NULL "
                                   "AND (i.payment_status IS NULL OR i.payment_status <> 'paid')",
                                   {tableId});
    // Both conditions must hold. If bill 12 was just withdrawn but unpaid bill 15 is still bound
    // to the table, the count is 1 and the status stays as stored.
    const bool free = !heldByAnotherTab && (!open || open->integer() == 0);
    if (free) {
        c.execute("UPDATE restaurant_tables SET status = 'available', updated_at = ?, is_pushed = 0 WHERE id = ?",
                  {now, tableId});
    }
    // Commits even when the table is not freed, because the move or withdrawal of the order has to
    // be kept either way.
    tx.commit();
    // Logged after the commit, so the line appears only for a release that was stored.
    if (free) AppLogger::i(QStringLiteral("Table %1 released and marked as available").arg(tableId));
    return free;
}

// The text is stored as given, without a check against the known names; effectiveStatus shows an
// unknown one as available when the table has no open order.
void RestaurantTablesService::setTableStatus(const QString& tableId, const QString& status)
{
    sql::Transaction tx(db_.connection());
    requireChanged(db_.connection().execute(
                       "UPDATE restaurant_tables SET status = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                       {status, sql::DateTime::currentDateTime(), tableId}),
                   QStringLiteral("Table"));
    tx.commit();
}

void RestaurantTablesService::clearTable(const QString& tableId, const std::optional<QString>& orderId)
{
    sql::Transaction tx(db_.connection());
    auto& c = db_.connection();
    const sql::DateTime now = sql::DateTime::currentDateTime();
    // Done before the order is touched, so a missing table throws with the order unchanged.
    requireChanged(c.execute("UPDATE restaurant_tables SET status = 'available', updated_at = ?, is_pushed = 0 "
                             "WHERE id = ?",
                             {now, tableId}),
                   QStringLiteral("Table"));
    if (orderId) {
        // The number of changed rows is deliberately not required to be above 0: an order that was
        // already withdrawn, or has since moved to another table, is left as it is and the table
        // is still cleared.
        c.execute("UPDATE table_orders SET deleted_at = ?, updated_at = ?, is_pushed = 0 "
                  "WHERE id = ? AND table_id = ? AND deleted_at IS NULL",
                  {now, now, *orderId, tableId});
    }
    tx.commit();
}

void RestaurantTablesService::transferOrder(const QString& orderId, const QString& targetTableId)
{
    sql::Transaction tx(db_.connection());
    auto& c = db_.connection();
    // Needs its own check, since the UPDATE below reports only whether the order row was found and
    // says nothing about the target table.
    if (!c.queryValue("SELECT 1 FROM restaurant_tables WHERE id = ? AND deleted_at IS NULL", {targetTableId})) {
        throw std::runtime_error("Target table not found");
    }
    const auto moved = c.queryValue("SELECT invoice_id FROM table_orders WHERE id = ? AND deleted_at IS NULL", {orderId});
    if (!moved) throw std::runtime_error("Table order not found");
    // The order's own invoice is excepted, so moving an order to the table it is already on is not
    // refused. If bill 20 is moved to a table with unpaid bill 31, the call throws and names #31.
    if (const auto held = otherOpenOrderOn(targetTableId, moved->integer())) {
        throw BusinessRuleError(QStringLiteral("The table already has an open order (#%1)").arg(*held));
    }
    // Only the order row changes; the stored status of both tables stays. The target still shows
    // as occupied, unless it is reserved, because effectiveStatus takes the open order into
    // account.
    requireChanged(c.execute("UPDATE table_orders SET table_id = ?, updated_at = ?, is_pushed = 0 "
                             "WHERE id = ? AND deleted_at IS NULL",
                             {targetTableId, sql::DateTime::currentDateTime(), orderId}),
                   QStringLiteral("Table order"));
    tx.commit();
}

// The coordinates are written as passed; the kMaxPosition limit of the floor plan geometry is not
// applied here.
void RestaurantTablesService::updateTablePosition(const QString& tableId, qint64 x, qint64 y)
{
    sql::Transaction tx(db_.connection());
    requireChanged(db_.connection().execute("UPDATE restaurant_tables SET position_x = ?, position_y = ?, "
                                            "updated_at = ?, is_pushed = 0 WHERE id = ?",
                                            {x, y, sql::DateTime::currentDateTime(), tableId}),
                   QStringLiteral("Table"));
    tx.commit();
}

QString RestaurantTablesService::addFloor(const QString& name)
{
    // A random UUID needs no counter from the database, so floors added on separate devices do not
    // end up with the same id. The display order is not part of the INSERT and is left to the
    // column's default.
    const QString id = newId();
    sql::Transaction tx(db_.connection());
    db_.connection().execute("INSERT INTO floors (id, name, updated_at, is_pushed) VALUES (?, ?, ?, 0)",
                             {id, name, sql::DateTime::currentDateTime()});
    tx.commit();
    return id;
}

QString RestaurantTablesService::addSection(const QString& floorId, const QString& name)
{
    const QString id = newId();
    sql::Transaction tx(db_.connection());
    db_.connection().execute("INSERT INTO sections (id, floor_id, name, updated_at, is_pushed) VALUES (?, ?, ?, ?, 0)",
                             {id, floorId, name, sql::DateTime::currentDateTime()});
    tx.commit();
    return id;
}

QString RestaurantTablesService::addTable(const QString& sectionId, const QString& name, qint64 capacity)
{
    sql::Transaction tx(db_.connection());
    auto& c = db_.connection();
    // Finds the floor through the section, because free spots are judged over the whole floor. It
    // also rejects a missing or deleted section before anything is inserted.
    const auto floor = c.queryValue("SELECT floor_id FROM sections WHERE id = ? AND deleted_at IS NULL", {sectionId});
    if (!floor) throw std::runtime_error("Section not found");
    std::vector<TablePosition> taken;
    for (const sql::ResultRow& row :
         c.query("SELECT position_x, position_y FROM restaurant_tables WHERE deleted_at IS NULL AND section_id IN "
                 "(SELECT id FROM sections WHERE floor_id = ? AND deleted_at IS NULL)",
                 {*floor})) {
        // Collects the places of tables in all live sections of the floor, so a new table does not
        // start on the exact spot of one in a neighbouring section.
        taken.push_back({row.value(QStringLiteral("position_x")).integer(),
                         row.value(QStringLiteral("position_y")).integer()});
    }
    // With only (40, 40) taken, the new table goes to (200, 40). Shape and status are absent from
    // the INSERT and take the column defaults.
    const TablePosition spot = firstFreePosition(taken);
    const QString id = newId();
    c.execute("INSERT INTO restaurant_tables (id, section_id, name, capacity, position_x, position_y, updated_at, "
              "is_pushed) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
              {id, sectionId, name, capacity, spot.x, spot.y, sql::DateTime::currentDateTime()});
    tx.commit();
    return id;
}

// An unset place or status is bound as NULL, and COALESCE then keeps the column's current value at
// the moment of the write. Name, capacity and shape have no such guard and are overwritten on each
// call, so the edit has to carry all three.
void RestaurantTablesService::updateTable(const RestaurantTableEdit& edit)
{
    sql::Transaction tx(db_.connection());
    requireChanged(db_.connection().execute(
                       "UPDATE restaurant_tables SET name = ?, capacity = ?, shape = ?, "
                       "position_x = COALESCE(?, position_x), position_y = COALESCE(?, position_y), "
                       "status = COALESCE(?, status), updated_at = ?, is_pushed = 0 WHERE id = ?",
                       {edit.name, edit.capacity, edit.shape, edit.positionX, edit.positionY, edit.status,
                        sql::DateTime::currentDateTime(), edit.id}),
                   QStringLiteral("Table"));
    tx.commit();
}

TablePosition RestaurantTablesService::firstFreePosition(const std::vector<TablePosition>& taken)
{
    // Needs no upper bound: each i gives a different spot and the list is finite, so a free one
    // turns up after at most taken.size() + 1 tries.
    for (qint64 i = 0;; ++i) {
        // The remainder picks the column and the quotient the row: i = 5 gives (840, 40), the end
        // of the first row, and i = 7 gives (200, 180).
        const TablePosition spot{40 + (i % 6) * 160, 40 + (i / 6) * 140};
        // Only an exact match counts as taken. A table dragged to (60, 40) leaves (40, 40) free,
        // so the new table may be drawn partly over it.
        if (std::find(taken.begin(), taken.end(), spot) == taken.end()) return spot;
    }
}

QString RestaurantTablesService::effectiveStatus(const db::RestaurantTable& table, bool hasOpenOrder)
{
    // The order of the tests is the ranking. A table stored as "billing" with an open order shows
    // as occupied, and a reserved one stays reserved even with an order on it.
    if (table.status == QLatin1String(kReserved)) return QString::fromLatin1(kReserved);
    if (hasOpenOrder || table.status == QLatin1String(kOccupied)) return QString::fromLatin1(kOccupied);
    if (table.status == QLatin1String(kBilling)) return QString::fromLatin1(kBilling);
    return QString::fromLatin1(kAvailable);
}

}  // namespace orvo
