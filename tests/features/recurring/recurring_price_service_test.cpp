/*
 * Checks the rules for a plan's period and unit on their own, then the price service against a
 * fixture database. The fixture adds one product before a test starts, and its helpers add plans
 * to that product through a newly built service, so what carries over from step to step is the
 * rows, not a service object. Tests mostly write through the service and read back through it.
 * They use SQL directly to store values the service would refuse or rewrite, and to read columns
 * such as the sync flag.
 */
#include "app/features/recurring/services/recurrence_period.h"
#include "app/features/recurring/services/recurring_price_service.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace orvo;

namespace {

TEST(RecurrencePeriodTest, UnitsAreTheFourPluralWordsInAnyCaseAndSpacing)
{
    struct Case {
        const char* unit;
        const char* normalised;  // null: refused
    };
    // " Months " passes because outer spaces and case are dropped before the comparison. The
    // singular "month" is refused, although formatPeriod prints that very word for a period of
    // one.
    for (const Case& c : {Case{" Months ", "months"}, Case{"WEEKS", "weeks"}, Case{"days", "days"},
                          Case{"month", nullptr}, Case{"", nullptr}, Case{"hours", nullptr}}) {
        const QString unit = QString::fromUtf8(c.unit);
        if (c.normalised) {
            EXPECT_EQ(RecurrencePeriod::normalizeUnit(unit), QString::fromUtf8(c.normalised)) << c.unit;
        } else {
            // A try block rather than EXPECT_THROW, since the wording of the message is checked as
            // well as the type.
            try {
                (void)RecurrencePeriod::normalizeUnit(unit);
                // Reached when nothing was thrown. Without it a unit accepted by mistake would
                // pass unnoticed.
                ADD_FAILURE() << c.unit;
            } catch (const std::invalid_argument& error) {
                EXPECT_EQ(QString::fromUtf8(error.what()),
                          QStringLiteral("Invalid unit: ") + unit +
                              QStringLiteral(". Must be one of: days, weeks, months, years"));
            }
        }
    }
}

TEST(RecurrencePeriodTest, PeriodsAreOneTo999AndReadSingularForOne)
{
    // 0 and 1000 lie just outside the range and 999 is its upper end. Using years for 999 shows
    // that the cap is on the number, not on the length of time.
    EXPECT_FALSE(RecurrencePeriod::isValidPeriod(0, QStringLiteral("days")));
    EXPECT_FALSE(RecurrencePeriod::isValidPeriod(1000, QStringLiteral("days")));
    EXPECT_TRUE(RecurrencePeriod::isValidPeriod(999, QStringLiteral("years")));
    EXPECT_EQ(RecurrencePeriod::formatPeriod(1, QStringLiteral("weeks")), QStringLiteral("1 week"));
    // The unit is normalised before the singular is chosen, so "Days" with 1 gives "1 day".
    EXPECT_EQ(RecurrencePeriod::formatPeriod(1, QStringLiteral("Days")), QStringLiteral("1 day"));
    EXPECT_EQ(RecurrencePeriod::formatPeriod(3, QStringLiteral("months")), QStringLiteral("3 months"));
    // Formatting does not validate: 0 is refused by isValidPeriod but still prints, with the
    // plural.
    EXPECT_EQ(RecurrencePeriod::formatPeriod(0, QStringLiteral("days")), QStringLiteral("0 days"));
}

class RecurringPriceServiceTest : public orvo::test::DataServiceFixture {
protected:
    // The base set-up runs first, so that the product row goes into the fixture's database.
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        product = addProductRow(QStringLiteral("Gym"), 0.0);
    }
    // Takes the limit before the notes, the reverse of addRecurringPrice, because more tests here
    // set a limit. Mind the swap when passing both.
    QString add(qint64 value, const char* unit, const char* list, double price,
                std::optional<qint64> limit = std::nullopt, std::optional<QString> notes = std::nullopt)
    {
        return service().addRecurringPrice(product, value, QString::fromUtf8(unit), QString::fromUtf8(list), price,
                                           notes, limit);
    }
    // Builds a new service for each call, so a test sees what was stored and not something an
    // earlier object remembered.
    RecurringPriceService service() { return RecurringPriceService(*db); }
    // Flattens the plans to "period/list" in the order the service returned them, so one
    // comparison checks both content and order.
    QStringList periods()
    {
        QStringList out;
        for (const RecurringPrice& p : service().getRecurringPricesForProduct(product))
            out << RecurrencePeriod::formatPeriod(p.periodValue, p.periodUnit) + QLatin1Char('/') + p.priceList;
        return out;
    }
    // Gives the refusal's message, or an empty string when the plan was accepted, in which case
    // the plan has really been added. Other exceptions pass through and fail the test.
    QString duplicateOf(qint64 value, const char* unit, const char* list, std::optional<qint64> limit = std::nullopt)
    {
        try {
            (void)add(value, unit, list, 1.0, limit);
        } catch (const UniqueConstraintException& error) {
            return error.message();
        }
        return {};
    }
    QString product;
};

TEST_F(RecurringPriceServiceTest, PlansListInPeriodThenUnitTextThenListOrder)
{
    add(1, "weeks", "Standard", 10);
    add(1, "months", "Standard", 30);
    add(3, "Months", "Premium", 80);
    add(1, "months", "Premium", 40);
    // The number is compared first, then the unit as text, then the list. So "1 month" precedes "1
    // week" because "months" sorts before "weeks", and three months come last.
    EXPECT_EQ(periods(), (QStringList{"1 month/Premium", "1 month/Standard", "1 week/Standard", "3 months/Premium"}));
    EXPECT_EQ(service().getPriceListsForProduct(product), (QStringList{"Premium", "Standard"}));
    EXPECT_TRUE(service().getRecurringPricesForProduct(QString()).empty());
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("recurring_prices")));
}

TEST_F(RecurringPriceServiceTest, ARepeatedPlanIsRefusedButADifferentLimitIsAnotherPlan)
{
    add(1, "months", "Standard", 30);
    // The 10 is the session limit. Period and list match the plan above, so the limit alone makes
    // this another plan.
    add(1, "months", "Standard", 50, 10);
    // The price is not part of the comparison: 1.0 against the stored 30 is still a repeat. The
    // message joins number and stored unit, hence "1 months", and words a null limit as unlimited.
    EXPECT_EQ(duplicateOf(1, "months", "Standard"),
              QStringLiteral("A recurring price for this product with the same period (1 months), price list "
                             "(Standard), and session limit (unlimited sessions) already exists."));
    // " Months" is normalised before the lookup, so it meets the limited plan and the message
    // shows the clean unit.
    EXPECT_EQ(duplicateOf(1, " Months", "Standard", 10),
              QStringLiteral("A recurring price for this product with the same period (1 months), price list "
                             "(Standard), and session limit (10 sessions) already exists."));
    EXPECT_EQ(duplicateOf(1, "months", "Premium"), QString());
    // Bad values raise invalid_argument, a different type from the repeat's exception, so a caller
    // can tell the two apart: a period over 999, a limit of 0 and a singular unit.
    EXPECT_THROW((void)add(1000, "days", "Standard", 1), std::invalid_argument);
    EXPECT_THROW((void)add(1, "days", "Standard", 1, 0), std::invalid_argument);
    EXPECT_THROW((void)add(1, "month", "Standard", 1), std::invalid_argument);
}

TEST_F(RecurringPriceServiceTest, ADeletedPlanComesBackInsteadOfASecondRow)
{
    const QString id = add(1, "months", "Standard", 30, std::nullopt, QStringLiteral("kept"));
    ASSERT_TRUE(service().deleteRecurringPrice(id));
    EXPECT_TRUE(service().getRecurringPricesForProduct(product).empty());
    EXPECT_TRUE(service().getPricesForProduct(product).empty());
    // A lookup by id still finds a deleted plan, while both lists above leave it out.
    const auto deleted = service().getRecurringPriceById(id);
    ASSERT_TRUE(deleted);
    EXPECT_FALSE(deleted->isActive);

    // Period, list and limit match the deleted row, so it is revived under its old id. The price
    // becomes 35, and as no notes are given the old ones stay.
    EXPECT_EQ(add(1, "months", "Standard", 35), id);
    const auto back = service().getRecurringPricesForProduct(product);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].price, 35.0);
    EXPECT_EQ(back[0].notes, QStringLiteral("kept"));
    // Counts deleted rows too, so it would show a second row that the lists hide.
    EXPECT_EQ(db->connection().queryValue("SELECT COUNT(*) FROM recurring_prices")->integer(), 1);
}

TEST_F(RecurringPriceServiceTest, AnUpdateWritesWhatItIsGivenAndRefusesARepeat)
{
    // Starts with a limit and notes, so that the update below has something to clear.
    const QString id = add(1, "months", "Standard", 30, 8, QStringLiteral("morning"));
    add(1, "weeks", "Standard", 10);
    // No limit and no notes: unlimited, notes cleared; the price as typed.
    ASSERT_TRUE(service().updateRecurringPrice(id, 2, QStringLiteral("Months"), QStringLiteral("Gold"), 1234.5,
                                               std::nullopt, std::nullopt));
    auto plan = service().getRecurringPriceById(id);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->periodValue, 2);
    EXPECT_EQ(plan->periodUnit, QStringLiteral("months"));
    EXPECT_EQ(plan->priceList, QStringLiteral("Gold"));
    EXPECT_EQ(plan->price, 1234.5);
    EXPECT_FALSE(plan->notes);
    EXPECT_FALSE(plan->sessionLimit);

    // Into the other live plan's period, list and limit: refused, unchanged.
    EXPECT_FALSE(service().updateRecurringPrice(id, 1, QStringLiteral("weeks"), QStringLiteral("Standard"), 5,
                                                std::nullopt, std::nullopt));
    // An invalid period makes an update return false, whereas adding one throws.
    EXPECT_FALSE(service().updateRecurringPrice(id, 1000, QStringLiteral("weeks"), QStringLiteral("Gold"), 5,
                                                std::nullopt, std::nullopt));
    EXPECT_EQ(service().getRecurringPriceById(id)->periodValue, 2);
}

TEST_F(RecurringPriceServiceTest, AStoredUnitOutsideTheFourFailsTheWholeReadAsEmpty)
{
    add(1, "months", "Standard", 30);
    const QString odd = add(2, "months", "Standard", 50);
    // Written by SQL because the service would normalise the unit before storing it.
    db->connection().execute("UPDATE recurring_prices SET period_unit = ' Weeks ' WHERE id = ?", {odd});
    EXPECT_EQ(periods(), (QStringList{"1 month/Standard", "2 weeks/Standard"}));
    db->connection().execute("UPDATE recurring_prices SET period_unit = 'fortnights' WHERE id = ?", {odd});
    // One unknown unit empties the whole list, the valid monthly plan included, and no exception
    // reaches the caller.
    EXPECT_TRUE(service().getRecurringPricesForProduct(product).empty());
}

TEST_F(RecurringPriceServiceTest, ADeletedLimitedTwinComesBackOnceThenRepeatsAreRefused)
{
    const QString id = add(1, "months", "Standard", 30, 10);
    ASSERT_TRUE(service().deleteRecurringPrice(id));
    // Revival compares the limit as well. The plan is live again after this, so the same call next
    // is a repeat.
    EXPECT_EQ(add(1, "months", "Standard", 40, 10), id);
    EXPECT_EQ(duplicateOf(1, "months", "Standard", 10),
              QStringLiteral("A recurring price for this product with the same period (1 months), price list "
                             "(Standard), and session limit (10 sessions) already exists."));
    EXPECT_EQ(service().getRecurringPriceById(id)->sessionLimit, 10);
}

// Every write of a plan must reach the server: each leaves the row unpushed.
TEST_F(RecurringPriceServiceTest, EveryWriteMarksThePlanForSync)
{
    const QString id = add(1, "months", "Standard", 30);
    const auto pushedNow = [&]() {
        return scalar("SELECT is_pushed FROM recurring_prices WHERE id = ?", {id});
    };
    // Run before each further write, so that a later 0 comes from that write and is not left over
    // from the one before.
    const auto markPushed = [&]() { db->connection().execute("UPDATE recurring_prices SET is_pushed = 1"); };
    EXPECT_EQ(pushedNow(), 0);
    markPushed();
    ASSERT_TRUE(service().deleteRecurringPrice(id));
    EXPECT_EQ(pushedNow(), 0);
    markPushed();
    EXPECT_EQ(add(1, "months", "Standard", 31), id);
    EXPECT_EQ(pushedNow(), 0);
    markPushed();
    // Same period, list and limit as the row already has: a plan is not a repeat of itself.
    ASSERT_TRUE(service().updateRecurringPrice(id, 1, QStringLiteral("months"), QStringLiteral("Standard"), 32,
                                               std::nullopt, std::nullopt));
    EXPECT_EQ(pushedNow(), 0);
}

TEST_F(RecurringPriceServiceTest, TheProductArchiveDeletesEveryLivePlanAndReadsByIdStillFindThem)
{
    const QString a = add(1, "months", "Standard", 30);
    const QString b = add(1, "weeks", "Standard", 10);
    const QString other = addProductRow(QStringLiteral("Pool"), 0.0);
    const QString kept = service().addRecurringPrice(other, 1, QStringLiteral("days"), QStringLiteral("S"), 1);
    ASSERT_TRUE(service().updateRecurringPrice(b, 1, QStringLiteral("weeks"), QStringLiteral("Standard"), 10,
                                               std::nullopt, std::nullopt));
    // Makes one plan inactive and already pushed, so the archive must cover inactive plans too and
    // clear their sync flag.
    db->connection().execute("UPDATE recurring_prices SET is_active = 0, is_pushed = 1 WHERE id = ?", {b});
    EXPECT_EQ(service().getProductIdsWithRecurringPrices(), (QStringList{product, other}));
    // Emptied so that the table name found below can only come from the archive.
    triggers.tables.clear();

    service().softDeletePricesByProductId(product);
    EXPECT_TRUE(service().getPricesForProduct(product).empty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM recurring_prices WHERE deleted_at IS NOT NULL AND is_pushed = 0"), 2);
    EXPECT_EQ(scalar("SELECT is_active FROM recurring_prices WHERE id = ?", {a}), 1);  // activity kept
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("recurring_prices")));
    EXPECT_EQ(service().getProductIdsWithRecurringPrices(), QStringList{other});

    // Four ids give three results: deleted and inactive plans are included, and an unknown id is
    // left out without an error, even with quotes in it.
    const auto byIds = service().getRecurringPricesByIds({a, b, kept, QStringLiteral("none\"with\"quotes")});
    EXPECT_EQ(byIds.size(), 3);
    EXPECT_FALSE(byIds.value(b).isActive);
    EXPECT_TRUE(service().getRecurringPricesByIds({}).isEmpty());
}

}  // namespace
