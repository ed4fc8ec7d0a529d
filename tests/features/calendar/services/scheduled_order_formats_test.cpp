// The amounts and short texts the scheduled orders page shows for an order:
// totals with and without tax included, the summary's tax, relative time in
// both languages, badges, short dates, display titles, time-of-day groups.
#include "app/features/calendar/services/scheduled_order_formats.h"
#include "app/features/pos/services/scheduled_order_totals.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

using Formats = ScheduledOrderFormats;

// The exchange rate stays at its default here, so a test in another currency has to set both the
// currency and the rate on the result.
MoneySettings usd(double tax, bool included)
{
    MoneySettings m;
    m.mainCurrency = QStringLiteral("USD");
    m.taxPercentage = tax;
    m.taxIncluded = included;
    return m;
}

// Builds a one-line order. An empty lineDiscount leaves the line without a discount of its own,
// which is distinct from 0.0. The line is reached through a pointer, so a test can change it in
// place after the order is built.
OrderEvent orderOf(double price, int quantity, std::optional<double> lineDiscount, double orderDiscount)
{
    Product p;
    p.name = QStringLiteral("tea");
    p.price = price;
    OrderEvent o;
    o.items = {CartItem::make(p, quantity)};
    o.items[0]->discountPercent = lineDiscount;
    o.orderDiscountPercent = orderDiscount;
    return o;
}

TEST(ScheduledOrderTotalsTest, DiscountsThenTaxOnTopOrIncluded)
{
    // Each step works on what the one before left: 2 x 10.00 = 20.00, less 10 % is 18.00, less 5 %
    // of that (0.90) is 17.10, and 10 % tax on top (1.71) gives 18.81. Taking both discounts from
    // 20.00 would give 17.00 instead.
    const OrderEvent o = orderOf(10.0, 2, 10.0, 5.0);
    const auto excluded = ScheduledOrderTotals::of(o, usd(10, false));
    EXPECT_DOUBLE_EQ(excluded.subtotal, 20.0);
    EXPECT_DOUBLE_EQ(excluded.itemDiscounts, 2.0);
    EXPECT_DOUBLE_EQ(excluded.subtotalAfterItemDiscounts, 18.0);
    EXPECT_DOUBLE_EQ(excluded.orderDiscount, 0.9);
    EXPECT_DOUBLE_EQ(excluded.subtotalAfterDiscount, 17.1);
    EXPECT_NEAR(excluded.grandTotal, 18.81, 1e-9);
    // With tax included the discounted price is already the total, so nothing is added to 17.10.
    EXPECT_DOUBLE_EQ(ScheduledOrderTotals::of(o, usd(10, true)).grandTotal, 17.1);

    // The summary at 110.00 with tax included: 100.00 before tax, 10.00 tax.
    const auto included = ScheduledOrderTotals::of(orderOf(110.0, 1, 0.0, 0.0), usd(10, true));
    // Included tax is taken out of the price as 110 x 10 / 110 = 10.00. Taking 10 % of 110.00
    // would give 11.00 and leave 99.00 before tax.
    EXPECT_NEAR(included.subtotalAfterDiscount - included.tax, 100.0, 1e-9);
    EXPECT_NEAR(included.tax, 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(included.grandTotal, 110.0);
    EXPECT_DOUBLE_EQ(included.itemDiscounts, 0.0) << "a 0 % line discount adds nothing";

    // A hand-set price is already in the main currency; the product's is USD.
    MoneySettings lbp = usd(0, false);
    lbp.mainCurrency = QStringLiteral("LBP");
    lbp.exchangeRate = 1000;
    OrderEvent o2 = orderOf(2.0, 1, std::nullopt, 0);
    // The product price is converted: 2.00 x 1000 = 2000.
    EXPECT_DOUBLE_EQ(ScheduledOrderTotals::of(o2, lbp).subtotal, 2000.0);
    o2.items[0]->overridePrice = 3000.0;
    // The hand-set price skips the exchange rate; multiplying it as well would give 3,000,000.
    EXPECT_DOUBLE_EQ(ScheduledOrderTotals::of(o2, lbp).subtotal, 3000.0);
    // Rounded as the stored document will be: LBP to its 1,000 step.
    o2.items[0]->overridePrice = 1400.0;
    EXPECT_DOUBLE_EQ(ScheduledOrderTotals::of(o2, lbp).grandTotal, 1000.0);
}

TEST(ScheduledOrderFormatsTest, RelativeTimeInBothLanguages)
{
    // The moment is passed in, so the texts don't depend on the clock of the machine running the
    // test.
    const QDateTime now(QDate(2026, 3, 5), QTime(12, 0));
    struct Case {
        qint64 seconds;
        const char* en;
        const char* ar;
    };
    // Negative seconds lie in the past. Units are cut down, not rounded: 119 minutes is still 1
    // hour and 47 hours still 1 day. Less than a minute on either side reads as due now, and a
    // count of one in Arabic is written in words without a digit.
    const Case cases[] = {
        {-30, "Due now", "مستحق الآن"},
        {30, "Due now", "مستحق الآن"},
        {-59 * 60, "59 minutes overdue", "متأخر بـ 59 دقائق"},
        {-60 * 60, "1 hour overdue", "متأخر بـ ساعة واحدة"},
        {-(23 * 60 + 59) * 60, "23 hours overdue", "متأخر بـ 23 ساعات"},
        {-24 * 3600, "1 day overdue", "متأخر بـ يوم واحد"},
        {60, "1 minute from now", "بعد دقيقة واحدة"},
        {(60 + 59) * 60, "1 hour from now", "بعد ساعة واحدة"},
        {47 * 3600, "1 day from now", "بعد يوم واحد"},
        {3 * 86400, "3 days from now", "بعد 3 أيام"},
    };
    for (const Case& c : cases) {
        const QDateTime when = now.addSecs(c.seconds);
        EXPECT_EQ(Formats::timeUntil(when, now, false), QString::fromUtf8(c.en)) << c.seconds;
        EXPECT_EQ(Formats::timeUntil(when, now, true), QString::fromUtf8(c.ar)) << c.seconds;
    }
}

TEST(ScheduledOrderFormatsTest, BadgesDatesTitlesAndTimeOfDay)
{
    const QDateTime now(QDate(2026, 3, 5), QTime(12, 0));
    // One order collects flags to show which badge wins: postponed beats overdue, and cancelled
    // beats completed, which is still set at that point.
    OrderEvent o;
    o.dateTime = now.addDays(-1);
    EXPECT_EQ(Formats::badge(o, now), Formats::Badge::overdue);
    o.isPostponed = true;
    EXPECT_EQ(Formats::badgeText(Formats::badge(o, now), false), QStringLiteral("LATER"));
    o.isPostponed = false;
    o.isCompleted = true;
    EXPECT_EQ(Formats::badgeText(Formats::badge(o, now), false), QStringLiteral("DONE"));
    o.isCancelled = true;
    EXPECT_EQ(Formats::badgeText(Formats::badge(o, now), false), QStringLiteral("CANCELLED"));
    // A fresh order drops the flags set above, which would otherwise hide the pending badge.
    o = OrderEvent{};
    o.dateTime = now.addDays(1);
    EXPECT_EQ(Formats::badgeText(Formats::badge(o, now), true), QStringLiteral("قيد الانتظار"));

    // Days are compared by calendar date, not by hours elapsed: 23:59 is today, while midnight one
    // minute later is already tomorrow.
    EXPECT_EQ(Formats::shortDate(QDateTime(QDate(2026, 3, 5), QTime(23, 59)), now, false), QStringLiteral("Today"));
    EXPECT_EQ(Formats::shortDate(QDateTime(QDate(2026, 3, 6), QTime(0, 0)), now, true), QStringLiteral("غداً"));
    // Same day and month as now but a year later, so the year counts in the comparison even though
    // the text leaves it out.
    EXPECT_EQ(Formats::shortDate(QDateTime(QDate(2027, 3, 5), QTime(9, 0)), now, false), QStringLiteral("Mar 5"));
    EXPECT_EQ(Formats::shortDate(QDateTime(QDate(2026, 12, 1), QTime(9, 0)), now, true), QStringLiteral("ديسمبر 1"));

    // The cut is made at the spaced dash, so the customer and the status after it both go; a title
    // without one comes back whole.
    EXPECT_EQ(Formats::displayTitle(QStringLiteral("Sales Order #007 - Walk-in Customer (CANCELLED)")),
              QStringLiteral("Sales Order #007"));
    EXPECT_EQ(Formats::displayTitle(QStringLiteral("No dash here")), QStringLiteral("No dash here"));

    // Hours on the edges of the parts: each part begins at its first hour, and night runs over
    // midnight, from 21 through 4.
    const std::pair<int, Formats::TimeOfDay> hours[] = {{4, Formats::TimeOfDay::night},
                                                        {5, Formats::TimeOfDay::morning},
                                                        {12, Formats::TimeOfDay::afternoon},
                                                        {17, Formats::TimeOfDay::evening},
                                                        {21, Formats::TimeOfDay::night}};
    for (const auto& [hour, part] : hours) EXPECT_EQ(Formats::timeOfDay(hour), part) << hour;
    EXPECT_EQ(Formats::timeOfDayLabel(Formats::TimeOfDay::night, false), QStringLiteral("Night (9 PM – 5 AM)"));
    EXPECT_EQ(Formats::orderCount(1, true), QStringLiteral("طلب واحد"));
    EXPECT_EQ(Formats::orderCount(0, false), QStringLiteral("0 orders"));
    EXPECT_EQ(Formats::itemCount(1, false), QStringLiteral("1 item"));
}

}  // namespace
}  // namespace orvo
