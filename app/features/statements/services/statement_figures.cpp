/*
 * Decides which of a contact's documents count, how much of each is paid and what stays open. The
 * filter, the totals and the row figures all rest on isSettled, so a document is open or closed
 * alike in the list, the table and the summary. creditReturnsNoMoreThanOwed rewrites amountPaid in
 * place and so has to run before them to have an effect. The filter hands out indexes into the
 * caller's vector, which hold only while that vector keeps its order. The set from
 * purchaseCreditNotes is passed on to the sums and rows, because a note's type does not tell what
 * it was issued against.
 */
#include "app/features/statements/services/statement_figures.h"

#include "app/models/money_settings.h"
#include "app/services/money/currency_service.h"
#include "app/models/order_type.h"
#include "app/models/return_credit_cap.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Matches the kind itself or the kind followed by an underscore and a suffix: "quotation" and
// "quotation_CONFIRMED" are quotations, "quotations" is not.
bool isKind(const QString& rawType, QLatin1String kind)
{
    return rawType == kind || (rawType.startsWith(kind) && rawType.size() > kind.size() && rawType[kind.size()] == u'_');
}

bool isUsdCode(const QString& code)
{
    return code == QLatin1String("USD");
}

// -0 prints as "-$0.00"; a zero is a zero.
double clean(double value)
{
    return value == 0.0 ? 0.0 : value;
}

}  // namespace

CurrencyStatementTotals StatementTotals::of(const QString& currency) const
{
    // Any code other than exactly "USD" is looked up as LBP, the same split that totals makes. A
    // currency without an entry yields zeros rather than an error.
    const QString code = isUsdCode(currency) ? currency : QStringLiteral("LBP");
    for (const auto& entry : currencies) {
        if (entry.currency == code) return entry;
    }
    return {code, 0.0, 0.0};
}

bool StatementFigures::isCancelled(const QString& rawType)
{
    return isCancelledOrderText(rawType);
}

bool StatementFigures::isQuotation(const QString& rawType)
{
    return isKind(rawType, QLatin1String("quotation"));
}

bool StatementFigures::isPurchase(const QString& rawType)
{
    return isKind(rawType, QLatin1String("purchaseOrder"));
}

// Goes by the type alone. A credit note against a purchase is the exception, which the callers
// make with the purchaseCreditNotes set.
bool StatementFigures::countsAgainst(const QString& rawType)
{
    return isPurchase(rawType) || isKind(rawType, QLatin1String("salesReturn")) ||
           isKind(rawType, QLatin1String("creditNote"));
}

QSet<qint64> StatementFigures::purchaseCreditNotes(const std::vector<Invoice>& all)
{
    // The purchases are collected first, so a note is recognised even when it stands before its
    // purchase in the list. The purchase has to be in `all`: a note whose original is absent is
    // not marked.
    QSet<qint64> purchases;
    for (const Invoice& invoice : all) {
        if (invoice.id && isPurchase(invoice.rawOrderType)) purchases.insert(*invoice.id);
    }
    QSet<qint64> notes;
    for (const Invoice& invoice : all) {
        if (invoice.id && invoice.originalInvoiceId && isKind(invoice.rawOrderType, QLatin1String("creditNote")) &&
            purchases.contains(*invoice.originalInvoiceId)) {
            notes.insert(*invoice.id);
        }
    }
    return notes;
}

void StatementFigures::creditReturnsNoMoreThanOwed(std::vector<Invoice>& all)
{
    // The documents are registered in a pass of their own before any credit is worked out, since a
    // return may precede its original in the list.
    ReturnCreditCap returns;
    for (const Invoice& invoice : all) {
        if (invoice.id)
            returns.addDocument(*invoice.id, invoice.paymentStatus == PaymentStatus::paid, invoice.total,
                                invoice.amountPaid);
    }
    for (Invoice& invoice : all) {
        if (invoice.paymentStatus != PaymentStatus::paid || !isRefundKind(parseStoredOrderType(invoice.rawOrderType)))
            continue;
        const double credited = returns.creditedRest(true, invoice.total, invoice.amountPaid, invoice.originalInvoiceId);
        // Raises amountPaid until the open part equals the credit. With a total of 100, 40 paid
        // and a credit of 25, the open 60 is too much, so amountPaid becomes 75; with a credit of
        // 60 or more nothing changes.
        if (invoice.total - invoice.amountPaid > credited) invoice.amountPaid = invoice.total - credited;
    }
}

bool StatementFigures::isSettled(const Invoice& invoice)
{
    // The difference counts in both directions, so an overpayment beyond the tolerance is not
    // settled by its amounts.
    const bool byAmounts = std::abs(invoice.total - invoice.amountPaid) <= kSettledTolerance;
    // A return of an order paid in part is stored as paid once it gives back
    // all that was paid: the rest of it settled what was still owed, which
    // only its amounts tell. Read as settled, that part was lost and the
    // original's open rest stayed on the statement.
    if (isRefundKind(parseStoredOrderType(invoice.rawOrderType))) return byAmounts;
    // For other documents the paid status is enough, even when the stored amounts still differ.
    return invoice.paymentStatus == PaymentStatus::paid || byAmounts;
}

bool StatementFigures::isCounted(const Invoice& invoice)
{
    return !invoice.deletedAt && !isCancelled(invoice.rawOrderType) && !isQuotation(invoice.rawOrderType);
}

double StatementFigures::remainingBalance(const Invoice& invoice)
{
    return isSettled(invoice) ? 0.0 : clean(invoice.total - invoice.amountPaid);
}

std::vector<int> StatementFigures::filter(const std::vector<Invoice>& invoices, const StatementFilter& filter)
{
    // Whole days in local time: the end day keeps everything before the next
    // day begins. A day's first moment, not 00:00: where summer time starts at
    // midnight (Beirut) that day has no 00:00, and the invalid time left the
    // start unbounded and dropped every document before such an end.
    const std::optional<QDateTime> from =
        filter.startDate ? std::optional(filter.startDate->startOfDay()) : std::nullopt;
    const std::optional<QDateTime> before =
        filter.endDate ? std::optional(filter.endDate->addDays(1).startOfDay()) : std::nullopt;
    std::vector<int> rows;
    rows.reserve(invoices.size());
    for (int i = 0; i < int(invoices.size()); ++i) {
        const Invoice& invoice = invoices[std::size_t(i)];
        // Deleted documents are dropped in both modes; cancelled ones and quotations only when
        // unpaidOnly is set, so the full list still shows them.
        if (invoice.deletedAt) continue;
        if (filter.unpaidOnly && (isCancelled(invoice.rawOrderType) || isQuotation(invoice.rawOrderType) ||
                                  isSettled(invoice))) {
            continue;
        }
        if (from && invoice.date < *from) continue;
        if (before && invoice.date >= *before) continue;
        rows.push_back(i);
    }
    // Newest first; the stable sort keeps documents with the same date in their incoming order.
    std::stable_sort(rows.begin(), rows.end(), [&invoices](int a, int b) {
        return invoices[std::size_t(a)].date > invoices[std::size_t(b)].date;
    });
    return rows;
}

std::vector<Invoice> StatementFigures::filtered(const std::vector<Invoice>& invoices, const StatementFilter& filter)
{
    std::vector<Invoice> out;
    // The class name is needed: the parameter `filter` hides the method of that name.
    const std::vector<int> rows = StatementFigures::filter(invoices, filter);
    out.reserve(rows.size());
    for (const int row : rows) out.push_back(invoices[std::size_t(row)]);
    return out;
}

StatementTotals StatementFigures::totals(const std::vector<Invoice>& invoices, const std::vector<int>& rows,
                                        const QSet<qint64>& purchaseCreditNotes)
{
    CurrencyStatementTotals usd{QStringLiteral("USD")};
    CurrencyStatementTotals lbp{QStringLiteral("LBP")};
    bool anyUsd = false;
    bool anyLbp = false;
    StatementTotals result;
    for (const int row : rows) {
        const Invoice& invoice = invoices[std::size_t(row)];
        if (!isCounted(invoice)) continue;
        // A settled document counts as paid in full: one marked paid with a total of 100 and 0
        // stored as paid adds 100 to both sums and nothing to the balance.
        const double paid = isSettled(invoice) ? invoice.total : invoice.amountPaid;
        double total = invoice.total;
        double paidSigned = paid;
        if (countsAgainst(invoice.rawOrderType) && !purchaseCreditNotes.contains(invoice.id.value_or(0))) {
            // Forced negative rather than negated, so a return of 30 lowers the sums by 30 whether
            // it is stored as 30 or -30.
            total = -std::abs(total);
            paidSigned = -std::abs(paid);
        }
        const bool inUsd = isUsdCode(invoice.historicalMainCurrency);
        CurrencyStatementTotals& sums = inUsd ? usd : lbp;
        (inUsd ? anyUsd : anyLbp) = true;
        sums.total += total;
        sums.paid += paidSigned;
        // Each document is converted at its own historical rate, so this balance cannot be rebuilt
        // from the sums per currency.
        result.balanceUsd += MoneySettings::storedAmountToUsd(invoice.historicalMainCurrency, total - paidSigned,
                                                              invoice.historicalExchangeRate);
        ++result.counted;
    }
    // A currency gets an entry only if a counted document used it, even when its sums are zero,
    // and USD comes before LBP. With nothing counted the list stays empty.
    if (anyUsd) result.currencies.push_back(usd);
    if (anyLbp) result.currencies.push_back(lbp);
    return result;
}

StatementTotals StatementFigures::totals(const std::vector<Invoice>& invoices, const QSet<qint64>& purchaseCreditNotes)
{
    std::vector<int> rows(invoices.size());
    for (int i = 0; i < int(rows.size()); ++i) rows[std::size_t(i)] = i;
    return totals(invoices, rows, purchaseCreditNotes);
}

// Total and paid keep the stored sign of the total; only the balance is turned negative for
// documents that count against. A sales return with a total of 50 and 20 paid gives 50, 20 and
// -30, while totals would enter it as -50 and -20.
StatementRowFigures StatementFigures::row(const Invoice& invoice, bool purchaseCreditNote)
{
    StatementRowFigures out;
    const bool settled = isSettled(invoice);
    out.negative = invoice.total < 0;
    out.cancelled = isCancelled(invoice.rawOrderType);
    out.total = clean(invoice.total);
    out.paid = settled ? std::abs(invoice.total) : std::abs(invoice.amountPaid);
    if (out.negative) out.paid = -out.paid;
    double balance = settled ? 0.0 : invoice.total - invoice.amountPaid;
    if ((countsAgainst(invoice.rawOrderType) && !purchaseCreditNote) || out.negative) balance = -std::abs(balance);
    out.paid = clean(out.paid);
    out.balance = clean(balance);
    return out;
}

QString StatementFigures::orderTypeName(const QString& rawType)
{
    static const std::pair<QLatin1String, QLatin1String> names[] = {
        {QLatin1String("posOrder"), QLatin1String("POS")},
        {QLatin1String("salesOrder"), QLatin1String("Sales")},
        {QLatin1String("purchaseOrder"), QLatin1String("Purchase")},
        {QLatin1String("subscriptionOrder"), QLatin1String("Subscription")},
        {QLatin1String("deliveryOrder"), QLatin1String("Delivery")},
        {QLatin1String("quotation"), QLatin1String("Quotation")},
    };
    for (const auto& [stored, shown] : names) {
        // Whole names only: "quotation_CONFIRMED" does not match "quotation" here.
        if (rawType == stored) return shown;
    }
    // A return or credit note is named as everywhere else, not as stored.
    if (const auto kind = orderTypeFromName(rawType); kind && isRefundKind(*kind)) return orderTypeLabel(*kind);
    return rawType;
}

QString StatementFigures::fileName(const QString& contactName, const QDateTime& at)
{
    QString safe;
    safe.reserve(contactName.size());
    for (const QChar c : contactName) {
        const char16_t u = c.unicode();
        // isLetterOrNumber also accepts letters of other scripts, so ASCII is tested separately.
        // Other characters are dropped: "Blue Sea & Co." becomes "Blue_Sea__Co", and a single
        // Arabic word leaves the name part empty.
        const bool ascii = u < 128;
        if (ascii && (c.isLetterOrNumber() || u == u'_' || u == u'-')) {
            safe += c;
        } else if (ascii && c.isSpace()) {
            // Tabs and line breaks too: a file name holds none.
            safe += QLatin1Char('_');
        }
    }
    return QStringLiteral("Statement_%1_%2.pdf").arg(safe, at.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

QString StatementFigures::money(const QString& currency, double amount)
{
    return CurrencyService::formatCurrency(currency, amount);
}

}  // namespace orvo
