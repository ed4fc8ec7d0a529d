#include "app/models/document_figures.h"
#include "app/models/invoice.h"
#include "app/models/round_half_away.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvo;

namespace {

InvoiceLine figuresLine(double price, qint64 quantity, double discount = 0)
{
    InvoiceLine line;
    line.product.name = QStringLiteral("Item");
    line.price = price;
    line.quantity = quantity;
    line.discountPercent = discount;
    return line;
}

MoneySettings figuresMoney(const char* currency, bool taxIncluded)
{
    MoneySettings m;
    m.mainCurrency = QString::fromLatin1(currency);
    m.exchangeRate = 89500;
    m.taxPercentage = 10;
    m.taxIncluded = taxIncluded;
    return m;
}

bool onStep(const MoneySettings& m, double amount)
{
    return m.round(amount) == amount;
}

}  // namespace

// Every figure is already rounded, and the lines add up to the total: the sum
// of the lines' amounts (with their taxes) is the total without an order
// discount; with one, subtotal - discounts + tax (added) is the total.
TEST(DocumentFiguresTest, RoundedFiguresAddUpToTheTotal)
{
    const struct {
        const char* name;
        const char* currency;
        bool taxIncluded;
        std::vector<InvoiceLine> lines;
        std::optional<double> orderDiscount;
        double total;
    } cases[] = {
        // The sale of 20.515: 19.90 with 1.25 off one line, 10 % on top.
        {"USD, tax added, a line discount", "USD", false, {figuresLine(12.50, 1, 10), figuresLine(3.70, 2)}, {}, 20.52},
        {"USD, tax included", "USD", true, {figuresLine(12.50, 1, 10), figuresLine(3.70, 2)}, {}, 18.65},
        {"USD, an order discount", "USD", false, {figuresLine(50, 2, 10)}, 5.0, 94.05},
        {"LBP, tax added", "LBP", false, {figuresLine(402750, 2)}, {}, 887000},
        // 1,087,425 -> 1,087,000; 44,750 -> 45,000; 1,074,000; less 165,450 -> 165,000
        // gives 2,041,000, and tax 204,100 -> 204,000.
        {"LBP, three lines and an order discount", "LBP", false,
         {figuresLine(402750, 3, 10), figuresLine(44750, 1), figuresLine(1074000 / 6.0, 6)}, 7.5, 2245000},
        {"LBP, tax included", "LBP", true, {figuresLine(402750, 3)}, {}, 1208000},
    };
    for (const auto& c : cases) {
        const MoneySettings m = figuresMoney(c.currency, c.taxIncluded);
        const DocumentFigures f = DocumentFigures::of(c.lines, c.orderDiscount, m);
        EXPECT_DOUBLE_EQ(f.total, c.total) << c.name;
        for (double amount : {f.subtotal, f.itemDiscount, f.orderDiscount, f.net, f.tax, f.total}) {
            EXPECT_TRUE(onStep(m, amount)) << c.name << ": " << amount;
        }
        double amounts = 0;
        for (const DocumentLineFigures& line : f.lines) {
            EXPECT_TRUE(onStep(m, line.amount) && onStep(m, line.tax)) << c.name;
            amounts += line.amount;
        }
        EXPECT_DOUBLE_EQ(m.round(f.subtotal - f.itemDiscount - f.orderDiscount), f.net) << c.name;
        EXPECT_DOUBLE_EQ(c.taxIncluded ? f.net : m.round(f.net + f.tax), f.total) << c.name;
        if (!c.orderDiscount) {
            EXPECT_DOUBLE_EQ(m.round(amounts), f.total) << c.name << ": the lines add up";
        }
    }
}

// A document stored before amounts were rounded shows its stored total,
// rounded, and the tax takes up the difference; a rounded one is unchanged.
TEST(DocumentFiguresTest, AStoredDocumentShowsItsOwnTotal)
{
    Invoice legacy;
    legacy.lines = {figuresLine(12.50, 1, 10), figuresLine(3.70, 2)};
    legacy.historicalTaxPercentage = 10;
    legacy.total = 20.515;
    const DocumentFigures old = DocumentFigures::ofStored(legacy);
    EXPECT_DOUBLE_EQ(old.total, MoneySettings{}.round(20.515));
    EXPECT_DOUBLE_EQ(MoneySettings{}.round(old.net + old.tax), old.total);
    legacy.total = 20.52;
    EXPECT_DOUBLE_EQ(DocumentFigures::ofStored(legacy).tax, 1.87);
}

// Documents stored before amounts were rounded, half a cent off what their
// lines make now: what is shown adds up to the shown total, the stored total
// rounded. The Amount column of the lines (with their taxes) adds up to it
// when there is no order discount; subtotal less the discounts is the net;
// the net and the tax added make the total.
TEST(DocumentFiguresTest, AnUnroundedStoredDocumentStillAddsUp)
{
    const struct {
        const char* name;
        const char* currency;
        bool taxIncluded;
        std::vector<InvoiceLine> lines;
        std::optional<double> orderDiscount;
        double storedOffset;  // the stored total against what the lines make
    } cases[] = {
        {"USD, tax added, a line discount", "USD", false, {figuresLine(12.50, 1, 10), figuresLine(3.70, 2)}, {}, -0.006},
        {"USD, tax added, a cent over", "USD", false, {figuresLine(4.99, 3), figuresLine(0.35, 1)}, {}, 0.01},
        {"USD, tax included", "USD", true, {figuresLine(12.50, 1, 10), figuresLine(3.70, 2)}, {}, -0.01},
        {"USD, tax added, an order discount", "USD", false, {figuresLine(50, 2, 10)}, 5.0, -0.01},
        {"USD, tax included, an order discount", "USD", true, {figuresLine(50, 2, 10)}, 5.0, 0.01},
        {"LBP, tax added", "LBP", false, {figuresLine(402750, 2), figuresLine(44750, 1)}, {}, -1000},
    };
    for (const auto& c : cases) {
        const MoneySettings m = figuresMoney(c.currency, c.taxIncluded);
        Invoice legacy;
        legacy.lines = c.lines;
        legacy.orderDiscountPercent = c.orderDiscount;
        legacy.historicalMainCurrency = QString::fromLatin1(c.currency);
        legacy.historicalExchangeRate = 89500;
        legacy.historicalTaxPercentage = 10;
        legacy.historicalTaxIncluded = c.taxIncluded;
        const double made = DocumentFigures::of(c.lines, c.orderDiscount, m).total;
        legacy.total = made + c.storedOffset;
        const DocumentFigures f = DocumentFigures::ofStored(legacy);
        EXPECT_DOUBLE_EQ(f.total, m.round(legacy.total)) << c.name;
        EXPECT_NE(f.total, made) << c.name << ": the case is a rounding off";
        double amounts = 0;
        for (const DocumentLineFigures& line : f.lines) {
            EXPECT_TRUE(onStep(m, line.amount) && onStep(m, line.tax)) << c.name;
            amounts += line.amount;
        }
        if (!c.orderDiscount) {
            EXPECT_DOUBLE_EQ(m.round(amounts), f.total) << c.name << ": the Amount column adds up";
        }
        EXPECT_DOUBLE_EQ(m.round(f.subtotal - f.itemDiscount - f.orderDiscount), f.net) << c.name;
        EXPECT_DOUBLE_EQ(c.taxIncluded ? f.net : m.round(f.net + f.tax), f.total) << c.name;
    }
    // The sale of 20.515 itself: shown as its stored total rounded, and its
    // lines' amounts add up to that.
    Invoice sale;
    sale.lines = {figuresLine(12.50, 1, 10), figuresLine(3.70, 2)};
    sale.historicalTaxPercentage = 10;
    sale.total = 20.515;
    const DocumentFigures shown = DocumentFigures::ofStored(sale);
    ASSERT_EQ(shown.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(shown.total, MoneySettings{}.round(20.515));
    EXPECT_DOUBLE_EQ(MoneySettings{}.round(shown.lines[0].amount + shown.lines[1].amount), shown.total);
    EXPECT_DOUBLE_EQ(MoneySettings{}.round(shown.net + shown.tax), shown.total);
    // Far off is no rounding: the lines' own total is shown, nothing follows it.
    Invoice odd;
    odd.lines = {figuresLine(12.50, 1, 10), figuresLine(3.70, 2)};
    odd.historicalTaxPercentage = 10;
    odd.total = 25;
    EXPECT_DOUBLE_EQ(DocumentFigures::ofStored(odd).total, 20.52);
}

// A half cent made by a tax or a discount rounds up, as the cashier's own
// sum does, even where the double holding it lies a hair under the half:
// at 11 % a price of 9.50 carries 1.045 of tax, held as 1.04499999999999993.
TEST(DocumentFiguresTest, AHalfCentRoundsUpAsItDoesByHand)
{
    const struct {
        const char* name;
        InvoiceLine line;
        double taxPercent;
        int decimals;
        double net;
        double tax;
        double total;
    } cases[] = {
        {"11 % of 9.50", figuresLine(9.50, 1), 11, 2, 9.50, 1.05, 10.55},
        {"11 % of 2 x 10.25", figuresLine(10.25, 2), 11, 2, 20.50, 2.26, 22.76},
        {"10 % off 19.95", figuresLine(19.95, 1, 10), 0, 2, 17.96, 0, 17.96},
        {"10 % off 2.05", figuresLine(2.05, 1, 10), 0, 2, 1.85, 0, 1.85},
        {"three decimals, 11 % of 0.95", figuresLine(0.95, 1), 11, 3, 0.95, 0.105, 1.055},
        {"three decimals, a price of 1.0005", figuresLine(1.0005, 1), 0, 3, 1.001, 0, 1.001},
    };
    for (const auto& c : cases) {
        MoneySettings m = figuresMoney("USD", false);
        m.taxPercentage = c.taxPercent;
        m.usdDecimalPlaces = c.decimals;
        m.usdRoundingIncrement = std::pow(10.0, -c.decimals);
        const DocumentFigures f = DocumentFigures::of({c.line}, std::nullopt, m);
        EXPECT_DOUBLE_EQ(f.net, c.net) << c.name;
        EXPECT_DOUBLE_EQ(f.tax, c.tax) << c.name;
        EXPECT_DOUBLE_EQ(f.total, c.total) << c.name;
    }
    for (double half : {0.5, 2.5, -2.5, 104.49999999999999, -0.5}) {
        EXPECT_DOUBLE_EQ(roundHalfAway(half), std::copysign(std::ceil(std::abs(half)), half)) << half;
    }
    EXPECT_DOUBLE_EQ(roundHalfAway(104.4999), 104);
    EXPECT_DOUBLE_EQ(roundHalfAway(0.49), 0);
}
