// The rules of returns, refunds and credit notes against stored documents:
// what may be returned, how much of each product and of the money is still
// open, the checks of a proposed return and writing it. Stateless; works on
// the database it is given, on that database's thread. Checks and the write
// of one return run in one transaction, so what was checked is what is stored.
#pragma once

#include "app/models/contact.h"
#include "app/models/document_figures.h"
#include "app/models/invoice.h"
#include "app/models/invoice_line.h"
#include "app/models/order_type.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

// The money given back for a return: stored on the return as its payment.
struct ReturnRefund {
    QString method = QStringLiteral("Cash");
    // The return's whole total when absent, or what was paid on the original
    // and not yet given back when that is less.
    std::optional<double> amount;
};

class ReturnService {
public:
    using Refund = ReturnRefund;

    // Product id -> units returned, per original document id.
    using ReturnedByOriginal = QHash<qint64, QHash<QString, qint64>>;

    [[nodiscard]] static bool isReturnEligible(const Invoice& original);
    // First entry first: the type a return dialog preselects.
    [[nodiscard]] static std::vector<OrderType> getAllowedReturnTypes(const Invoice& original);
    // The same, as the file stands: a delivery order not yet packed offers no
    // sales return, since its goods are still on the shelf.
    [[nodiscard]] static std::vector<OrderType> allowedReturnTypes(AppDatabase& db, const Invoice& original);
    // Eligible and with at least one allowed return type. A stock adjustment is
    // eligible but allows no type, so searches and pages offer no return for it.
    [[nodiscard]] static bool offersReturn(const Invoice& original);

    // Reads for display: a failure is logged and reads as 0 / nothing.
    [[nodiscard]] static qint64 getPreviouslyReturnedQuantity(AppDatabase& db, qint64 originalId,
                                                              const QString& productId);
    // Product id -> units still returnable, summed over the product's lines
    // (only entries above 0).
    [[nodiscard]] static QHash<QString, qint64> getReturnableQuantities(AppDatabase& db, const Invoice& original);
    [[nodiscard]] static double getPreviouslyRefundedAmount(AppDatabase& db, qint64 originalId);
    // Newest first.
    [[nodiscard]] static std::vector<Invoice> getReturnsForInvoice(AppDatabase& db, qint64 originalId);
    // The money paid on the original and not yet given back by its returns,
    // read from the file (a payment taken since it was loaded counts): the
    // most a return of it refunds. Throws on a failed read.
    [[nodiscard]] static double refundableMoney(AppDatabase& db, const Invoice& original);
    // Product id -> units that came in on a purchase order's lines and no
    // purchase return sent back yet: the most a purchase return takes out.
    // Throws on a failed read.
    [[nodiscard]] static QHash<QString, qint64> receivedLeftToSendBack(AppDatabase& db, const Invoice& original);
    // Every live return's units per original and product, in one grouped query
    // (for lists of many documents). Throws on a failed read.
    [[nodiscard]] static ReturnedByOriginal returnedQuantitiesByOriginal(AppDatabase& db);
    // What is still returnable of `original` given the returned units of it.
    [[nodiscard]] static QHash<QString, qint64> returnableFrom(const Invoice& original,
                                                             const QHash<QString, qint64>& returned);

    // Return lines for the units chosen per product id: copies of the
    // original's lines, a product's units spread over its lines in order (each
    // up to its own quantity), taxes in proportion to the units taken.
    [[nodiscard]] static std::vector<InvoiceLine> buildReturnLines(const Invoice& original,
                                                                   const QHash<QString, qint64>& chosen);

    // Units still returnable of each line of the original, in its order: an
    // earlier return's line comes out of the line it copies (product, price,
    // discount and options), so a product on two lines at two prices is
    // returned line by line. Throws on a failed read.
    [[nodiscard]] static std::vector<qint64> returnableByLine(AppDatabase& db, const Invoice& original);
    // Return lines for the units chosen of each line of the original (by its
    // order), each a copy of its line with taxes in proportion.
    [[nodiscard]] static std::vector<InvoiceLine> buildReturnLines(const Invoice& original,
                                                                   const std::vector<qint64>& perLine);
    // The one computation of a return's amounts, for the screen and for what
    // is stored: the original's money for a referenced return, today's for
    // an unreferenced one.
    [[nodiscard]] static DocumentFigures figuresOf(const Invoice& original, const std::vector<InvoiceLine>& lines);
    [[nodiscard]] static DocumentFigures unreferencedFiguresOf(const std::vector<InvoiceLine>& lines);
    // The lines with their taxes as the document's figures count them.
    [[nodiscard]] static std::vector<InvoiceLine> withLineTaxes(std::vector<InvoiceLine> lines,
                                                                const MoneySettings& money);

    // Throws BusinessRuleError with the first failed check's message; a
    // failed read fails the check too.
    static void validateReturn(AppDatabase& db, const Invoice& original, const std::vector<InvoiceLine>& lines,
                               OrderType returnType);
    // Answers the new document's id; writes nothing when refused. Money given
    // back without `posSessionId` (from Sales) is in the open drawer of the
    // signed-in user, when one is open; the same for a credit note.
    static qint64 createReturn(AppDatabase& db, const Invoice& original, const std::optional<QString>& posSessionId,
                               const std::vector<InvoiceLine>& lines, OrderType returnType,
                               const ReturnRefund& refund = {});
    // A credit note without an original; the reason is stored as given.
    static qint64 createUnreferencedReturn(AppDatabase& db, const Contact& customer,
                                           const std::optional<QString>& posSessionId, const QString& reason,
                                           const std::vector<InvoiceLine>& lines, const ReturnRefund& refund = {});
};

}  // namespace orvo
