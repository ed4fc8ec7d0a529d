/*
 * Turns a stored invoice and the business's settings map into the data a printer needs: a receipt,
 * or the request for a sales order print. Both start from StoredReceipt::fromInvoice, so the
 * delivery details agree on the two papers. The receipt overload that takes a database calls the
 * plain one first, then fills in what depends on other documents: the rest still owed after
 * returns, and the number of the original.
 */
#include "app/features/documents/services/stored_document_prints.h"

#include "app/core/app_logger.h"
#include "app/core/user_session.h"
#include "app/features/documents/services/order_balance.h"

#include "app/data/app_database.h"
#include "base/sqlite/connection.h"

#include "app/features/pos/services/receipt_service.h"
#include "app/features/pos/services/stored_receipt.h"
#include "app/services/printing/sales_order_print_service.h"

namespace orvo {

namespace {

// A missing or null setting counts as on, so only a stored value that reads as false, such as 0,
// switches the flag off.
bool flagOrTrue(const QVariantMap& settings, const char* key)
{
    const QVariant value = settings.value(QLatin1String(key));
    return value.isNull() || value.toBool();
}

// A missing logo and an empty one both come back as nullopt, so callers test for one case only.
std::optional<QByteArray> logoOf(const QVariantMap& settings)
{
    const QByteArray bytes = settings.value(QStringLiteral("logoBytes")).toByteArray();
    return bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes);
}

// The document's own lines as they were sold: product, quantity, stored price
// and line discount; notes, package details and options stay off the receipt.
void plainLines(Receipt& receipt, const Invoice& invoice)
{
    // Items and lines are paired by position and the loop stops at the shorter list: with three
    // items and two lines, the third item stays as it was.
    for (std::size_t i = 0; i < receipt.items.size() && i < invoice.lines.size(); ++i) {
        CartItem& item = receipt.items[i];
        item.product = invoice.lines[i].product.toProduct();
        item.notes.reset();
        item.packCount = 0;
        item.packageProductId.reset();
        item.packageProductName.reset();
        item.quantityPerPack.reset();
    }
}

}  // namespace

Receipt StoredDocumentPrints::receiptFor(const Invoice& invoice, const QVariantMap& settings)
{
    ReceiptIdentity identity;
    identity.companyName = settings.value(QStringLiteral("companyName")).toString();
    identity.serverName = settings.value(QStringLiteral("serverName")).toString();
    identity.logoBytes = logoOf(settings);
    identity.showCustomerPhoneOnReceipt = flagOrTrue(settings, "showCustomerPhoneOnReceipt");
    identity.showProductItemCountOnReceipt = flagOrTrue(settings, "showProductItemCountOnReceipt");
    identity.size = ReceiptService::getReceiptSize();
    Receipt receipt = StoredReceipt::fromInvoice(invoice, identity);
    // Must follow fromInvoice, as it overwrites the items built there.
    plainLines(receipt, invoice);
    receipt.scheduledTime.reset();
    receipt.tableName.reset();
    return receipt;
}

Receipt StoredDocumentPrints::receiptFor(AppDatabase& db, const Invoice& invoice, const QVariantMap& settings)
{
    Receipt receipt = receiptFor(invoice, settings);
    // An order's rest less what its returns credited: a reprint after a
    // return asks for no more than the details page does.
    if (invoice.id && !isRefundKind(invoice.orderType)) {
        // On a failed read the balance set by fromInvoice stays and the receipt is still returned.
        // Refund kinds and invoices without an id never get here.
        try {
            receipt.remainingBalance = OrderBalance::stillOwed(db, invoice);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error reading returns' credit: ") + QString::fromUtf8(error.what()));
        }
    }
    if (invoice.originalInvoiceId) {
        // A blank order number falls back to the id: for original 42 with number "  " the query
        // gives "42". When no row is found, the linked id itself is printed.
        const auto number = db.connection().queryValue(
            "SELECT coalesce(nullif(trim(order_number), ''), CAST(id AS TEXT)) FROM invoices WHERE id = ?",
            {*invoice.originalInvoiceId});
        receipt.originalNumber = number && !number->isNull() ? number->text() : QString::number(*invoice.originalInvoiceId);
    }
    return receipt;
}

// Passes an empty identity to fromInvoice because only delivery fields are taken from that
// receipt; company name and logo are read from the settings here.
SalesOrderPrintRequest StoredDocumentPrints::salesOrderRequestFor(const Invoice& invoice, const QVariantMap& settings,
                                                                  const SalesOrderPrintOptions& options)
{
    // The delivery values are gathered exactly as for the receipt.
    const Receipt delivery = StoredReceipt::fromInvoice(invoice, {});
    SalesOrderPrintRequest request;
    request.address1 = invoice.customer.address;
    request.address2 = delivery.address2;
    request.attentions = delivery.attentions;
    request.barcode = delivery.barcode;
    request.companyName = settings.value(QStringLiteral("companyName")).toString();
    request.customizationDetails = delivery.customizationDetails;
    request.invoice = invoice;
    request.logoBytes = logoOf(settings);
    request.notes = delivery.orderNote;
    // Without a stored bag count the request keeps its own default.
    if (delivery.numberOfBags) request.numberOfBags = *delivery.numberOfBags;
    request.options = options;
    request.phoneNumber2 = delivery.phoneNumber2;
    // Served by the signed-in user, as the receipt of the same sale says; the
    // business's server-name setting only when nobody is signed in.
    const auto session = UserSession::current();
    request.serverName = session && !session->username().isEmpty()
                             ? session->username()
                             : settings.value(QStringLiteral("serverName")).toString();
    request.timeOrderTaken = invoice.date;
    request.timeToReceive = delivery.timeToReceive;
    return request;
}

}  // namespace orvo
