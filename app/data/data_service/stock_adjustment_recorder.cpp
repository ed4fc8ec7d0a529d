/*
 * Turns a set of stock changes into one invoice row with lines, then applies the same changes to
 * the displayed stock. Everything runs in one transaction, so document and stock move together or
 * not at all. A count goes through the same path and adds a row dated from that document.
 */
#include "app/data/data_service/stock_adjustment_recorder.h"

#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/queries/invoice_queries.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/sales_tables.h"
#include "app/models/business_rule_error.h"
#include "base/sqlite/transaction.h"

#include <QUuid>

namespace orvo {

qint64 StockAdjustmentRecorder::record(const QString& warehouseId, const std::vector<Move>& moves,
                                       const QString& reason, bool keepZero)
{
    sql::Transaction tx(db_.connection());
    const sql::DateTime now = sql::DateTime::currentDateTime();
    std::vector<db::InvoiceLinesCompanion> lines;
    std::vector<Move> kept;
    for (const Move& move : moves) {
        // Skipped before the product lookup, so a dropped zero move cannot fail on an unknown
        // product.
        if (move.change == 0 && !keepZero) continue;
        const auto product = db_.products().findByKey(move.productId);
        if (!product) throw BusinessRuleError(QStringLiteral("Product %1 not found").arg(move.productId));
        // The invoice id 0 is a placeholder; addInvoice puts the new document's id on every line.
        auto line = db::InvoiceLinesCompanion::insert(0, move.change, 0.0, 0.0, 0.0);
        line.productId = std::optional<QString>(move.productId);
        line.productBarcode = product->barcode;
        line.productName = std::optional<QString>(product->name);
        line.receivedQuantity = 0;
        line.cost = product->cost;
        line.warehouseId = std::optional<QString>(warehouseId);
        line.notes = reason.isEmpty() ? std::optional<QString>() : std::optional<QString>(reason);
        line.updatedAt = now;
        line.isPushed = false;
        lines.push_back(std::move(line));
        kept.push_back(move);
    }
    // Nothing has been written yet, so leaving without a commit loses nothing.
    if (lines.empty()) return 0;
    const auto walkIn = ContactDataService(db_).getOrCreateWalkInCustomer();
    auto head = db::InvoicesCompanion::insert(now, walkIn.id.value_or(QString()), 0.0, 0.0, 0.0);
    head.orderType = QStringLiteral("stockAdjustment");
    if (orderNumber_) head.orderNumber = *orderNumber_;
    head.paymentStatus = QStringLiteral("unpaid");
    head.warehouseId = std::optional<QString>(warehouseId);
    head.updatedAt = now;
    head.isPushed = false;
    const qint64 id = InvoiceQueries(db_).addInvoice(head, lines);
    StockQueries stock(db_);
    // Needs the id from addInvoice, and must precede the stock changes so that they are held under
    // this document.
    stock.forDocument(StockQueries::unbookedDocument(QStringLiteral("invoices"), QString::number(id)));
    // Runs over the kept moves, which match the lines one to one: +5, 0 and -2 without keepZero
    // give two lines and two stock changes.
    for (const Move& move : kept) stock.addDisplayStock(move.productId, warehouseId, move.change);
    tx.commit();
    return id;
}

qint64 StockAdjustmentRecorder::recordCount(const QString& productId, const QString& warehouseId, qint64 counted,
                                            qint64 seen, const QString& reason)
{
    sql::Transaction tx(db_.connection());
    // Counting 7 where 10 was shown gives a change of -3.
    const qint64 change = counted - seen;
    // Zero is kept because the insert below selects its date from this document; with id 0 it
    // would find no invoice and store no count.
    const qint64 document = record(warehouseId, {{productId, change}}, reason, true);
    const auto mark = db_.connection().queryValue(
        "SELECT count_mark FROM warehouse_stock WHERE warehouse_id = ? AND product_id = ? AND deleted_at IS NULL",
        {warehouseId, productId});
    // Dated as its adjustment document, which is how the push finds that document.
    db_.connection().execute("INSERT INTO stock_counts (id, warehouse_id, product_id, counted, seen, base_mark, "
                             "counted_at) SELECT ?, ?, ?, ?, ?, ?, date FROM invoices WHERE id = ?",
                             {QUuid::createUuid().toString(QUuid::WithoutBraces), warehouseId, productId, counted,
                              seen, sql::SqlValue(mark && !mark->isNull() ? mark->integer() : 0), document});
    tx.commit();
    return change;
}

}  // namespace orvo
