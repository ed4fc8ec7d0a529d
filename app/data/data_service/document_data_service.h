// Creating sales and purchase documents, and paying them. A document, its
// lines and its stock moves are written in one transaction: all of it is
// stored or none, and a failure reaches the caller. Amounts are taken as the
// caller gives them, in the main currency of the moment, whose code and rate
// are stored on the document and on every line (docs/money.md).
// Stateless over the database it is given; used on that database's thread.
#pragma once

#include "app/models/contact.h"
#include "app/models/delivery_order.h"
#include "app/models/document_figures.h"
#include "app/models/invoice_line.h"
#include "app/models/money_settings.h"
#include "app/models/order_type.h"
#include "app/models/payment_status.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;
namespace db {
struct Invoice;
}

// The optional arguments of a new document.
struct InvoiceOptions {
    std::optional<double> amountPaid;
    std::optional<QString> cancellationReason;
    std::optional<QString> notes;
    std::optional<double> orderDiscountPercent;
    std::optional<qint64> originalInvoiceId;
    std::optional<QString> paymentMethod;
    std::optional<QString> posSessionId;
    bool requireReceivingBeforeStocking = false;
    std::optional<QDateTime> scheduledDate;
    std::optional<qint64> subscriptionId;
    std::optional<QString> warehouseId;
};

struct DocumentTotals {
    double subtotal = 0.0;
    double tax = 0.0;
    double total = 0.0;
};

class DocumentDataService {
public:
    explicit DocumentDataService(AppDatabase& db) : db_(db) {}

    // Net after line and order discounts; tax out of it when prices include
    // tax, on top of it otherwise; each rounded once by the money rule of the
    // main currency (DocumentFigures). The stored lines' taxes take no part.
    [[nodiscard]] static DocumentTotals computeTotals(const std::vector<InvoiceLine>& lines,
                                                      std::optional<double> orderDiscountPercent,
                                                      double taxPercentage, bool taxIncluded);
    [[nodiscard]] static DocumentTotals computeTotals(const std::vector<InvoiceLine>& lines,
                                                      std::optional<double> orderDiscountPercent,
                                                      const MoneySettings& money);

    // One reading of the money settings for a document and all its lines;
    // never the start values of a session whose file was not read yet
    // (BusinessRuleError, `refusal` ending its message).
    [[nodiscard]] static MoneySettings loadedMoney(const char* refusal);

    // Stores the document and moves its stock; answers the new id.
    qint64 addInvoice(const QDateTime& date, const Contact& customer, const std::vector<InvoiceLine>& lines,
                      OrderType type, PaymentStatus paymentStatus, const InvoiceOptions& options = {});
    // The same for lines the caller priced up front (with options.orderDiscountPercent);
    // options.amountPaid is taken as given, rounded by the caller.
    qint64 addInvoice(const QDateTime& date, const Contact& customer, const PricedDocument& priced, OrderType type,
                      PaymentStatus paymentStatus, const InvoiceOptions& options);
    // The given warehouse, else for POS and sales orders the settings'
    // default, else the default warehouse.
    [[nodiscard]] QString ensureWarehouseId(OrderType type);
    // A cancelled document ("<type>_CANCELLED"): no payment, no warehouse, no
    // stock move; the money settings of the moment on document and lines alike.
    qint64 addCancelledInvoice(const QDateTime& date, const Contact& customer, const std::vector<InvoiceLine>& lines,
                               OrderType type);
    // The document and its delivery details in one transaction.
    qint64 createInvoiceWithDeliveryOrder(const Contact& customer, const QDateTime& date,
                                          const DeliveryOrder& deliveryOrder, const std::vector<InvoiceLine>& lines,
                                          const std::optional<QString>& notes,
                                          std::optional<double> orderDiscountPercent, OrderType type,
                                          const std::optional<QString>& paymentMethod, PaymentStatus paymentStatus);
    qint64 createInvoiceWithDeliveryOrder(const Contact& customer, const QDateTime& date,
                                          const DeliveryOrder& deliveryOrder, const PricedDocument& priced,
                                          const std::optional<QString>& notes, OrderType type,
                                          const std::optional<QString>& paymentMethod, PaymentStatus paymentStatus);

    // Rewrites a stored document in place (an edit from the till): its
    // customer, lines (notes, options and package fields included) and order
    // discount, with the totals computed as creation computes them and the
    // money settings of the moment on the document and every line. A POS
    // order stays paid in full; any other document's status follows what was
    // paid against the new total. Stock moves by the difference of the lines
    // in the document's warehouse; a purchase line keeps what was received of
    // its product. The old lines are marked deleted and everything is marked
    // for sync, in one transaction. Throws BusinessRuleError "Invoice not
    // found: <id>" for a missing or deleted document, and for a cancelled one.
    void updateInvoice(qint64 invoiceId, const Contact& customer, std::vector<InvoiceLine> lines,
                       std::optional<double> orderDiscountPercent);
    // The same for lines the caller priced up front.
    void updateInvoice(qint64 invoiceId, const Contact& customer, PricedDocument priced);

    // Adds to the amount paid and recomputes the status, in one transaction.
    // Throws when the document does not exist. The document keeps the last
    // payment's method, so the first later payment also records what was paid
    // when the document was made, by its own method, marked with this note.
    static constexpr char kPaidWhenMadeNote[] = "Paid when made";
    void addPaymentToInvoice(qint64 invoiceId, const std::optional<QString>& paymentMethod, double amount);
    void updateInvoicePaymentStatus(qint64 invoiceId);

private:
    qint64 store(const QDateTime& date, const Contact& customer, const PricedDocument& priced, OrderType type,
                 PaymentStatus paymentStatus, const InvoiceOptions& options, bool cancelled);
    void updatePriced(qint64 invoiceId, const Contact& customer, PricedDocument priced);
    void clearTablesOfInvoice(qint64 invoiceId);
    void recordPaymentAtTheMaking(const db::Invoice& row);

    AppDatabase& db_;
};

}  // namespace orvo
