/*
 * Checks which recurring services are listed as coming up, with the clock fixed at 15 July 2025.
 * The next date is the last real sale plus the plan's period, or the present plus the period when
 * nothing was sold, and it is listed if already past or near enough. Sales are written as invoices
 * through the fixture, and the result is flattened to "name@date" so that one comparison covers
 * both.
 */
#include "app/features/recurring/services/recurring_product_service.h"
#include "tests/features/recurring/recurring_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

class UpcomingRecurrencesTest : public orvo::test::RecurringFixture {
protected:
    void SetUp() override
    {
        RecurringFixture::SetUp();
        now = local(2025, 7, 15, 10);  // a month of 31 days ahead
    }
    void sell(const QString& productId, OrderType type, const QDateTime& when)
    {
        (void)ds().documents().addInvoice(when, rana, {line(productId, 1, 10.0)}, type, PaymentStatus::unpaid);
    }
    QStringList upcoming()
    {
        QStringList out;
        for (const auto& e : RecurringProductService(*db).getUpcomingRecurrences())
            out << e.product.name + QLatin1Char('@') + e.nextOccurrence.toString(QStringLiteral("yyyy-MM-dd"));
        return out;
    }
};

TEST_F(UpcomingRecurrencesTest, OnlyLiveSalesOfTheProductAreOccurrences)
{
    const QDateTime fortyDaysAgo = now.addDays(-40);
    // Were the quotation counted, Gym would be due on 5 July: 40 days back is 5 June, plus one
    // month.
    sell(product, OrderType::quotation, fortyDaysAgo);
    EXPECT_TRUE(upcoming().isEmpty());  // a quotation alone: counted from now, 15 August

    const QString pool = recurringProduct(QStringLiteral("Pool"), 5.0);
    (void)plans().addRecurringPrice(pool, 1, QStringLiteral("months"), QStringLiteral("Standard"), 9);
    sell(pool, OrderType::posOrder, fortyDaysAgo);
    EXPECT_EQ(upcoming(), QStringList{QStringLiteral("Pool@2025-07-05")});  // in the past: due

    // Another product of the same name sold recently does not move Gym.
    const QString twin = addProductRow(QStringLiteral("Gym twin"), 1.0);
    // Renamed by SQL so that two products share a name. A sale credited by name instead of id
    // would put Gym in the list at 5 July.
    db->connection().execute("UPDATE products SET name = 'Gym' WHERE id = ?", {twin});
    sell(twin, OrderType::posOrder, now.addDays(-40));
    EXPECT_EQ(upcoming(), QStringList{QStringLiteral("Pool@2025-07-05")});
}

TEST_F(UpcomingRecurrencesTest, NeverSoldProductsAreDueWhenTheirPeriodFitsTheHorizon)
{
    const QString weekly = recurringProduct(QStringLiteral("Yoga"), 5.0);
    (void)plans().addRecurringPrice(weekly, 1, QStringLiteral("weeks"), QStringLiteral("Standard"), 9);
    const QString yearly = recurringProduct(QStringLiteral("Club"), 5.0);
    (void)plans().addRecurringPrice(yearly, 1, QStringLiteral("years"), QStringLiteral("Standard"), 9);
    const QString goods = recurringProduct(QStringLiteral("Towels"), 5.0, "product");
    (void)plans().addRecurringPrice(goods, 1, QStringLiteral("weeks"), QStringLiteral("Standard"), 9);
    // Yoga's week ends on 22 July, within reach. Gym's month and Club's year end too far ahead,
    // and Towels is not a service.
    EXPECT_EQ(upcoming(), QStringList{QStringLiteral("Yoga@2025-07-22")});
    const auto active = RecurringProductService(*db).getActiveRecurringProducts();
    ASSERT_EQ(active.size(), 3u);  // Gym, Yoga, Club; never the product-type one
}

}  // namespace
