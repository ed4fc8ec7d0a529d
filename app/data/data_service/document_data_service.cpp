/*
 * Stores, edits and takes payments on sales and purchase documents. The public entry points check
 * customer and lines first; those given bare lines then price them with one reading of the money
 * settings, while those given a PricedDocument use its figures as they are. New documents all end
 * in store and edits in updatePriced, and each writes head, lines and stock move in one
 * transaction. An edit never changes old lines in place: it marks them deleted, inserts the new
 * ones and books the difference between the two sets. Payments change the paid amount and status
 * of the head and add a row to the payments table, and may then free the restaurant tables of the
 * document.
 */
#include "app/data/data_service/document_data_service.h"

#include "app/core/app_logger.h"
#include "app/core/preferences.h"
#include "app/data/app_database.h"
#include "app/data/data_service/delivery_data_service.h"
#include "app/data/data_service/model_conversions.h"
#include "app/data/queries/invoice_queries.h"
#include "app/data/queries/settings_queries.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "base/sqlite/transaction.h"
#include "app/models/business_rule_error.h"
#include "app/models/document_figures.h"
#include "app/data/tables/sales_tables.h"

#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace orvo {

namespace {

// Negative once the server rounds it to its two decimals (half a cent or more below zero).
bool negativeInCents(double amount)
{
    // An amount of -0.004 becomes -0.4 and passes, since it rounds to zero; -0.006 becomes -0.6
    // and is refused. Tiny negative remainders of floating-point arithmetic therefore do not block
    // a document.
    return amount * 100.0 <= -0.5;
}

// What the server refuses (a line without product name, a negative price,
// taxes or line total, a document without customer) is refused here with the
// message the page shows, before anything is written.
void checkStorable(const Contact& customer, const std::vector<InvoiceLine>& lines, const std::vector<double>& lineTotals)
{
    // An id of blanks only counts as no customer.
    if (!customer.id || customer.id->trimmed().isEmpty()) {
        throw BusinessRuleError(
            QStringLiteral("The document has no customer: choose one, or the walk-in customer for a walk-in sale"));
    }
    // Line and total are paired by index, so `lineTotals` must hold an entry for each line, in the
    // same order.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const InvoiceLine& line = lines[i];
        const QString name = line.product.name.trimmed();
        if (name.isEmpty()) throw BusinessRuleError(QStringLiteral("Every line of a document needs a product name"));
        if (negativeInCents(line.price)) {
            throw BusinessRuleError(QStringLiteral("The price of \"%1\" cannot be negative").arg(name));
        }
        if (negativeInCents(line.taxes)) {
            throw BusinessRuleError(QStringLiteral("The taxes of \"%1\" cannot be negative").arg(name));
        }
        // The quantity is not judged by itself, only through the total it leads to, hence the hint
        // in the message.
        if (negativeInCents(lineTotals[i])) {
            throw BusinessRuleError(
                QStringLiteral("The total of the line \"%1\" cannot be negative: check its quantity and discount")
                    .arg(name));
        }
    }
}

// For lines not priced yet: takes each line's own total, so a bad line is refused before the money
// settings are even read.
void checkStorable(const Contact& customer, const std::vector<InvoiceLine>& lines)
{
    std::vector<double> totals;
    totals.reserve(lines.size());
    for (const auto& line : lines) totals.push_back(line.lineTotal());
    checkStorable(customer, lines, totals);
}

// The line's tax and total are stored as shown: priced in the document's currency.
db::InvoiceLinesCompanion lineColumns(const InvoiceLine& line, double lineTotal, const MoneySettings& money,
                                      const std::optional<QString>& warehouseId, bool cancelled, sql::DateTime now)
{
    // The 0 stands in for the document's id, which does not exist yet when a new document is
    // built. replaceLines puts the real id in its place; store passes the rows to addInvoice
    // together with their head.
    auto row = db::InvoiceLinesCompanion::insert(0, line.quantity, line.price, line.taxes, lineTotal);
    // A line without a product id is stored with none instead of an empty text, so it is never
    // matched to a product by an empty key.
    row.productId = line.product.id.isEmpty() ? std::optional<QString>() : std::optional<QString>(line.product.id);
    row.productBarcode = line.product.barcode;
    row.productName = std::optional<QString>(line.product.name);
    // A cancelled document books no stock, so it must not claim received goods either.
    row.receivedQuantity = cancelled ? 0 : line.receivedQuantity;
    row.discountPercent = std::optional<double>(line.discountPercent);
    row.cost = line.product.cost;
    // Tax, currency and rate are copied onto each line as onto the head. The stored amounts can
    // then still be read correctly after the business changes its settings.
    row.historicalTaxPercentage = money.taxPercentage;
    row.historicalTaxIncluded = money.taxIncluded;
    row.historicalMainCurrency = money.mainCurrency;
    row.historicalExchangeRate = money.exchangeRate;
    row.warehouseId = warehouseId;
    row.notes = line.notes;
    row.attributeOptions = line.attributeOptions;
    row.updatedAt = now;
    row.isPushed = false;
    return row;
}

// One reading of the money settings for a document and all its lines; never
// the start values of a session whose file was not read yet (`refusal` ends
// the message then).
}  // namespace

MoneySettings DocumentDataService::loadedMoney(const char* refusal)
{
    const std::optional<MoneySettings> loaded = MoneySettings::loaded();
    if (!loaded) {
        // The caller's words complete the message, for example "...are not loaded yet: the
        // document was not stored".
        throw BusinessRuleError(QStringLiteral("The money settings of this business file are not loaded yet: ") +
                                QLatin1String(refusal));
    }
    return *loaded;
}

// Takes only the tax rate and its inclusion from the caller; the currency and rate come from the
// session's current settings. Nothing is stored from here, so unlike loadedMoney it does not
// refuse settings that are not loaded yet.
DocumentTotals DocumentDataService::computeTotals(const std::vector<InvoiceLine>& lines,
                                                  std::optional<double> orderDiscountPercent, double taxPercentage,
                                                  bool taxIncluded)
{
    MoneySettings money = MoneySettings::current();
    money.taxPercentage = taxPercentage;
    money.taxIncluded = taxIncluded;
    return computeTotals(lines, orderDiscountPercent, money);
}

DocumentTotals DocumentDataService::computeTotals(const std::vector<InvoiceLine>& lines,
                                                  std::optional<double> orderDiscountPercent,
                                                  const MoneySettings& money)
{
    // DocumentFigures does the arithmetic here as it does for a PricedDocument; its net amount is
    // what the head stores as subtotal.
    const DocumentFigures f = DocumentFigures::of(lines, orderDiscountPercent, money);
    return DocumentTotals{f.net, f.tax, f.total};
}

// POS and sales orders go to the warehouse chosen in the settings if it can still be found. The
// other types, and any failure on the way, end at the default warehouse, so a damaged setting does
// not stop a sale.
QString DocumentDataService::ensureWarehouseId(OrderType type)
{
    try {
        if (type == OrderType::posOrder || type == OrderType::salesOrder) {
            const auto settings = SettingsQueries(db_).getSettings();
            // Thrown only to reach the handler below: with two settings rows neither is taken, a
            // warning is logged and the default warehouse is used.
            if (settings.size() > 1) throw std::runtime_error("More than one settings row");
            if (!settings.empty() && settings.front().defaultWarehouseId &&
                WarehouseQueries(db_).getWarehouseById(*settings.front().defaultWarehouseId)) {
                return *settings.front().defaultWarehouseId;
            }
        }
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Error getting warehouse_id, using default: ") + QString::fromUtf8(error.what()));
    }
    return WarehouseQueries(db_).getDefaultWarehouse().id;
}

// The last step of each new document. The caller has already checked the lines, and the amounts
// arrive priced, so nothing is calculated again here. With `cancelled` set, `paymentStatus` and
// `options` are not used.
qint64 DocumentDataService::store(const QDateTime& date, const Contact& customer, const PricedDocument& priced,
                                  OrderType type, PaymentStatus paymentStatus, const InvoiceOptions& options,
                                  bool cancelled)
{
    const MoneySettings& money = priced.money;
    const std::vector<InvoiceLine>& lines = priced.lines;
    const DocumentTotals totals{priced.figures.net, priced.figures.tax, priced.figures.total};
    const sql::DateTime now = sql::DateTime::currentDateTime();
    // Covers head, lines and stock: a failure in the stock move also leaves no document behind.
    sql::Transaction tx(db_.connection());
    std::optional<QString> warehouseId;
    // A blank warehouse (a cart or scheduled order saved without one) is none.
    const bool givenWarehouse = options.warehouseId && !options.warehouseId->trimmed().isEmpty();
    // A cancelled document gets no warehouse, neither on its head nor on its lines.
    if (!cancelled) warehouseId = givenWarehouse ? *options.warehouseId : ensureWarehouseId(type);

    auto head = db::InvoicesCompanion::insert(convert::fromQ(date), customer.id.value_or(QString()), totals.subtotal,
                                              totals.tax, totals.total);
    // Cancellation is kept in the text of the order type, as a suffix after the type's name.
    // isCancelledOrderText is the test for it, which updatePriced uses to refuse an edit.
    head.orderType = cancelled ? orderTypeName(type) + QLatin1String(kCancelledSuffix) : orderTypeName(type);
    head.historicalTaxPercentage = money.taxPercentage;
    head.historicalTaxIncluded = money.taxIncluded;
    head.historicalMainCurrency = money.mainCurrency;
    head.historicalExchangeRate = money.exchangeRate;
    head.updatedAt = now;
    head.isPushed = false;
    // Payment, discount, notes and links to other records belong to live documents only; a
    // cancelled one keeps its date, customer, amounts and money settings.
    if (!cancelled) {
        head.paymentStatus = paymentStatusName(paymentStatus);
        head.paymentMethod = options.paymentMethod;
        head.amountPaid = options.amountPaid.value_or(0.0);
        head.orderDiscountPercent = options.orderDiscountPercent;
        head.subscriptionId = options.subscriptionId;
        head.posSessionId = options.posSessionId;
        head.originalInvoiceId = options.originalInvoiceId;
        head.cancellationReason = options.cancellationReason;
        head.notes = options.notes;
        head.scheduledDate = convert::fromQ(options.scheduledDate);
        head.warehouseId = warehouseId;
    }
    std::vector<db::InvoiceLinesCompanion> rows;
    rows.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        rows.push_back(lineColumns(lines[i], priced.lineTotals[i], money, warehouseId, cancelled, now));
    const qint64 id = InvoiceQueries(db_).addInvoice(head, rows);
    // The warehouse is read without a test in this branch: it is set whenever the document is not
    // cancelled, so that condition has to stay. The stock move comes after the insert because it
    // is booked under the new document's id.
    if (!cancelled && movesStockOnCreation(type, options.requireReceivingBeforeStocking)) {
        StockQueries(db_)
            .forDocument(StockQueries::unbookedDocument(QStringLiteral("invoices"), QString::number(id)))
            .applyLinesCreated(lines, type, *warehouseId);
    }
    tx.commit();
    return id;
}

qint64 DocumentDataService::addInvoice(const QDateTime& date, const Contact& customer,
                                       const std::vector<InvoiceLine>& lines, OrderType type,
                                       PaymentStatus paymentStatus, const InvoiceOptions& options)
{
    // Checked before the settings are read, so a mistake in the form is reported first.
    checkStorable(customer, lines);
    const MoneySettings money = loadedMoney("the document was not stored");
    InvoiceOptions rounded = options;
    // The paid amount is rounded by the same settings the lines are priced with, so the two can be
    // compared later without stray fractions.
    if (rounded.amountPaid) rounded.amountPaid = money.round(*rounded.amountPaid);
    return store(date, customer, PricedDocument::of(lines, options.orderDiscountPercent, money), type, paymentStatus,
                 rounded, false);
}

qint64 DocumentDataService::addInvoice(const QDateTime& date, const Contact& customer, const PricedDocument& priced,
                                       OrderType type, PaymentStatus paymentStatus, const InvoiceOptions& options)
{
    // Checks the totals that will really be stored, not ones worked out again from the lines. The
    // settings inside `priced` are used too, so a change of rate after pricing does not alter the
    // document.
    checkStorable(customer, priced.lines, priced.lineTotals);
    return store(date, customer, priced, type, paymentStatus, options, false);
}

qint64 DocumentDataService::addCancelledInvoice(const QDateTime& date, const Contact& customer,
                                                const std::vector<InvoiceLine>& lines, OrderType type)
{
    checkStorable(customer, lines);
    const MoneySettings money = loadedMoney("the document was not stored");
    // The unpaid status only fills the parameter: store writes no payment columns for a cancelled
    // document. It moves no stock either.
    return store(date, customer, PricedDocument::of(lines, std::nullopt, money), type, PaymentStatus::unpaid, {}, true);
}

qint64 DocumentDataService::createInvoiceWithDeliveryOrder(
    const Contact& customer, const QDateTime& date, const DeliveryOrder& deliveryOrder,
    const std::vector<InvoiceLine>& lines, const std::optional<QString>& notes,
    std::optional<double> orderDiscountPercent, OrderType type, const std::optional<QString>& paymentMethod,
    PaymentStatus paymentStatus)
{
    checkStorable(customer, lines);
    const PricedDocument priced =
        PricedDocument::of(lines, orderDiscountPercent, loadedMoney("the document was not stored"));
    return createInvoiceWithDeliveryOrder(customer, date, deliveryOrder, priced, notes, type, paymentMethod,
                                          paymentStatus);
}

qint64 DocumentDataService::createInvoiceWithDeliveryOrder(const Contact& customer, const QDateTime& date,
                                                           const DeliveryOrder& deliveryOrder,
                                                           const PricedDocument& priced,
                                                           const std::optional<QString>& notes, OrderType type,
                                                           const std::optional<QString>& paymentMethod,
                                                           PaymentStatus paymentStatus)
{
    // addInvoice and createDeliveryOrder each open a transaction of their own inside this one. The
    // outer one joins them, so that a failing delivery row takes the document with it.
    sql::Transaction tx(db_.connection());
    InvoiceOptions options;
    options.paymentMethod = paymentMethod;
    options.orderDiscountPercent = priced.orderDiscountPercent;
    options.notes = notes;
    // The document has to come first. Its id keys the delivery row and the derived barcode, and a
    // delivery that arrives already packed takes its stock from the lines stored here.
    const qint64 id = addInvoice(date, customer, priced, type, paymentStatus, options);
    (void)DeliveryDataService(db_).createDeliveryOrder(id, deliveryOrder.copyWith(id));
    tx.commit();
    return id;
}

namespace {

// The document's live lines; `received` gets what arrived of each product.
std::vector<InvoiceLine> liveLinesOf(AppDatabase& db, qint64 invoiceId, QHash<QString, qint64>& received)
{
    std::vector<InvoiceLine> oldLines;
    for (const auto& old : db.invoiceLines().select(QStringLiteral("WHERE invoice_id = ? AND deleted_at IS NULL"),
                                                    {invoiceId})) {
        oldLines.push_back(convert::invoiceLine(old, {}));
        // Added up per product, since a product can stand on several lines: 3 received on one and
        // 4 on another give 7. Lines without a product id are not counted.
        if (old.productId) received[*old.productId] += old.receivedQuantity;
    }
    return oldLines;
}

// Goods already received stay received: the rewrite does not book them again or take them back.
// Each line takes up to its quantity; what is left stays on the product's last line, even past
// its quantity, so ordering fewer than arrived takes nothing off the shelf.
void keepReceived(std::vector<InvoiceLine>& lines, const std::vector<InvoiceLine>& oldLines,
                  QHash<QString, qint64> received)
{
    QHash<QString, std::size_t> lastLineOf;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto& line = lines[i];
        // With 8 received and two lines of the product ordering 5 and 2, the first keeps 5 and the
        // second 2; the 1 left over is added to the second below, making 3. The inner max matters
        // for a negative quantity: std::clamp needs an upper bound no lower than its lower one.
        const qint64 kept = std::clamp<qint64>(received.value(line.product.id), 0, std::max<qint64>(0, line.quantity));
        line.receivedQuantity = kept;
        // Leaves only the rest for the product's next line. For a product that never arrived this
        // creates an entry of 0, which the loop below passes over.
        received[line.product.id] -= kept;
        // A later line of the same product replaces the earlier index, so the last one remains.
        lastLineOf.insert(line.product.id, i);
    }
    for (auto it = received.cbegin(); it != received.cend(); ++it) {
        if (it.value() <= 0) continue;
        const auto last = lastLineOf.constFind(it.key());
        // Goods arrived but no line of the product is left to carry them. Dropping the figure
        // would lose track of stock already on the shelf, so the edit is refused.
        if (last == lastLineOf.cend()) {
            // The name comes from the old lines, as the new ones no longer have the product; its
            // id is shown if they have no name either.
            QString name = it.key();
            for (const auto& old : oldLines) {
                if (old.product.id == it.key() && !old.product.name.isEmpty()) name = old.product.name;
            }
            throw BusinessRuleError(
                QStringLiteral("%1 has goods received on this order and cannot be removed from it").arg(name));
        }
        lines[*last].receivedQuantity += it.value();
    }
}

// What was paid, in the currency the document is written in now. The till
// took a paid POS order's whole amount, and takes the edited one's too; one
// left to pay later (a table's bill) or paid in part still owes what it owed.
double paidAfterEdit(const db::Invoice& row, const MoneySettings& money, OrderType type, double total)
{
    double paid = row.amountPaid;
    // Converted only when the currency itself changed. In the same currency the paid amount stays
    // as it was, even if the rate has moved since.
    if (row.historicalMainCurrency != money.mainCurrency) {
        // Goes through USD: out of the old currency with the document's own rate, into the new one
        // with the current rate. With 100 USD paid and a new main currency at 3.5 to the dollar,
        // the paid amount becomes 350.
        const double usd = MoneySettings::storedAmountToUsd(row.historicalMainCurrency, paid,
                                                            row.historicalExchangeRate);
        paid = money.mainCurrency == QLatin1String("USD") ? usd : usd * money.exchangeRate;
    }
    paid = money.round(paid);
    // A paid POS order of 20 edited down to 15 counts as 15 paid, so the check for overpayment in
    // updatePriced does not stop it.
    if (type == OrderType::posOrder && row.paymentStatus == paymentStatusName(PaymentStatus::paid)) paid = total;
    return paid;
}

// The edited document's head, with the money settings of the moment.
db::InvoicesCompanion editedHead(qint64 invoiceId, const Contact& customer, const DocumentTotals& totals,
                                 std::optional<double> orderDiscountPercent, double paid, const MoneySettings& money)
{
    // Sets only what an edit may change. Order type, date, notes and payment method are left out
    // and so keep their stored values.
    db::InvoicesCompanion head;
    head.id = invoiceId;
    head.customerId = customer.id.value_or(QString());
    head.subtotal = totals.subtotal;
    head.tax = totals.tax;
    head.total = totals.total;
    head.orderDiscountPercent = orderDiscountPercent;
    head.amountPaid = paid;
    // Worked out anew from the amounts, because an edit can raise the total above what was paid.
    head.paymentStatus = paymentStatusName(paymentStatusFor(paid, totals.total));
    head.historicalTaxPercentage = money.taxPercentage;
    head.historicalTaxIncluded = money.taxIncluded;
    // The head moves to the current currency and rate, so `paid` must already have been converted
    // by paidAfterEdit.
    head.historicalMainCurrency = money.mainCurrency;
    head.historicalExchangeRate = money.exchangeRate;
    return head;
}

// Marks the old lines deleted and stores the new ones.
void replaceLines(AppDatabase& db, qint64 invoiceId, const std::vector<InvoiceLine>& lines,
                  const PricedDocument& priced, const QString& warehouseId, sql::DateTime now)
{
    // Has to run before the inserts: it matches every live line of the document and would mark the
    // new ones deleted as well. The old rows stay in the table, marked for sync, so that their
    // removal can be sent.
    db.connection().execute("UPDATE invoice_lines SET deleted_at = ?, updated_at = ?, is_pushed = 0 "
                            "WHERE invoice_id = ? AND deleted_at IS NULL",
                            {now, now, invoiceId});
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Never cancelled here: updatePriced has refused such documents before it gets this far.
        auto stored = lineColumns(lines[i], priced.lineTotals[i], priced.money, warehouseId, false, now);
        stored.invoiceId = invoiceId;
        db.invoiceLines().insert(stored);
    }
}

}  // namespace

void DocumentDataService::updateInvoice(qint64 invoiceId, const Contact& customer, std::vector<InvoiceLine> lines,
                                        std::optional<double> orderDiscountPercent)
{
    // Must come before the pricing below, which moves `lines` away.
    checkStorable(customer, lines);
    updatePriced(invoiceId, customer,
                 PricedDocument::of(std::move(lines), orderDiscountPercent, loadedMoney("the document was not changed")));
}

void DocumentDataService::updateInvoice(qint64 invoiceId, const Contact& customer, PricedDocument priced)
{
    checkStorable(customer, priced.lines, priced.lineTotals);
    updatePriced(invoiceId, customer, std::move(priced));
}

void DocumentDataService::updatePriced(qint64 invoiceId, const Contact& customer, PricedDocument priced)
{
    const MoneySettings& money = priced.money;
    // A reference, not a copy: keepReceived writes the received quantities into these lines, and
    // the same lines are then stored and booked.
    std::vector<InvoiceLine>& lines = priced.lines;
    const std::optional<double> orderDiscountPercent = priced.orderDiscountPercent;
    const sql::DateTime now = sql::DateTime::currentDateTime();
    sql::Transaction tx(db_.connection());
    const auto row = db_.invoices().findByKey(invoiceId);
    // A deleted document is treated like a missing one.
    if (!row || row->deletedAt) throw BusinessRuleError(QStringLiteral("Invoice not found: %1").arg(invoiceId));
    if (isCancelledOrderText(row->orderType)) {
        throw BusinessRuleError(QStringLiteral("Invoice #%1 is cancelled and cannot be edited").arg(invoiceId));
    }
    const OrderType type = parseStoredOrderType(row->orderType);
    // The document stays in the warehouse it was stored with, even if the default has changed
    // since. Only a missing or blank one is filled in, and the head then stores it.
    const QString warehouseId =
        row->warehouseId && !row->warehouseId->trimmed().isEmpty() ? *row->warehouseId : ensureWarehouseId(type);

    QHash<QString, qint64> received;
    // Read before replaceLines marks these lines deleted. They are needed twice: for the goods
    // already received, and as the old side of the stock difference.
    const std::vector<InvoiceLine> oldLines = liveLinesOf(db_, invoiceId, received);
    keepReceived(lines, oldLines, std::move(received));
    const DocumentTotals totals{priced.figures.net, priced.figures.tax, priced.figures.total};
    const double paid = paidAfterEdit(*row, money, type, totals.total);
    // What was paid beyond the new total would be owed to the customer on no
    // screen: taking lines off a paid document is a return's work.
    if (paid > 0 && money.round(paid - totals.total) > 0) {
        throw BusinessRuleError(QStringLiteral("%1 was already paid on this document, more than its new total %2: "
                                               "return what is taken off instead")
                                    .arg(QString::number(paid, 'f', 2), QString::number(totals.total, 'f', 2)));
    }
    db::InvoicesCompanion head = editedHead(invoiceId, customer, totals, orderDiscountPercent, paid, money);
    head.warehouseId = warehouseId;
    head.updatedAt = now;
    head.isPushed = false;
    db_.invoices().updateByKey(head);
    replaceLines(db_, invoiceId, lines, priced, warehouseId, now);
    // A packed or delivered delivery order holds its lines off the shelf, so
    // an edit of them moves the difference, as the server books it.
    const bool heldForDelivery =
        type == OrderType::deliveryOrder &&
        db_.connection().queryValue("SELECT 1 FROM delivery_orders WHERE invoice_id = ? AND deleted_at IS NULL AND "
                                    "delivery_status IN ('packed', 'delivered')",
                                    {invoiceId});
    if (movesStockOnCreation(type, false) || heldForDelivery) {
        // The old and the new set of lines are booked against the same warehouse, since an edit
        // does not move a document to another one. Only the difference between the sets counts.
        StockQueries(db_)
            .forDocument(StockQueries::unbookedDocument(QStringLiteral("invoices"), QString::number(invoiceId)))
            .applyLinesUpdated(oldLines, lines, type, warehouseId, warehouseId);
    }
    tx.commit();
}

void DocumentDataService::addPaymentToInvoice(qint64 invoiceId, const std::optional<QString>& paymentMethod,
                                              double amount)
{
    // Declared outside the block because the tables are cleared only after the payment is
    // committed.
    PaymentStatus status;
    {
        // The paid amount is read, raised and written back. The write lock is taken first, so two
        // payments at the same moment cannot both start from the old amount and lose one.
        sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
        const auto row = db_.invoices().findByKey(invoiceId);
        if (!row) throw std::runtime_error(QStringLiteral("Invoice %1 not found").arg(invoiceId).toStdString());
        // Rounded in the document's own currency, as its total is.
        MoneySettings money = MoneySettings::current();
        // The currency may differ from today's main currency, and an amount has to be rounded in
        // the one it is stored in.
        money.mainCurrency = row->historicalMainCurrency;
        // Adds to what was paid before: 30 stored and 20 taken now give 50, which against a total
        // of 100 is still short.
        const double paid = money.round(row->amountPaid + money.round(amount));
        status = paymentStatusFor(paid, row->total);
        db::InvoicesCompanion change;
        change.id = invoiceId;
        change.amountPaid = paid;
        change.paymentStatus = paymentStatusName(status);
        change.paymentMethod = paymentMethod;
        const sql::DateTime now = sql::DateTime::currentDateTime();
        change.updatedAt = now;
        change.isPushed = false;
        // Must run before the insert below: it looks for an existing payment row, and the new one
        // would make it skip the earlier money. It works on the row as read above, with the paid
        // amount from before this payment.
        recordPaymentAtTheMaking(*row);
        db_.invoices().updateByKey(change);
        // Each payment is kept with its moment and method: a cash payment taken
        // while a cash session is open belongs in that drawer.
        db_.connection().execute(
            "INSERT INTO payments (invoice_id, amount, date, payment_method) VALUES (?, ?, ?, ?)",
            {invoiceId, money.round(amount), now, paymentMethod.value_or(QString())});
        tx.commit();
    }
    // Runs after the commit and swallows its own failure with a warning, so a table that cannot be
    // cleared never undoes a payment. Without the preference the tables stay as they are.
    if (status == PaymentStatus::paid &&
        Preferences::getBool(QStringLiteral("restaurant_table_auto_clear_after_payment")).value_or(false)) {
        try {
            clearTablesOfInvoice(invoiceId);
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Auto-clear table after payment failed: ") + QString::fromUtf8(error.what()));
        }
    }
}

// Gives money taken when the document was made a payment row of its own, once a further payment
// arrives. A document made with 30 paid that now takes 20 ends up with rows of 30 and 20, matching
// its paid amount of 50.
void DocumentDataService::recordPaymentAtTheMaking(const db::Invoice& row)
{
    if (!(row.amountPaid > 0)) return;
    auto st = db_.connection().prepare("SELECT 1 FROM payments WHERE invoice_id = ? LIMIT 1");
    st->bind(1, sql::SqlValue(row.id));
    // Any payment row at all means the first amount needs no entry now; adding one would count
    // that money twice.
    if (st->step()) return;
    // Dated and labelled with the document's own date and method, not those of the payment being
    // taken now.
    db_.connection().execute(
        "INSERT INTO payments (invoice_id, amount, date, payment_method, notes) VALUES (?, ?, ?, ?, ?)",
        {row.id, row.amountPaid, row.date, row.paymentMethod.value_or(QString()), QString::fromLatin1(kPaidWhenMadeNote)});
}

void DocumentDataService::clearTablesOfInvoice(qint64 invoiceId)
{
    sql::Transaction tx(db_.connection());
    const sql::DateTime now = sql::DateTime::currentDateTime();
    auto& c = db_.connection();
    // The order of the two updates matters: the tables are found through the live table orders,
    // and once the second update has marked those deleted this one would find none.
    c.execute("UPDATE restaurant_tables SET status = 'available', updated_at = ?, is_pushed = 0 WHERE id IN "
              "(SELECT table_id FROM table_orders WHERE invoice_id = ? AND deleted_at IS NULL)",
              {now, invoiceId});
    c.execute("UPDATE table_orders SET updated_at = ?, deleted_at = ?, is_pushed = 0 WHERE invoice_id = ? "
              "AND deleted_at IS NULL",
              {now, now, invoiceId});
    tx.commit();
}

void DocumentDataService::updateInvoicePaymentStatus(qint64 invoiceId)
{
    db_.connection().execute("UPDATE invoices SET payment_status = 'paid', updated_at = ?, is_pushed = 0 WHERE id = ?",
                             {sql::DateTime::currentDateTime(), invoiceId});
}

}  // namespace orvo
