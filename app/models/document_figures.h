// The money figures of a document, each rounded once by the money rule of its
// currency (docs/money.md) where it is made: a line's amount, its tax, the
// order discount, the document's tax and total. The document adds exactly
// these: the subtotal less the discounts is the net, the net and the tax (when
// prices exclude it) are the total, and without an order discount the tax is
// the sum of the lines' taxes, so the lines of a receipt or a form add up to
// its total. Plain values; any thread.
#pragma once

#include "app/models/invoice_line.h"
#include "app/models/money_settings.h"

#include <optional>
#include <vector>

namespace orvo {

struct Invoice;

struct DocumentLineFigures {
    double gross = 0.0;     // quantity x price
    double discount = 0.0;  // what the line discount takes off
    double net = 0.0;       // gross less discount, before any tax added
    double tax = 0.0;       // the line's tax (inside net when prices include it)
    double amount = 0.0;    // net, plus tax when prices exclude it
};

struct DocumentFigures {
    double subtotal = 0.0;  // the lines' gross amounts
    double itemDiscount = 0.0;
    double afterItemDiscount = 0.0;
    double orderDiscount = 0.0;
    double net = 0.0;  // after both discounts
    double tax = 0.0;
    double total = 0.0;
    std::vector<DocumentLineFigures> lines;

    // A line's amount before tax: quantity x price less its discount, rounded once.
    [[nodiscard]] static double lineNet(const MoneySettings& money, double price, double quantity,
                                        double discountPercent);
    // One line in the main currency, tax rate and tax mode of `money`.
    [[nodiscard]] static DocumentLineFigures line(const MoneySettings& money, double price, double quantity,
                                                  double discountPercent);
    // A document being made from these lines, in the main currency, tax rate
    // and tax mode of `money`. An order discount above 100 % counts as 100 %.
    [[nodiscard]] static DocumentFigures of(const std::vector<InvoiceLine>& lines,
                                            std::optional<double> orderDiscountPercent, const MoneySettings& money);
    // A stored document: its own currency, rate and tax, the session's rounding
    // steps, and its stored total as followStoredTotal takes it.
    [[nodiscard]] static DocumentFigures ofStored(const Invoice& invoice);
    // A document written before amounts were rounded may hold a total a
    // rounding away from its lines' (20.515 shows as 20.51 where the lines
    // make 20.52). The stored total, rounded, is shown, and the difference
    // goes where the rounding went, so what is shown still adds up: the tax
    // when prices exclude it, else the net; and on the largest line as well
    // when the lines add up to the total (no order discount). A total further
    // off is not followed (answers false); nothing stored changes either way.
    bool followStoredTotal(double storedTotal, const MoneySettings& money);
    // Whether every figure stored with the document (its subtotal, tax and
    // total, each line's gross, tax and amount) fits kLargestStoredTotal; one
    // past it would round, and the server would refuse the document.
    [[nodiscard]] bool fitsStorage() const;
    // The money settings a stored document's amounts are in.
    [[nodiscard]] static MoneySettings moneyOf(const Invoice& invoice);
};

// A document's lines priced once, up front, from one reading of the money
// settings: each line's tax rounded as it is stored, each line's total, and
// the document's figures. Whoever writes the document takes these as given
// and rounds nothing again. Plain values; any thread.
struct PricedDocument {
    MoneySettings money;
    std::optional<double> orderDiscountPercent;
    std::vector<InvoiceLine> lines;  // in money's currency and tax mode, taxes rounded
    std::vector<double> lineTotals;  // one per line
    DocumentFigures figures;

    [[nodiscard]] static PricedDocument of(std::vector<InvoiceLine> lines, std::optional<double> orderDiscountPercent,
                                           const MoneySettings& money);
};

}  // namespace orvo
