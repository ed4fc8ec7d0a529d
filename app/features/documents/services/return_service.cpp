#include "app/features/documents/services/return_service.h"

#include "app/models/return_line_share.h"

#include "app/models/document_figures.h"

#include "app/core/app_logger.h"
#include "app/core/user_session.h"
#include "app/data/queries/pos_session_queries.h"
#include "app/services/numbering/order_numbers.h"
#include "app/data/app_database.h"
#include "app/data/data_service/delivery_data_service.h"
#include "app/data/data_service/document_data_service.h"
#include "app/data/data_service/document_reader.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/models/business_rule_error.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// A refund paid where no till named its drawer (from Sales) is paid from the
// open drawer of the user who pays it, so that drawer's close counts it.
std::optional<QString> drawerOf(AppDatabase& db, const std::optional<QString>& given, double paid)
{
    if (given && !given->isEmpty()) return given;
    if (!(paid > 0.0)) return std::nullopt;
    std::optional<QString> user;
    if (const auto session = UserSession::current(); session && !session->username().isEmpty()) user = session->username();
    const auto open = PosSessionQueries(db).getOpenPosSessionForUser(user);
    return open ? std::optional<QString>(open->id) : std::nullopt;
}

bool isReturnKind(OrderType type)
{
    return type == OrderType::salesReturn || type == OrderType::purchaseReturn || type == OrderType::creditNote;
}

// The shortest text that reads back as the same number, always with a point.
QString exactAmount(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

qint64 returnedQuantityOrThrow(AppDatabase& db, qint64 originalId, const QString& productId)
{
    const auto value = db.connection().queryValue(
        "SELECT COALESCE(SUM(l.quantity), 0) FROM invoice_lines l JOIN invoices i ON i.id = l.invoice_id "
        "WHERE i.original_invoice_id = ? AND i.deleted_at IS NULL AND l.deleted_at IS NULL "
        "AND COALESCE(l.product_id, '') = ?",
        {originalId, productId});
    return value && !value->isNull() ? value->integer() : 0;
}

// An amount column as SQLite hands it back: whole amounts come as integers.
double amountOf(const sql::SqlValue& v)
{
    if (v.isNull()) return 0.0;
    return v.type() == sql::SqlValue::Type::integer ? double(v.integer()) : v.real();
}

double refundedAmountOrThrow(AppDatabase& db, qint64 originalId)
{
    const auto value = db.connection().queryValue(
        "SELECT COALESCE(SUM(total), 0.0) FROM invoices WHERE original_invoice_id = ? AND deleted_at IS NULL",
        {originalId});
    return value ? amountOf(*value) : 0.0;
}

// The refund a return stores: paid in full unless a smaller amount is given,
// and never more than `open` (what was paid and not yet given back) when known.
InvoiceOptions refundOptions(const ReturnService::Refund& refund, double total, const MoneySettings& money,
                             std::optional<double> open = std::nullopt)
{
    const double fallback = open ? std::min(money.round(total), *open) : total;
    const double amount = money.round(refund.amount.value_or(fallback));
    if (amount < 0.0 || amount > money.round(total) + 0.001) {
        throw BusinessRuleError(QStringLiteral("The refund must be between 0 and the return total"));
    }
    if (open && amount > *open + 0.001) {
        throw BusinessRuleError(QStringLiteral("The refund cannot be more than what was paid and not yet given back (%1)")
                                    .arg(exactAmount(*open)));
    }
    if (refund.method.trimmed().isEmpty()) throw BusinessRuleError(QStringLiteral("Choose how the money is given back"));
    InvoiceOptions options;
    options.amountPaid = amount;
    options.paymentMethod = refund.method.trimmed();
    return options;
}

// The money paid on the original and not yet given back by its returns, read
// from the file so a payment taken since it was loaded counts. A paid
// document stored without its amount counts as paid in full.
double refundableMoneyOrThrow(AppDatabase& db, qint64 originalId, const MoneySettings& money)
{
    const auto head = db.connection().query(
        "SELECT total, amount_paid, payment_status FROM invoices WHERE id = ?", {originalId});
    if (head.empty()) return 0.0;
    const double total = amountOf(head.front().valueAt(0));
    double paid = amountOf(head.front().valueAt(1));
    const sql::SqlValue& status = head.front().valueAt(2);
    if (!status.isNull() && status.text() == paymentStatusName(PaymentStatus::paid)) paid = std::max(paid, total);
    const auto back = db.connection().queryValue(
        "SELECT COALESCE(SUM(amount_paid), 0.0) FROM invoices WHERE original_invoice_id = ? AND deleted_at IS NULL",
        {originalId});
    const double refunded = back ? amountOf(*back) : 0.0;
    return std::max(0.0, money.round(paid - refunded));
}

PaymentStatus refundStatus(double amount, double total, const MoneySettings& money)
{
    if (amount <= 0.0) return PaymentStatus::unpaid;
    return amount + 0.001 >= money.round(total) ? PaymentStatus::paid : PaymentStatus::partiallyPaid;
}

// Numbered in its own kind's sequence, inside the transaction that stores
// it; taken before the document is written, so it does not count itself.
void storeNumber(AppDatabase& db, qint64 id, const QString& number)
{
    db.connection().execute("UPDATE invoices SET order_number = ? WHERE id = ?", {number, id});
}

// What a purchase return may still send back of a product: what came in on
// the original's lines less what earlier purchase returns sent back. Goods
// never received are not on the shelf to take out.
qint64 receivedLeftOrThrow(AppDatabase& db, qint64 originalId, const QString& productId)
{
    const auto received = db.connection().queryValue(
        "SELECT COALESCE(SUM(received_quantity), 0) FROM invoice_lines WHERE invoice_id = ? AND deleted_at IS NULL "
        "AND COALESCE(product_id, '') = ?",
        {originalId, productId});
    const auto sent = db.connection().queryValue(
        "SELECT COALESCE(SUM(l.quantity), 0) FROM invoice_lines l JOIN invoices i ON i.id = l.invoice_id "
        "WHERE i.original_invoice_id = ? AND i.order_type = 'purchaseReturn' AND i.deleted_at IS NULL "
        "AND l.deleted_at IS NULL AND COALESCE(l.product_id, '') = ?",
        {originalId, productId});
    return (received && !received->isNull() ? received->integer() : 0) - (sent && !sent->isNull() ? sent->integer() : 0);
}

// A delivery order's goods leave the shelf when it is packed; before that a
// sales return would put back what never left.
bool deliveryNotSent(AppDatabase& db, const Invoice& original)
{
    if (original.orderType != OrderType::deliveryOrder || !original.id) return false;
    const auto delivery = DeliveryDataService(db).getDeliveryOrder(*original.id);
    return !delivery || (delivery->deliveryStatus != DeliveryStatus::packed &&
                         delivery->deliveryStatus != DeliveryStatus::delivered);
}

// The lines of the original's live returns, as far as telling which of its
// lines each copies needs.
std::vector<InvoiceLine> returnedLinesOrThrow(AppDatabase& db, qint64 originalId)
{
    std::vector<InvoiceLine> lines;
    for (const auto& row : db.connection().query(
             "SELECT COALESCE(l.product_id, ''), l.price, COALESCE(l.discount_percent, 0), l.attribute_options, "
             "l.quantity FROM invoice_lines l JOIN invoices i ON i.id = l.invoice_id "
             "WHERE i.original_invoice_id = ? AND i.deleted_at IS NULL AND l.deleted_at IS NULL ORDER BY l.id",
             {originalId})) {
        InvoiceLine line;
        line.product.id = row.valueAt(0).text();
        line.price = amountOf(row.valueAt(1));
        line.discountPercent = amountOf(row.valueAt(2));
        if (!row.valueAt(3).isNull()) line.attributeOptions = row.valueAt(3).text();
        line.quantity = row.valueAt(4).isNull() ? 0 : row.valueAt(4).integer();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<qint64> roomByLineOrThrow(AppDatabase& db, const Invoice& original)
{
    std::vector<qint64> room;
    for (const auto& line : original.lines) room.push_back(std::max<qint64>(0, line.quantity));
    const ReturnLineShare earlier =
        ReturnLineShare::of(original.lines, returnedLinesOrThrow(db, original.id.value_or(0)), room, true);
    for (std::size_t i = 0; i < room.size(); ++i) room[i] -= earlier.placed[i];
    return room;
}

// A line that copies a line of the original (its price, discount and
// options) comes out of that line's units: a product sold on two lines at
// two prices is not returned twice at one of them.
void checkLineRoom(AppDatabase& db, const Invoice& original, const std::vector<InvoiceLine>& lines)
{
    const std::vector<qint64> room = roomByLineOrThrow(db, original);
    for (std::size_t r = 0; r < lines.size(); ++r) {
        std::vector<InvoiceLine> upTo(lines.begin(), lines.begin() + std::ptrdiff_t(r) + 1);
        if (ReturnLineShare::of(original.lines, upTo, room, false).unplaced == 0) continue;
        qint64 maximum = 0;
        qint64 asked = 0;
        for (std::size_t i = 0; i < original.lines.size(); ++i)
            if (ReturnLineShare::copies(lines[r], original.lines[i])) maximum += room[i];
        for (const auto& line : upTo)
            if (ReturnLineShare::copies(line, lines[r])) asked += line.quantity;
        throw BusinessRuleError(QStringLiteral("Return quantity for \"%1\" (%2) exceeds maximum returnable (%3)")
                                    .arg(lines[r].product.name, QString::number(asked), QString::number(maximum)));
    }
}

// The per-line checks, with one product's lines summed against what its
// lines on the original hold, so splitting a return cannot over-return.
// Answers whether the return takes everything still returnable.
bool checkQuantities(AppDatabase& db, const Invoice& original, const std::vector<InvoiceLine>& lines,
                     OrderType returnType)
{
    QHash<QString, qint64> asked;
    QHash<QString, qint64> left;
    for (const auto& line : lines) {
        const QString& id = line.product.id;
        const bool onOriginal = std::any_of(original.lines.begin(), original.lines.end(),
                                            [&](const InvoiceLine& o) { return o.product.id == id; });
        if (!onOriginal) {
            throw BusinessRuleError(
                QStringLiteral("Product \"%1\" was not in the original invoice").arg(line.product.name));
        }
        qint64 ordered = 0;
        for (const auto& o : original.lines) {
            if (o.product.id == id) ordered += o.quantity;
        }
        const qint64 open = ordered - returnedQuantityOrThrow(db, original.id.value_or(0), id);
        asked[id] += line.quantity;
        left[id] = open - asked[id];
        if (returnType == OrderType::purchaseReturn) {
            const qint64 arrived = receivedLeftOrThrow(db, original.id.value_or(0), id);
            if (arrived < open && asked[id] > arrived) {
                throw BusinessRuleError(QStringLiteral("Return quantity for \"%1\" (%2) exceeds what was received (%3)")
                                            .arg(line.product.name, QString::number(asked[id]),
                                                 QString::number(std::max<qint64>(0, arrived))));
            }
        }
        if (asked[id] > open) {
            throw BusinessRuleError(QStringLiteral("Return quantity for \"%1\" (%2) exceeds maximum returnable (%3)")
                                        .arg(line.product.name, QString::number(asked[id]), QString::number(open)));
        }
        if (line.quantity < 1) {
            throw BusinessRuleError(
                QStringLiteral("Return quantity for \"%1\" must be greater than 0").arg(line.product.name));
        }
    }
    checkLineRoom(db, original, lines);
    for (const auto& o : original.lines) {
        if (!asked.contains(o.product.id) || left.value(o.product.id) > 0) return false;
    }
    return true;
}

// The amount a currency's rounding moves by: its step, or its last decimal.
double roundingUnit(const MoneySettings& money)
{
    const bool usd = money.mainCurrency == QLatin1String("USD");
    return std::max(usd ? money.usdRoundingIncrement : money.lbpRoundingIncrement,
                    std::pow(10.0, -(usd ? money.usdDecimalPlaces : money.lbpDecimalPlaces)));
}

// A return copies the original's line prices, so it is written in the
// original's currency, rate and tax, never in today's settings: stored any
// other way its amounts would be read in the wrong currency and its total,
// checked against the original's, would be taken with another tax.
void keepOriginalMoney(AppDatabase& db, qint64 id, const Invoice& original, const std::vector<InvoiceLine>& lines,
                       double refunded)
{
    // Rounded in the original's currency too: today's may have another step.
    const MoneySettings money = DocumentFigures::moneyOf(original);
    const DocumentTotals totals = DocumentDataService::computeTotals(lines, original.orderDiscountPercent, money);
    auto& c = db.connection();
    std::vector<std::pair<qint64, InvoiceLine>> stored;
    {
        auto st = c.prepare("SELECT id, quantity, price, COALESCE(discount_percent, 0) FROM invoice_lines "
                            "WHERE invoice_id = ?");
        st->bind(1, id);
        while (st->step()) {
            InvoiceLine line;
            line.quantity = st->columnInt64(1);
            line.price = st->columnDouble(2);
            line.discountPercent = st->columnDouble(3);
            stored.emplace_back(st->columnInt64(0), line);
        }
    }
    // Each line's tax as the header's figures count it, so the lines add up to the header.
    for (const auto& [lineId, line] : stored) {
        const DocumentLineFigures f =
            DocumentFigures::line(money, line.price, double(line.quantity), line.discountPercent);
        c.execute("UPDATE invoice_lines SET taxes = ?, line_total = ? WHERE id = ?", {f.tax, f.amount, lineId});
    }
    // The refund too: stored through today's rounding, a dollar refund in a
    // business now keeping pounds would round to nothing.
    c.execute("UPDATE invoices SET subtotal = ?, tax = ?, total = ?, amount_paid = ?, historical_main_currency = ?,"
              " historical_exchange_rate = ?, historical_tax_percentage = ?, historical_tax_included = ? WHERE id = ?",
              {totals.subtotal, totals.tax, totals.total, money.round(refunded), original.historicalMainCurrency,
               original.historicalExchangeRate, original.historicalTaxPercentage, original.historicalTaxIncluded, id});
    c.execute("UPDATE invoice_lines SET historical_main_currency = ?, historical_exchange_rate = ?,"
              " historical_tax_percentage = ?, historical_tax_included = ? WHERE invoice_id = ?",
              {original.historicalMainCurrency, original.historicalExchangeRate, original.historicalTaxPercentage,
               original.historicalTaxIncluded, id});
}

}  // namespace

bool ReturnService::isReturnEligible(const Invoice& original)
{
    if (isReturnKind(original.orderType)) return false;
    if (isCancelledOrderText(original.rawOrderType)) return false;
    return original.orderType != OrderType::quotation;
}

std::vector<OrderType> ReturnService::getAllowedReturnTypes(const Invoice& original)
{
    switch (original.orderType) {
    case OrderType::posOrder:
    case OrderType::salesOrder:
    case OrderType::deliveryOrder: return {OrderType::salesReturn, OrderType::creditNote};
    case OrderType::subscriptionOrder: return {OrderType::creditNote};
    case OrderType::purchaseOrder: return {OrderType::purchaseReturn, OrderType::creditNote};
    default: return {};
    }
}

std::vector<OrderType> ReturnService::allowedReturnTypes(AppDatabase& db, const Invoice& original)
{
    std::vector<OrderType> types = getAllowedReturnTypes(original);
    if (deliveryNotSent(db, original)) std::erase(types, OrderType::salesReturn);
    return types;
}

bool ReturnService::offersReturn(const Invoice& original)
{
    return isReturnEligible(original) && !getAllowedReturnTypes(original).empty();
}

qint64 ReturnService::getPreviouslyReturnedQuantity(AppDatabase& db, qint64 originalId, const QString& productId)
{
    try {
        return returnedQuantityOrThrow(db, originalId, productId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting previously returned quantity: ") + QString::fromUtf8(error.what()));
        return 0;
    }
}

QHash<QString, qint64> ReturnService::returnableFrom(const Invoice& original, const QHash<QString, qint64>& returned)
{
    QHash<QString, qint64> ordered;
    for (const auto& line : original.lines) ordered[line.product.id] += line.quantity;
    QHash<QString, qint64> result;
    for (auto it = ordered.cbegin(); it != ordered.cend(); ++it) {
        const qint64 remaining = it.value() - returned.value(it.key(), 0);
        if (remaining > 0) result.insert(it.key(), remaining);
    }
    return result;
}

QHash<QString, qint64> ReturnService::getReturnableQuantities(AppDatabase& db, const Invoice& original)
{
    QHash<QString, qint64> returned;
    try {
        for (const auto& row : db.connection().query(
                 "SELECT COALESCE(l.product_id, ''), SUM(l.quantity) FROM invoice_lines l "
                 "JOIN invoices i ON i.id = l.invoice_id "
                 "WHERE i.original_invoice_id = ? AND i.deleted_at IS NULL AND l.deleted_at IS NULL "
                 "GROUP BY COALESCE(l.product_id, '')",
                 {original.id.value_or(0)})) {
            returned.insert(row.valueAt(0).text(), row.valueAt(1).integer());
        }
    } catch (const std::exception& error) {
        // Nothing is offered when what was returned cannot be read.
        AppLogger::e(QStringLiteral("Error getting previously returned quantity: ") + QString::fromUtf8(error.what()));
        return {};
    }
    return returnableFrom(original, returned);
}

ReturnService::ReturnedByOriginal ReturnService::returnedQuantitiesByOriginal(AppDatabase& db)
{
    ReturnedByOriginal result;
    for (const auto& row : db.connection().query(
             // The documents lead: left to itself the planner walks every line
             // through the product index and looks each document up.
             // Lines without a product (stored with none) count together under
             // the empty id, as the original's such lines do, so they are not
             // returnable again and again.
             "SELECT i.original_invoice_id, COALESCE(l.product_id, ''), SUM(l.quantity) FROM invoices i "
             "CROSS JOIN invoice_lines l ON l.invoice_id = i.id WHERE i.original_invoice_id IS NOT NULL "
             "AND i.deleted_at IS NULL AND l.deleted_at IS NULL "
             "GROUP BY i.original_invoice_id, COALESCE(l.product_id, '')")) {
        result[row.valueAt(0).integer()].insert(row.valueAt(1).text(), row.valueAt(2).integer());
    }
    return result;
}

double ReturnService::getPreviouslyRefundedAmount(AppDatabase& db, qint64 originalId)
{
    try {
        return refundedAmountOrThrow(db, originalId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting previously refunded amount: ") + QString::fromUtf8(error.what()));
        return 0.0;
    }
}

std::vector<Invoice> ReturnService::getReturnsForInvoice(AppDatabase& db, qint64 originalId)
{
    std::vector<Invoice> result;
    try {
        const auto rows = db.connection().query("SELECT id FROM invoices WHERE original_invoice_id = ? "
                                                "AND deleted_at IS NULL ORDER BY date DESC, id DESC",
                                                {originalId});
        const DocumentReader reader(db);
        for (const auto& row : rows) {
            if (auto invoice = reader.loadInvoiceWithPayments(row.valueAt(0).integer())) {
                result.push_back(std::move(*invoice));
            }
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting returns for invoice %1: %2")
                         .arg(originalId)
                         .arg(QString::fromUtf8(error.what())));
        return {};
    }
    return result;
}

std::vector<InvoiceLine> ReturnService::buildReturnLines(const Invoice& original,
                                                         const QHash<QString, qint64>& chosen)
{
    QHash<QString, qint64> left = chosen;
    std::vector<InvoiceLine> lines;
    for (const auto& line : original.lines) {
        qint64& remaining = left[line.product.id];
        if (remaining <= 0 || line.quantity < 1) continue;
        const qint64 units = std::min(remaining, line.quantity);
        remaining -= units;
        lines.push_back(line.copyWith(units, std::nullopt, line.taxes / double(line.quantity) * double(units)));
    }
    return lines;
}

std::vector<qint64> ReturnService::returnableByLine(AppDatabase& db, const Invoice& original)
{
    return roomByLineOrThrow(db, original);
}

std::vector<InvoiceLine> ReturnService::buildReturnLines(const Invoice& original, const std::vector<qint64>& perLine)
{
    std::vector<InvoiceLine> lines;
    for (std::size_t i = 0; i < original.lines.size() && i < perLine.size(); ++i) {
        const InvoiceLine& line = original.lines[i];
        const qint64 units = std::min(perLine[i], line.quantity);
        if (units < 1) continue;
        lines.push_back(line.copyWith(units, std::nullopt, line.taxes / double(line.quantity) * double(units)));
    }
    return lines;
}

void ReturnService::validateReturn(AppDatabase& db, const Invoice& original, const std::vector<InvoiceLine>& lines,
                                   OrderType returnType)
{
    if (!isReturnKind(returnType)) {
        throw BusinessRuleError(QStringLiteral("Invalid return type: ") + orderTypeName(returnType));
    }
    if (!isReturnEligible(original)) throw BusinessRuleError(QStringLiteral("This invoice is not eligible for returns"));
    const auto allowed = getAllowedReturnTypes(original);
    if (std::find(allowed.begin(), allowed.end(), returnType) == allowed.end()) {
        throw BusinessRuleError(QStringLiteral("%1 is not allowed for %2")
                                    .arg(orderTypeLabel(returnType), orderTypeLabel(original.orderType)));
    }
    if (returnType == OrderType::salesReturn && deliveryNotSent(db, original)) {
        throw BusinessRuleError(
            QStringLiteral("Nothing of this delivery has left the shelf yet: give a Credit Note, or edit the order"));
    }
    if (lines.empty()) throw BusinessRuleError(QStringLiteral("Return must contain at least one line item"));
    const bool completes = checkQuantities(db, original, lines, returnType);
    const double total = figuresOf(original, lines).total;
    const MoneySettings money = DocumentFigures::moneyOf(original);
    const qint64 originalId = original.id.value_or(0);
    // Rounded, so binary noise of the difference never shows in the message.
    const double maximum = money.round(original.total - refundedAmountOrThrow(db, originalId));
    // Each return is rounded on its own, so returns taken part by part may add
    // up to a few units more than the original: the one taking the last units
    // may go over by a unit for each return.
    double tolerance = 0.01;
    if (completes) {
        const auto earlier = db.connection().queryValue(
            "SELECT COUNT(*) FROM invoices WHERE original_invoice_id = ? AND deleted_at IS NULL", {originalId});
        tolerance = std::max(tolerance, roundingUnit(money) * double((earlier ? earlier->integer() : 0) + 1));
    }
    if (total > maximum + tolerance + 1e-9) {
        throw BusinessRuleError(QStringLiteral("Return total (%1) exceeds maximum refundable amount (%2)")
                                    .arg(exactAmount(total), exactAmount(maximum)));
    }
}

qint64 ReturnService::createReturn(AppDatabase& db, const Invoice& original,
                                   const std::optional<QString>& posSessionId, const std::vector<InvoiceLine>& lines,
                                   OrderType returnType, const Refund& refund)
{
    sql::Transaction tx(db.connection());
    validateReturn(db, original, lines, returnType);
    const MoneySettings money = DocumentFigures::moneyOf(original);
    const double total = figuresOf(original, lines).total;
    // An unpaid or partly paid original gives back only what was paid; the
    // rest of the return settles what the customer still owed.
    const double open = refundableMoneyOrThrow(db, original.id.value_or(0), money);
    InvoiceOptions options = refundOptions(refund, total, money, open);
    // The return of the last units that gives back all the money left is
    // settled, even when its own rounding makes it a cent or two more.
    const bool settles = *options.amountPaid > 0.0 && *options.amountPaid + 0.001 >= open &&
                         checkQuantities(db, original, lines, returnType);
    options.warehouseId = original.warehouseId;
    options.originalInvoiceId = original.id;
    options.posSessionId = drawerOf(db, posSessionId, *options.amountPaid);
    options.orderDiscountPercent = original.orderDiscountPercent;
    const QString number = OrderNumbers(db).allocate(returnType, std::nullopt);
    const qint64 id =
        DocumentDataService(db).addInvoice(QDateTime::currentDateTime(), original.customer, lines, returnType,
                                           settles ? PaymentStatus::paid
                                                   : refundStatus(*options.amountPaid, total, money),
                                           options);
    keepOriginalMoney(db, id, original, lines, *options.amountPaid);
    storeNumber(db, id, number);
    tx.commit();
    AppLogger::i(QStringLiteral("Created %1 #%2 for original invoice #%3")
                     .arg(orderTypeName(returnType))
                     .arg(id)
                     .arg(original.id.value_or(0)));
    return id;
}

qint64 ReturnService::createUnreferencedReturn(AppDatabase& db, const Contact& customer,
                                               const std::optional<QString>& posSessionId, const QString& reason,
                                               const std::vector<InvoiceLine>& given, const Refund& refund)
{
    const std::optional<MoneySettings> loaded = MoneySettings::loaded();
    const MoneySettings money = loaded ? *loaded : MoneySettings::current();
    const std::vector<InvoiceLine> lines = withLineTaxes(given, money);
    if (lines.empty()) throw BusinessRuleError(QStringLiteral("Return must contain at least one line item"));
    if (reason.trimmed().isEmpty()) {
        throw BusinessRuleError(QStringLiteral("A reason is required for unreferenced returns"));
    }
    for (const auto& line : lines) {
        if (line.quantity < 1) {
            throw BusinessRuleError(
                QStringLiteral("Return quantity for \"%1\" must be greater than 0").arg(line.product.name));
        }
    }
    const double total = DocumentFigures::of(lines, std::nullopt, money).total;
    InvoiceOptions options = refundOptions(refund, total, money);
    options.cancellationReason = reason;
    sql::Transaction tx(db.connection());
    options.posSessionId = drawerOf(db, posSessionId, *options.amountPaid);
    const QString number = OrderNumbers(db).allocate(OrderType::creditNote, std::nullopt);
    const qint64 id =
        DocumentDataService(db).addInvoice(QDateTime::currentDateTime(), customer, lines, OrderType::creditNote,
                                           refundStatus(*options.amountPaid, total, money), options);
    storeNumber(db, id, number);
    tx.commit();
    AppLogger::i(QStringLiteral("Created unreferenced creditNote #%1 for customer \"%2\" \u2014 reason: %3")
                     .arg(QString::number(id), customer.name, reason));
    return id;
}

QHash<QString, qint64> ReturnService::receivedLeftToSendBack(AppDatabase& db, const Invoice& original)
{
    QHash<QString, qint64> left;
    for (const auto& line : original.lines) {
        if (!left.contains(line.product.id))
            left.insert(line.product.id,
                        std::max<qint64>(0, receivedLeftOrThrow(db, original.id.value_or(0), line.product.id)));
    }
    return left;
}

double ReturnService::refundableMoney(AppDatabase& db, const Invoice& original)
{
    return refundableMoneyOrThrow(db, original.id.value_or(0), DocumentFigures::moneyOf(original));
}

DocumentFigures ReturnService::figuresOf(const Invoice& original, const std::vector<InvoiceLine>& lines)
{
    return DocumentFigures::of(lines, original.orderDiscountPercent, DocumentFigures::moneyOf(original));
}

DocumentFigures ReturnService::unreferencedFiguresOf(const std::vector<InvoiceLine>& lines)
{
    const std::optional<MoneySettings> loaded = MoneySettings::loaded();
    return DocumentFigures::of(lines, std::nullopt, loaded ? *loaded : MoneySettings::current());
}

std::vector<InvoiceLine> ReturnService::withLineTaxes(std::vector<InvoiceLine> lines, const MoneySettings& money)
{
    for (InvoiceLine& line : lines)
        line.taxes = DocumentFigures::line(money, line.price, double(line.quantity), line.discountPercent).tax;
    return lines;
}

}  // namespace orvo
