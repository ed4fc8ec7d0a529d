/*
 * Computes the money figures of a document from its lines, an order discount and the money
 * settings. Each line is worked out and rounded first, then summed; the order discount comes off
 * that sum, and tax and total follow from what is left. For a stored invoice the same calculation
 * runs with the invoice's own currency, rate and tax, and is then nudged to the stored total when
 * the two differ only by rounding. PricedDocument bundles such figures with the lines they came
 * from.
 */
#include "app/models/document_figures.h"

#include "app/models/invoice.h"

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// At 10 percent, an included net of 110 holds 110 - 110 / 1.1 = 10 of tax, while a net of 100 with
// tax on top gives 100 * 0.1 = 10, both before rounding.
double taxOf(const MoneySettings& money, double net)
{
    const double rate = money.taxPercentage / 100.0;
    return money.round(money.taxIncluded ? net - net / (1.0 + rate) : net * rate);
}

}  // namespace

double DocumentFigures::lineNet(const MoneySettings& money, double price, double quantity, double discountPercent)
{
    return money.lineNet(price, quantity, discountPercent);
}

DocumentLineFigures DocumentFigures::line(const MoneySettings& money, double price, double quantity,
                                          double discountPercent)
{
    DocumentLineFigures f;
    f.gross = money.round(price * quantity);
    f.net = lineNet(money, price, quantity, discountPercent);
    // Taken as a difference, not from the percentage, so that gross less discount meets the
    // rounded net. With gross 100, net 90 and 10 percent tax on top, discount is 10, tax 9 and
    // amount 99.
    f.discount = money.round(f.gross - f.net);
    f.tax = taxOf(money, f.net);
    f.amount = money.taxIncluded ? f.net : money.round(f.net + f.tax);
    return f;
}

DocumentFigures DocumentFigures::of(const std::vector<InvoiceLine>& lines, std::optional<double> orderDiscountPercent,
                                    const MoneySettings& money)
{
    DocumentFigures f;
    double lineTaxes = 0.0;
    f.lines.reserve(lines.size());
    for (const InvoiceLine& l : lines) {
        f.lines.push_back(line(money, l.price, double(l.quantity), l.discountPercent));
        f.subtotal += f.lines.back().gross;
        f.afterItemDiscount += f.lines.back().net;
        lineTaxes += f.lines.back().tax;
    }
    // Sums of rounded amounts, rounded again only to shed binary noise.
    f.subtotal = money.round(f.subtotal);
    f.afterItemDiscount = money.round(f.afterItemDiscount);
    f.itemDiscount = money.round(f.subtotal - f.afterItemDiscount);
    // No discount counts as 0 and one above 100 as 100, so it cannot take off more than the whole
    // sum; a negative one is ignored by the next check.
    const double percent = std::min(orderDiscountPercent.value_or(0.0), 100.0);
    if (percent > 0) f.orderDiscount = money.round(f.afterItemDiscount * percent / 100.0);
    f.net = money.round(f.afterItemDiscount - f.orderDiscount);
    // Without an order discount the lines' own taxes are the document's, so the lines add up to the total.
    f.tax = f.orderDiscount == 0.0 ? money.round(lineTaxes) : taxOf(money, f.net);
    f.total = money.taxIncluded ? f.net : money.round(f.net + f.tax);
    return f;
}

bool DocumentFigures::fitsStorage() const
{
    const auto fits = [](double v) { return std::abs(v) <= kLargestStoredTotal; };  // false for NaN
    for (const DocumentLineFigures& l : lines)
        if (!fits(l.gross) || !fits(l.tax) || !fits(l.amount)) return false;
    return fits(subtotal) && fits(tax) && fits(total);
}

MoneySettings DocumentFigures::moneyOf(const Invoice& invoice)
{
    // Rounding steps and decimal places stay those of the current settings, so a recomputed total
    // can differ slightly from the stored one.
    MoneySettings money = MoneySettings::current();
    money.mainCurrency = invoice.historicalMainCurrency;
    money.exchangeRate = invoice.historicalExchangeRate;
    money.taxPercentage = invoice.historicalTaxPercentage;
    money.taxIncluded = invoice.historicalTaxIncluded;
    return money;
}

// When the stored total is too far off, the computed figures are returned unchanged.
DocumentFigures DocumentFigures::ofStored(const Invoice& invoice)
{
    const MoneySettings money = moneyOf(invoice);
    DocumentFigures f = of(invoice.lines, invoice.orderDiscountPercent, money);
    (void)f.followStoredTotal(invoice.total, money);
    return f;
}

bool DocumentFigures::followStoredTotal(double storedTotal, const MoneySettings& money)
{
    const bool usd = money.mainCurrency == QLatin1String("USD");
    // The larger of the rounding step and the last decimal place: a step of 0.01 with 2 decimals
    // gives 0.01, a step of 1000 with 0 decimals gives 1000. The limit of 1.5 units below then
    // lets one unit of difference pass, despite binary noise, but not two.
    const double unit = std::max(usd ? money.usdRoundingIncrement : money.lbpRoundingIncrement,
                                 std::pow(10.0, -(usd ? money.usdDecimalPlaces : money.lbpDecimalPlaces)));
    const double stored = money.round(storedTotal);
    if (stored == total) return true;
    // Only a rounding's worth apart: the same document stored unrounded. A
    // total that is further off (a document made without one) is not followed.
    if (std::abs(stored - total) > unit * 1.5) return false;
    // Must be taken before total is overwritten. It is signed: stored 110.00 against computed
    // 110.01 gives -0.01.
    const double difference = money.round(stored - total);
    total = stored;
    DocumentLineFigures* largest = nullptr;
    // Without an order discount the line amounts should add up to the total, so one line has to
    // absorb the difference. The largest shows it least; on a tie the first is taken.
    if (orderDiscount == 0.0) {
        for (DocumentLineFigures& l : lines)
            if (!largest || std::abs(l.amount) > std::abs(largest->amount)) largest = &l;
    }
    if (!money.taxIncluded) {
        // With tax on top the net stays and the tax gives way: net 100, tax 10.01 and stored
        // 110.00 make the tax 10.00.
        tax = money.round(stored - net);
        if (largest) {
            largest->tax = money.round(largest->tax + difference);
            largest->amount = money.round(largest->amount + difference);
        }
        return true;
    }
    // Prices include tax: the total is the net.
    if (largest) {
        // Gross and net move together, here and in the document sums below, so the item discounts
        // stay as they were.
        largest->gross = money.round(largest->gross + difference);
        largest->net = money.round(largest->net + difference);
        largest->amount = largest->net;
        subtotal = money.round(subtotal + difference);
        afterItemDiscount = money.round(afterItemDiscount + difference);
    } else {
        // A higher total means a smaller discount, hence the minus: 200 less 20 is 180, and a
        // stored 179.99 makes the discount 20.01.
        orderDiscount = money.round(orderDiscount - difference);
    }
    net = stored;
    return true;
}

PricedDocument PricedDocument::of(std::vector<InvoiceLine> lines, std::optional<double> orderDiscountPercent,
                                  const MoneySettings& money)
{
    PricedDocument d;
    d.money = money;
    d.orderDiscountPercent = orderDiscountPercent;
    // The figures are computed while the lines are still as given; the loop below changes them,
    // and the move into the result empties the parameter, so it comes last.
    d.figures = DocumentFigures::of(lines, orderDiscountPercent, money);
    d.lineTotals.reserve(lines.size());
    for (InvoiceLine& line : lines) {
        line.historicalMainCurrency = money.mainCurrency;
        line.historicalTaxIncluded = money.taxIncluded;
        line.taxes = money.round(line.taxes);
        d.lineTotals.push_back(line.lineTotal());
    }
    d.lines = std::move(lines);
    return d;
}

}  // namespace orvo
