/*
 * Turns a quotation into a sales order or marks it cancelled, with one transaction around each
 * call. Both paths first read the stored order type through storedOrderType and throw if the
 * quotation is gone or already closed. Confirming then settles the warehouse, builds the line rows
 * and the head, stores the order, links the quotation to it and moves the stock; the later steps
 * need the warehouse and the new order's id. stockLines picks the lines that move stock on its
 * own, so the order can hold lines that move none.
 */
#include "app/features/documents/services/quotation_service.h"

#include "app/services/numbering/order_numbers.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/document_data_service.h"
#include "app/data/queries/invoice_queries.h"
#include "app/data/queries/stock_queries.h"
#include "base/sqlite/transaction.h"
#include "app/models/business_rule_error.h"
#include "app/models/document_figures.h"

#include <QDateTime>

namespace orvo {

namespace {

// No value means there is no live row with that id. A row whose type is null gives empty text
// instead, so callers can tell the two cases apart.
std::optional<QString> storedOrderType(AppDatabase& db, qint64 id)
{
    const auto value =
        db.connection().queryValue("SELECT order_type FROM invoices WHERE id = ? AND deleted_at IS NULL", {id});
    if (!value) return std::nullopt;
    return value->isNull() ? QString() : value->text();
}

db::InvoiceLinesCompanion orderLine(const InvoiceLine& line, const QString& warehouseId, sql::DateTime now)
{
    auto row = db::InvoiceLinesCompanion::insert(0, line.quantity, line.price, line.taxes, line.lineTotal());
    // An empty product id is stored as no value rather than as empty text, while a missing barcode
    // is stored as empty text.
    row.productId = line.product.id.isEmpty() ? std::optional<QString>() : std::optional<QString>(line.product.id);
    row.productBarcode = std::optional<QString>(line.product.barcode.value_or(QString()));
    row.productName = std::optional<QString>(line.product.name);
    row.discountPercent = std::optional<double>(line.discountPercent);
    row.cost = line.product.cost;
    // Tax, currency and exchange rate come from the quoted line, not from today's settings, so the
    // order's amounts keep the meaning they had when quoted.
    row.historicalTaxPercentage = line.historicalTaxPercentage;
    row.historicalTaxIncluded = line.historicalTaxIncluded;
    row.historicalMainCurrency = line.historicalMainCurrency;
    row.historicalExchangeRate = line.historicalExchangeRate;
    row.warehouseId = std::optional<QString>(warehouseId);
    row.updatedAt = now;
    row.isPushed = false;
    return row;
}

// Lines whose stock can move: a line without a product id takes the first
// live product with its barcode; one that resolves to nothing, or to a
// product removed since it was quoted, is skipped.
std::vector<InvoiceLine> stockLines(AppDatabase& db, const std::vector<InvoiceLine>& lines)
{
    std::vector<InvoiceLine> result;
    // Each line is a copy: an id found by barcode serves the stock move only, and neither the
    // quotation nor the order's rows receive it.
    for (InvoiceLine line : lines) {
        if (!line.product.id.isEmpty() &&
            !db.connection().queryValue("SELECT 1 FROM products WHERE id = ? AND deleted_at IS NULL",
                                        {line.product.id})) {
            // The barcode lookup sits in the other branch, so a line whose product was removed is
            // not moved to a different product that now carries the same barcode.
            line.product.id.clear();
        } else if (line.product.id.isEmpty() && line.product.barcode && !line.product.barcode->isEmpty()) {
            // Several live products may share a barcode; ordering by rowid makes the choice the
            // same each time.
            const auto id = db.connection().queryValue(
                "SELECT id FROM products WHERE barcode = ? AND deleted_at IS NULL ORDER BY rowid LIMIT 1",
                {*line.product.barcode});
            if (id && !id->isNull()) line.product.id = id->text();
        }
        if (line.product.id.isEmpty()) {
            AppLogger::w(QStringLiteral("Quotation confirm: product not resolvable for line \"%1\" \u2014 "
                                        "skipping stock update")
                             .arg(line.product.name));
            // Only the stock move loses this line; the order was stored with it.
            continue;
        }
        result.push_back(std::move(line));
    }
    return result;
}

}  // namespace

qint64 QuotationService::confirmQuotation(AppDatabase& db, const Invoice& quotation)
{
    if (quotation.orderType != OrderType::quotation) {
        throw BusinessRuleError(QStringLiteral("Only quotations can be confirmed. Provided order type: OrderType.") +
                                orderTypeName(quotation.orderType));
    }
    const qint64 quotationId = quotation.id.value_or(0);
    sql::Transaction tx(db.connection());
    // The state is read inside the transaction and not taken from the quotation passed in, which
    // may have been loaded earlier. Confirming the same loaded object twice therefore finds the
    // suffix the first call wrote and is refused, instead of creating a second order.
    const auto stored = storedOrderType(db, quotationId);
    if (!stored) throw BusinessRuleError(QStringLiteral("Quotation #%1 not found").arg(quotationId));
    if (stored->contains(QLatin1String(kConfirmedSuffix))) {
        throw BusinessRuleError(QStringLiteral("Quotation #%1 has already been confirmed").arg(quotationId));
    }
    if (stored->contains(QLatin1String(kCancelledSuffix))) {
        throw BusinessRuleError(QStringLiteral("Quotation #%1 has been cancelled").arg(quotationId));
    }

    const sql::DateTime now = sql::DateTime::currentDateTime();
    // Needed before the rows are built, since the lines, the head and the stock move must all name
    // the same warehouse.
    const QString warehouseId = DocumentDataService(db).ensureWarehouseId(OrderType::salesOrder);
    std::vector<db::InvoiceLinesCompanion> rows;
    for (const auto& line : quotation.lines) rows.push_back(orderLine(line, warehouseId, now));
    // The figures its total holds, as every sale stores them: the reports read
    // revenue as the total less this tax. The lines' taxes summed would miss
    // the order discount.
    const DocumentFigures figures = DocumentFigures::ofStored(quotation);
    // The total is carried over as it stands, so the order asks for exactly the quoted amount;
    // only net and tax are derived from the stored quotation.
    auto head = db::InvoicesCompanion::insert(now, quotation.customer.id.value_or(QString()), figures.net,
                                              figures.tax, quotation.total);
    head.orderType = orderTypeName(OrderType::salesOrder);
    head.paymentStatus = paymentStatusName(PaymentStatus::unpaid);
    head.amountPaid = 0.0;
    head.paymentMethod = quotation.paymentMethod;
    head.historicalTaxPercentage = quotation.historicalTaxPercentage;
    head.historicalTaxIncluded = quotation.historicalTaxIncluded;
    head.historicalMainCurrency = quotation.historicalMainCurrency;
    head.historicalExchangeRate = quotation.historicalExchangeRate;
    head.orderDiscountPercent = quotation.orderDiscountPercent;
    head.warehouseId = std::optional<QString>(warehouseId);
    head.updatedAt = now;
    head.isPushed = false;
    // Its own number in the sales orders' sequence, taken inside the write.
    head.orderNumber = OrderNumbers(db).allocate(OrderType::salesOrder, std::nullopt);
    // Stored before the quotation is updated, because the link and the stock booking below both
    // need the id this returns.
    const qint64 orderId = InvoiceQueries(db).addInvoice(head, rows);

    // The suffix written here is what the checks above look for, and it also makes cancelQuotation
    // refuse, so this one update closes the quotation to both calls.
    db.connection().execute("UPDATE invoices SET order_type = ?, confirmed_sales_order_id = ?, updated_at = ?, "
                            "is_pushed = 0 WHERE id = ?",
                            {QStringLiteral("quotation") + QLatin1String(kConfirmedSuffix), orderId, now, quotationId});
    StockQueries(db)
        .forDocument(StockQueries::unbookedDocument(QStringLiteral("invoices"), QString::number(orderId)))
        .applyLinesCreated(stockLines(db, quotation.lines), OrderType::salesOrder, warehouseId);
    // The log line follows the commit, so it reports only an order that was really kept.
    tx.commit();
    AppLogger::i(QStringLiteral("Confirmed quotation #%1 into sales order #%2").arg(quotationId).arg(orderId));
    return orderId;
}

void QuotationService::cancelQuotation(AppDatabase& db, qint64 quotationId, const QString& reason)
{
    sql::Transaction tx(db.connection());
    const auto stored = storedOrderType(db, quotationId);
    if (!stored) throw BusinessRuleError(QStringLiteral("Quotation with ID %1 not found").arg(quotationId));
    // An exact comparison covers several refusals at once: "quotation_CONFIRMED", a quotation
    // already cancelled and any other document type all differ from the plain word, and the
    // message shows the stored type.
    if (*stored != QLatin1String("quotation")) {
        throw BusinessRuleError(QStringLiteral("Only quotations can be cancelled. Provided order type: ") + *stored);
    }
    db.connection().execute("UPDATE invoices SET order_type = ?, cancellation_reason = ?, updated_at = ?, "
                            "is_pushed = 0 WHERE id = ?",
                            {QStringLiteral("quotation") + QLatin1String(kCancelledSuffix), reason,
                             sql::DateTime::currentDateTime(), quotationId});
    tx.commit();
}

}  // namespace orvo
