// What a contact's statement lists and adds up, as plain values: which
// documents the filters keep and in what order, the totals kept per
// currency, and each printed row's figures. Shared by the statement page
// and the printed statement. Pure functions, usable on any thread.
#pragma once

#include "app/models/invoice.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <cmath>
#include <optional>
#include <vector>

namespace orvo {

struct StatementFilter {
    bool unpaidOnly = true;
    std::optional<QDate> startDate;  // both set or neither
    std::optional<QDate> endDate;
    bool operator==(const StatementFilter&) const = default;
};

// The sums of one currency's counted documents, in that currency.
struct CurrencyStatementTotals {
    QString currency;  // "USD" or "LBP"
    double total = 0.0;
    double paid = 0.0;
    [[nodiscard]] double balance() const { return total - paid; }
    bool operator==(const CurrencyStatementTotals&) const = default;
};

struct StatementTotals {
    // "USD" first, then "LBP", each only when a counted document is in it.
    std::vector<CurrencyStatementTotals> currencies;
    // The balance of every currency brought to USD with each document's own
    // rate: its sign decides whether the contact owes or is owed.
    double balanceUsd = 0.0;
    int counted = 0;

    // The sums of `currency` (zero when no document is in it).
    [[nodiscard]] CurrencyStatementTotals of(const QString& currency) const;
    [[nodiscard]] bool isNegative() const { return balanceUsd < -kEpsilon; }
    // A currency's balance as the summary shows it: without its sign, unless
    // it runs against the whole balance (a customer owing dollars who is owed
    // pounds): then with a minus, so the part owed the other way does not read
    // as due.
    [[nodiscard]] double shownBalance(double amount) const
    {
        const bool against = isNegative() ? amount > kEpsilon : amount < -kEpsilon;
        return against ? -std::abs(amount) : std::abs(amount);
    }
    static constexpr double kEpsilon = 1e-9;
};

// The figures of one printed row, signed as printed.
struct StatementRowFigures {
    double total = 0.0;
    double paid = 0.0;
    double balance = 0.0;
    bool negative = false;   // total below 0
    bool cancelled = false;
};

class StatementFigures {
public:
    static constexpr double kSettledTolerance = 0.01;

    [[nodiscard]] static bool isCancelled(const QString& rawType);
    [[nodiscard]] static bool isQuotation(const QString& rawType);
    [[nodiscard]] static bool isPurchase(const QString& rawType);
    // Purchases, sales returns and credit notes count against the contact.
    [[nodiscard]] static bool countsAgainst(const QString& rawType);
    // The ids of the credit notes among `all` made against one of its
    // purchases: a vendor's credit lowers what is owed to the vendor, as a
    // purchase return does, so it counts for the contact, not against.
    [[nodiscard]] static QSet<qint64> purchaseCreditNotes(const std::vector<Invoice>& all);
    // A paid return credits no more than its original (among `all`) left
    // open, as the contact's balance reads it: returns taken unit by unit are
    // rounded each on its own and may add up to a cent or two over the sale,
    // a rest owed to nobody. Its paid figure takes that rest in.
    static void creditReturnsNoMoreThanOwed(std::vector<Invoice>& all);
    // Paid, or within 0.01 of the total; a refund only by its amounts.
    [[nodiscard]] static bool isSettled(const Invoice& invoice);
    // Added to the totals: neither cancelled, a quotation nor deleted.
    [[nodiscard]] static bool isCounted(const Invoice& invoice);
    // An amount in the document's currency, the minus before the sign as the
    // rest of the program writes it: "-$86.13", "-4,475,000 LBP".
    [[nodiscard]] static QString money(const QString& currency, double amount);
    // What is left to pay on the document (0 once settled), for its card.
    [[nodiscard]] static double remainingBalance(const Invoice& invoice);

    // Positions in `invoices` of the documents the filter keeps, newest
    // first (equal dates keep list order). Deleted documents never show.
    [[nodiscard]] static std::vector<int> filter(const std::vector<Invoice>& invoices, const StatementFilter& filter);
    [[nodiscard]] static std::vector<Invoice> filtered(const std::vector<Invoice>& invoices,
                                                       const StatementFilter& filter);
    [[nodiscard]] static StatementTotals totals(const std::vector<Invoice>& invoices, const std::vector<int>& rows,
                                                const QSet<qint64>& purchaseCreditNotes = {});
    [[nodiscard]] static StatementTotals totals(const std::vector<Invoice>& invoices,
                                                const QSet<qint64>& purchaseCreditNotes = {});

    // `purchaseCreditNote`: the row is a credit note on a purchase (see purchaseCreditNotes).
    [[nodiscard]] static StatementRowFigures row(const Invoice& invoice, bool purchaseCreditNote = false);
    // "Sales" for "salesOrder" and the like; any other text as stored.
    [[nodiscard]] static QString orderTypeName(const QString& rawType);
    // "Statement_<safe name>_<yyyyMMdd_HHmmss>.pdf": only ASCII letters,
    // digits, "_", "-" and spaces of the name are kept, spaces as "_".
    [[nodiscard]] static QString fileName(const QString& contactName, const QDateTime& at);
};

}  // namespace orvo
