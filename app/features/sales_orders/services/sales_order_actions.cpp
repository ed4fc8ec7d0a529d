#include "app/features/sales_orders/services/sales_order_actions.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "base/sqlite/transaction.h"
#include "app/features/documents/services/order_balance.h"
#include "app/features/documents/services/quotation_service.h"
#include "app/features/pos/services/delivery_order_service.h"
#include "app/models/business_rule_error.h"

#include <functional>

namespace orvo {

namespace {

constexpr double kTolerance = 0.01;
// Absorbs the binary form of differences such as 50.01 - 0.1, so a payment the
// payment dialog accepts (the balance plus a cent) is not refused here.
constexpr double kSlack = 1e-9;

// The stored row of a document that may still be paid or moved.
db::Invoice liveDocument(AppDatabase& db, qint64 invoiceId)
{
    const auto row = db.invoices().findByKey(invoiceId);
    if (!row || row->deletedAt) throw BusinessRuleError(QStringLiteral("Invoice not found: %1").arg(invoiceId));
    if (isCancelledOrderText(row->orderType))
        throw BusinessRuleError(QStringLiteral("Order #%1 is cancelled").arg(invoiceId));
    return *row;
}

template <class Step>
BulkOutcome runBulk(const std::vector<Invoice>& invoices, Step step)
{
    BulkOutcome outcome;
    for (const Invoice& invoice : invoices) {
        try {
            step(invoice);
            ++outcome.succeeded;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Bulk action failed for order #%1").arg(invoice.id.value_or(0)), error);
            outcome.failures << QStringLiteral("#%1: %2").arg(invoice.id.value_or(0)).arg(QString::fromUtf8(error.what()));
        }
    }
    return outcome;
}

}  // namespace

void SalesOrderActions::markAsPaid(qint64 invoiceId)
{
    sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
    const db::Invoice row = liveDocument(db_, invoiceId);
    if (parseStoredOrderType(row.orderType) == OrderType::quotation)
        throw BusinessRuleError(QStringLiteral("Quotation #%1 is confirmed, not paid").arg(invoiceId));
    if (row.amountPaid >= row.total - kTolerance && row.paymentStatus == paymentStatusName(PaymentStatus::paid)) return;
    // What its returns credited is not owed: paying the stored rest would take
    // money for goods given back.
    const double owed = OrderBalance::stillOwed(row.total, row.amountPaid, OrderBalance::creditedByReturns(db_, invoiceId));
    if (owed <= 0.0 && row.total - row.amountPaid > kTolerance)
        throw BusinessRuleError(QStringLiteral("Order #%1 owes nothing after its returns").arg(invoiceId));
    const QString method = row.paymentMethod && !row.paymentMethod->isEmpty() ? *row.paymentMethod
                                                                             : QString::fromLatin1(kManualMethod);
    // One write: amount and status change together or not at all.
    DataService(db_).documents().addPaymentToInvoice(invoiceId, method, owed);
    tx.commit();
}

void SalesOrderActions::addPayment(qint64 invoiceId, const QString& paymentMethod, double amount)
{
    sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
    const db::Invoice row = liveDocument(db_, invoiceId);
    if (!(amount > 0.0)) throw BusinessRuleError(QStringLiteral("Payment amount must be greater than 0"));
    const double owed = OrderBalance::stillOwed(row.total, row.amountPaid, OrderBalance::creditedByReturns(db_, invoiceId));
    if (amount > owed + kTolerance + kSlack) {
        throw BusinessRuleError(
            QStringLiteral("Payment exceeds the remaining balance of Order #%1").arg(invoiceId));
    }
    DataService(db_).documents().addPaymentToInvoice(invoiceId, paymentMethod, amount);
    tx.commit();
}

void SalesOrderActions::checkLiveDelivery(qint64 invoiceId) const
{
    const db::Invoice row = liveDocument(db_, invoiceId);
    if (parseStoredOrderType(row.orderType) != OrderType::deliveryOrder)
        throw BusinessRuleError(QStringLiteral("Order #%1 is not a delivery order").arg(invoiceId));
}

void SalesOrderActions::markAsPacked(qint64 invoiceId)
{
    sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
    checkLiveDelivery(invoiceId);
    // Packing is the step from new: a stale card must not take a packed or
    // delivered order back to packed.
    const auto details = DataService(db_).deliveries().getDeliveryOrder(invoiceId);
    if (details && details->deliveryStatus != DeliveryStatus::new_) {
        throw BusinessRuleError(QStringLiteral("Delivery order #%1 is already %2")
                                    .arg(invoiceId)
                                    .arg(deliveryStatusText(details->deliveryStatus)));
    }
    // Refuses a document whose delivery row is not here; rethrows its failure.
    DeliveryOrderService(db_).markAsPacked(invoiceId).waitForFinished();
    tx.commit();
}

void SalesOrderActions::markAsDelivered(qint64 invoiceId)
{
    sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
    checkLiveDelivery(invoiceId);
    // Refuses a document whose delivery row is not here; rethrows its failure.
    DeliveryOrderService(db_).markAsDelivered(invoiceId).waitForFinished();
    tx.commit();
}

qint64 SalesOrderActions::confirmQuotation(const Invoice& quotation)
{
    return QuotationService::confirmQuotation(db_, quotation);
}

void SalesOrderActions::cancelQuotation(qint64 quotationId, const QString& reason)
{
    QuotationService::cancelQuotation(db_, quotationId, reason);
}

BulkOutcome SalesOrderActions::bulkMarkAsPaid(const std::vector<Invoice>& invoices)
{
    return runBulk(invoices, [this](const Invoice& invoice) { markAsPaid(invoice.id.value_or(0)); });
}

BulkOutcome SalesOrderActions::bulkConfirmQuotations(const std::vector<Invoice>& quotations)
{
    return runBulk(quotations, [this](const Invoice& quotation) { confirmQuotation(quotation); });
}

BulkOutcome SalesOrderActions::bulkCancelQuotations(const std::vector<Invoice>& quotations)
{
    return runBulk(quotations, [this](const Invoice& quotation) {
        cancelQuotation(quotation.id.value_or(0), QString::fromLatin1(kBulkCancelReason));
    });
}

}  // namespace orvo
