/*
 * Reads the open kitchen orders from invoices and from scheduled order_events, and writes their
 * status back. A scheduled order carries the negated id of its row, and that sign tells the later
 * steps which table it belongs to. openOrders() gives bare orders, lineStamps() and tableStamps()
 * give short texts to compare with an earlier load, and loadDetails() fills in lines, table and
 * customer. These steps share one connection, and a database error is logged with its step and
 * thrown on.
 */
#include "app/features/kitchen_display/services/kitchen_orders_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace orvo {

namespace {

// A pending scheduled order marked for the kitchen, and where the kitchen has got with it.
constexpr const char* kScheduledForKitchen =
    "is_completed = 0 AND is_cancelled = 0 AND deleted_at IS NULL AND json_valid(details) "
    "AND json_extract(details, '$.kitchen') = 1";
// A row whose details lack the key counts as new. The select, the completed check and the rank in
// write() share this expression, so they agree on that.
constexpr const char* kScheduledStatus = "coalesce(json_extract(details, '$.kitchenStatus'), 'new')";

QString textOf(const sql::SqlValue& value)
{
    switch (value.type()) {
    case sql::SqlValue::Type::text: return value.text();
    case sql::SqlValue::Type::integer: return QString::number(value.integer());
    case sql::SqlValue::Type::real: return QString::number(value.real());
    default: return {};
    }
}

// A missing value and a null one both give nullopt; an empty text is still a value.
std::optional<QString> firstText(sql::Connection& connection, std::string_view query, const sql::Args& args)
{
    const auto value = connection.queryValue(query, args);
    if (!value || value->isNull()) return std::nullopt;
    return textOf(*value);
}

// Columns are found by name, so the outer SELECT of openOrders() must keep these names. Lines,
// table and customer stay empty until loadDetails().
KitchenOrder orderFrom(const sql::ResultRow& row)
{
    KitchenOrder order;
    order.id = row.value(QStringLiteral("id")).integer();
    order.date = row.value(QStringLiteral("date"));
    order.customerId = textOf(row.value(QStringLiteral("customer_id")));
    // SQLite can hand back a whole amount as an integer, so both number types are read; text or
    // null gives 0.0.
    const sql::SqlValue total = row.value(QStringLiteral("total"));
    order.total = total.type() == sql::SqlValue::Type::real      ? total.real()
                  : total.type() == sql::SqlValue::Type::integer ? double(total.integer())
                                                                 : 0.0;
    order.orderType = textOf(row.value(QStringLiteral("order_type")));
    order.status = textOf(row.value(QStringLiteral("preparation_status")));
    if (const sql::SqlValue number = row.value(QStringLiteral("order_number")); !number.isNull())
        order.orderNumber = textOf(number);
    order.notes = textOf(row.value(QStringLiteral("notes")));
    return order;
}

KitchenOrderLine lineFrom(const sql::ResultRow& row)
{
    KitchenOrderLine line;
    line.productName = textOf(row.value(QStringLiteral("product_name")));
    const sql::SqlValue quantity = row.value(QStringLiteral("quantity"));
    // A real quantity loses its fraction, 2.5 becoming 2; null or text leaves the default of 1.
    if (quantity.type() == sql::SqlValue::Type::integer) line.quantity = quantity.integer();
    else if (quantity.type() == sql::SqlValue::Type::real) line.quantity = qint64(quantity.real());
    line.notes = textOf(row.value(QStringLiteral("notes")));
    line.optionNames = kitchenOptionNames(textOf(row.value(QStringLiteral("attribute_options"))));
    return line;
}

}  // namespace

std::vector<KitchenOrder> KitchenOrdersService::openOrders(bool ascending) const
{
    return openOrders(ascending, QDateTime::currentSecsSinceEpoch());
}

// One query covers both tables, so the order and the limit apply to the merged list and not to
// each half. A scheduled order with event_date_time 1000 is absent at nowSecs 999 and present at
// 1000. When more than kMaxOrders are open, ascending keeps the earliest dates and descending the
// latest.
std::vector<KitchenOrder> KitchenOrdersService::openOrders(bool ascending, qint64 nowSecs) const
{
    // The documents marked for the kitchen, and the scheduled orders marked
    // for it whose time has come (by the negated id of their row). Only the
    // direction word is put into the text, and it comes from code.
    const std::string query =
        std::string("SELECT id, date, customer_id, total, order_type, preparation_status, notes, order_number FROM ("
                    "SELECT id, date, customer_id, total, order_type, preparation_status, notes, order_number "
                    "FROM invoices "
                    "WHERE preparation_status IS NOT NULL AND preparation_status != 'completed' "
                    "AND deleted_at IS NULL "
                    "UNION ALL "
                    "SELECT -id, event_date_time, customer_id, total, "
                    "coalesce(json_extract(details, '$.orderType'), 'posOrder'), ") +
        kScheduledStatus +
        ", notes, order_number FROM order_events WHERE " + kScheduledForKitchen +
        " AND event_date_time <= ? AND " + kScheduledStatus + " != 'completed') ORDER BY date " +
        (ascending ? "ASC" : "DESC") + " LIMIT " + std::to_string(kMaxOrders);
    try {
        std::vector<KitchenOrder> orders;
        for (const sql::ResultRow& row : connection_.query(query, {nowSecs})) orders.push_back(orderFrom(row));
        return orders;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Kitchen display: loading open orders failed"), error);
        // Thrown on so that the caller can tell a failed read from a kitchen with no open orders,
        // which is an empty vector.
        throw;
    }
}

// Strictly later than nowSecs, where openOrders() includes it: for the same nowSecs an order that
// is already due is not given as the next one.
std::optional<qint64> KitchenOrdersService::nextScheduledAt(qint64 nowSecs) const
{
    try {
        const auto next = connection_.queryValue(std::string("SELECT MIN(event_date_time) FROM order_events WHERE ") +
                                                     kScheduledForKitchen + " AND event_date_time > ?",
                                                 {nowSecs});
        // MIN over no rows still gives a row, holding null; the type check turns that into
        // nullopt.
        if (!next || next->type() != sql::SqlValue::Type::integer) return std::nullopt;
        return next->integer();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Kitchen display: reading the next scheduled order failed"), error);
        throw;
    }
}

// One live line with id 7, quantity 1 and updated_at 500 gives "1/7/1/500"; a second with id 9,
// quantity 2 and updated_at 600 makes it "2/9/3/600". An invoice without live lines gets no entry.
QHash<qint64, QString> KitchenOrdersService::lineStamps(const std::vector<KitchenOrder>& orders) const
{
    QHash<qint64, QString> stamps = stampsOf(orders,
                                             "SELECT invoice_id, COUNT(*), MAX(id), TOTAL(quantity), MAX(updated_at) "
                                             "FROM invoice_lines WHERE deleted_at IS NULL AND invoice_id IN (%1) "
                                             "GROUP BY invoice_id",
                                             "reading order lines");
    // A scheduled order's lines are its items text.
    std::vector<KitchenOrder> scheduled;
    for (const KitchenOrder& order : orders)
        if (order.id < 0) scheduled.push_back(order);
    // stampsOf() binds ids as they are, so the copies get the real row id back: -12 becomes 12.
    for (KitchenOrder& order : scheduled) order.id = -order.id;
    const QHash<qint64, QString> items =
        stampsOf(scheduled, "SELECT id, items FROM order_events WHERE id IN (%1)", "reading scheduled order items");
    // Stored under the negative id again, which also keeps row 12 from replacing the stamp of
    // invoice 12.
    for (auto it = items.begin(); it != items.end(); ++it) stamps.insert(-it.key(), it.value());
    return stamps;
}

// The name stands beside the id, so renaming a table changes the stamp as well as moving the order
// does.
QHash<qint64, QString> KitchenOrdersService::tableStamps(const std::vector<KitchenOrder>& orders) const
{
    return stampsOf(orders,
                    "SELECT o.invoice_id, GROUP_CONCAT(t.id || ':' || t.name, ',') "
                    "FROM table_orders o JOIN restaurant_tables t ON t.id = o.table_id "
                    "WHERE o.deleted_at IS NULL AND o.invoice_id IN (%1) GROUP BY o.invoice_id",
                    "reading order tables");
}

// One query serves the whole list. An order it returns no row for has no entry, which a lookup
// with value() reads as an empty stamp.
QHash<qint64, QString> KitchenOrdersService::stampsOf(const std::vector<KitchenOrder>& orders,
                                                     const char* groupedQuery, const char* step) const
{
    // groupedQuery gives the order id first, then the columns that make its stamp;
    // %1 takes one mark per order.
    QHash<qint64, QString> stamps;
    if (orders.empty()) return stamps;
    sql::Args ids;
    QStringList marks;
    for (const KitchenOrder& order : orders) {
        ids.emplace_back(order.id);
        marks << QStringLiteral("?");
    }
    // Only question marks enter the text, three orders giving IN (?,?,?); the ids are bound
    // separately. The query must hold no other place marker than %1.
    const QString query = QString::fromLatin1(groupedQuery).arg(marks.join(QLatin1Char(',')));
    try {
        for (const sql::ResultRow& row : connection_.query(query.toStdString(), ids)) {
            QStringList parts;
            for (int i = 1; i < row.size(); ++i) parts << textOf(row.valueAt(i));
            stamps.insert(row.valueAt(0).integer(), parts.join(QLatin1Char('/')));
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Kitchen display: %1 failed").arg(QLatin1String(step)), error);
        throw;
    }
    return stamps;
}

// Takes up to three queries for an invoice and one for a scheduled order, so a silent reload
// compares stamps first. A throw midway leaves the later orders without details, so the vector
// should not be shown after a failure.
void KitchenOrdersService::loadDetails(std::vector<KitchenOrder>& orders) const
{
    try {
        for (KitchenOrder& order : orders) {
            // Cleared first, so loading the same order again does not double its lines.
            order.lines.clear();
            if (order.id < 0) {
                loadScheduledDetails(order);
                continue;
            }
            for (const sql::ResultRow& row :
                 connection_.query("SELECT product_name, quantity, notes, attribute_options FROM invoice_lines "
                                   "WHERE invoice_id = ? AND deleted_at IS NULL",
                                   {order.id})) {
                order.lines.push_back(lineFrom(row));
            }
            order.tableName = firstText(connection_,
                                        "SELECT t.name FROM table_orders o JOIN restaurant_tables t ON t.id = o.table_id "
                                        "WHERE o.invoice_id = ? AND o.deleted_at IS NULL LIMIT 1",
                                        {order.id});
            order.customerName = std::nullopt;
            if (!order.customerId.isEmpty()) {
                order.customerName = firstText(
                    connection_, "SELECT name FROM contacts WHERE id = ? AND deleted_at IS NULL LIMIT 1",
                    {order.customerId});
            }
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Kitchen display: loading order details failed"), error);
        throw;
    }
}

// Lines come from the items JSON and the customer from the row itself; invoice_lines and contacts
// are not read.
void KitchenOrdersService::loadScheduledDetails(KitchenOrder& order) const
{
    const auto row = connection_.query("SELECT items, customer_name FROM order_events WHERE id = ?", {-order.id});
    if (row.empty()) return;
    // Null, broken JSON or JSON that is no array ends as an empty array, so the order shows
    // without lines and the load goes on.
    const QJsonArray items = QJsonDocument::fromJson(textOf(row.front().valueAt(0)).toUtf8()).array();
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        KitchenOrderLine line;
        line.productName = item.value(QStringLiteral("productName")).toString();
        // Cut to a whole number as in lineFrom(); a missing quantity or one that is no number
        // counts as 1.
        line.quantity = qint64(item.value(QStringLiteral("quantity")).toDouble(1));
        line.notes = item.value(QStringLiteral("notes")).toString();
        order.lines.push_back(std::move(line));
    }
    order.tableName = std::nullopt;
    const QString name = textOf(row.front().valueAt(1));
    order.customerName = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

namespace {

// The step of a stored status; a text the board does not know counts as new.
constexpr const char* kStatusRank = "CASE preparation_status WHEN 'preparing' THEN 1 WHEN 'ready' THEN 2 "
                                    "WHEN 'completed' THEN 3 ELSE 0 END";

// Must match kStatusRank and the CASE written out in write(), since this number is compared with
// theirs. New or unknown is 0, and no rank is below 0, so a forward-only write of such a status
// changes nothing.
int rankOf(const QString& status)
{
    if (status == QLatin1String("preparing")) return 1;
    if (status == QLatin1String("ready")) return 2;
    if (status == QLatin1String("completed")) return 3;
    return 0;
}

}  // namespace

// Forward only: "ready" has rank 2, so an order at new (0) or preparing (1) is updated and one
// already ready is left alone.
int KitchenOrdersService::setStatus(qint64 orderId, const QString& status) const
{
    return write({orderId}, status, true);
}

// No rank check, so a selection can also go back from ready to preparing; completed orders stay
// completed here too.
int KitchenOrdersService::setStatusBulk(const QList<qint64>& orderIds, const QString& status) const
{
    return write(orderIds, status, false);
}

// Both statements take status, time, id and, only when forwardOnly, the rank; the arguments below
// must keep that order and condition. An id that no longer qualifies matches no row and is no
// error, so the result can be smaller than the list, even 0.
int KitchenOrdersService::write(const QList<qint64>& orderIds, const QString& status, bool forwardOnly) const
{
    // Only orders still on a board: a card shown by a board that has not yet
    // seen another board's or device's change must not bring a completed
    // order back, nor (from a card's buttons) move one back a step.
    const std::string query = std::string("UPDATE invoices SET preparation_status = ?, updated_at = ?, is_pushed = 0 "
                                          "WHERE id = ? AND deleted_at IS NULL AND preparation_status IS NOT NULL "
                                          "AND preparation_status != 'completed'") +
                              (forwardOnly ? std::string(" AND ") + kStatusRank + " < ?" : std::string());
    // A scheduled order keeps its kitchen status with its row until it is completed.
    const std::string scheduled =
        std::string("UPDATE order_events SET details = json_set(details, '$.kitchenStatus', ?), updated_at = ?, "
                    "is_pushed = 0 WHERE id = ? AND ") +
        kScheduledForKitchen + " AND " + kScheduledStatus + " != 'completed'" +
        (forwardOnly ? std::string(" AND CASE ") + kScheduledStatus +
                           " WHEN 'preparing' THEN 1 WHEN 'ready' THEN 2 WHEN 'completed' THEN 3 ELSE 0 END < ?"
                     : std::string());
    try {
        int changed = 0;
        // One transaction spans the list; an exception at any order skips the commit() after the
        // loop.
        sql::Transaction transaction(connection_);
        for (const qint64 id : orderIds) {
            if (id < 0) {
                // -id is the order_events row again. json_set adds kitchenStatus when it is
                // missing and keeps the other keys of details.
                sql::Args args{status, QDateTime::currentSecsSinceEpoch(), -id};
                if (forwardOnly) args.emplace_back(qint64(rankOf(status)));
                changed += connection_.execute(scheduled, args);
                continue;
            }
            // is_pushed = 0: the status reaches the account database and a pull cannot bring the old one back.
            sql::Args args{status, QDateTime::currentSecsSinceEpoch(), id};
            if (forwardOnly) args.emplace_back(qint64(rankOf(status)));
            changed += connection_.execute(query, args);
        }
        transaction.commit();
        return changed;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Kitchen display: setting status \"%1\" failed").arg(status), error);
        // KitchenBoardController::writeStatus() turns this into writeFailed and skips its reload.
        throw;
    }
}

// The caller owns the connection. Failure comes as an exception, not as a null pointer.
std::unique_ptr<sql::Connection> KitchenOrdersService::openUserFile(const QString& path)
{
    // Checked first because SQLite can create a missing file on opening, which would hide a wrong
    // path behind an empty database. A folder is refused too.
    if (!QFileInfo(path).isFile()) {
        throw std::runtime_error(QStringLiteral("The file %1 does not exist").arg(path).toStdString());
    }
    sql::ConnectionOptions options;
    // The queries above name tables and columns directly, so a file of an older or newer schema is
    // refused before they meet it.
    options.setup = [](sql::Connection& connection) {
        const int version = connection.userVersion();
        if (version != AppDatabase::schemaVersion) {
            throw std::runtime_error(QStringLiteral("The file has schema version %1; this program reads version %2")
                                         .arg(version)
                                         .arg(AppDatabase::schemaVersion)
                                         .toStdString());
        }
    };
    auto connection = std::make_unique<sql::Connection>(path, options);
    connection->open();
    return connection;
}

}  // namespace orvo
