// The Services page's lists on a real file: which products are recurring,
// the price each subscription was sold at, and the page's filters and grouping.
#include "app/features/recurring/services/recurring_page_data.h"
#include "app/features/recurring/services/recurring_page_filters.h"
#include "tests/features/recurring/recurring_fixture.h"

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// Checks what the Services page loads and how it narrows and groups it. Two tests write to the
// file and read it back through RecurringPageLoader::load(). The others hand small lists made in
// memory to the price matching and to the filter functions, so their results do not depend on
// stored rows. Names are compared as ordered lists, which makes the order of the results part of
// what is checked.
class RecurringPageDataTest : public RecurringFixture {
protected:
    // The id is given by the caller, so tests can refer to students 1 and 2 without reading them
    // back.
    void addStudent(qint64 id, const char* first, const char* last)
    {
        db->connection().execute(
            "INSERT INTO students (id, first_name, last_name, date_of_birth, parent_name, parent_phone, "
            "emergency_contact_name, emergency_contact_phone, enrollment_date) VALUES (?, ?, ?, 0, 'P', '1', 'E', "
            "'2', 0)",
            {id, QString::fromUtf8(first), QString::fromUtf8(last)});
    }
    QStringList names(const std::vector<Product>& products) const
    {
        QStringList out;
        for (const auto& p : products) out << p.name;
        return out;
    }
};

// Each further product misses just one condition for being listed, so a filter that drops a
// condition lets exactly one wrong name through.
TEST_F(RecurringPageDataTest, OnlyRecurringServicesWithALivePlanAreListed)
{
    // Gym (fixture): recurring service with a plan.
    const QString goods = recurringProduct(QStringLiteral("Box"), 5.0, "product");
    const QString consumable = recurringProduct(QStringLiteral("Soap"), 5.0, "consumable");
    const QString planless = recurringProduct(QStringLiteral("Yoga"), 5.0);
    // A service with a plan, but never marked as recurring.
    const QString unflagged = addProductRow(QStringLiteral("Swim"), 5.0);
    db->connection().execute("UPDATE products SET type = 'service' WHERE id = ?", {unflagged});
    // These get a live plan, so only their type or the missing mark can keep them off the list.
    for (const QString& id : {goods, consumable, unflagged})
        (void)plans().addRecurringPrice(id, 1, QStringLiteral("months"), QStringLiteral("Standard"), 9.0);
    // The plan is added and then deleted, which tests that a plan that once existed does not count
    // as a live one.
    const QString dropped = plans().addRecurringPrice(planless, 1, QStringLiteral("weeks"), QStringLiteral("Standard"), 9.0);
    ASSERT_TRUE(plans().deleteRecurringPrice(dropped));

    const RecurringPageData data = RecurringPageLoader::load(*db);
    EXPECT_EQ(names(data.recurringProducts), QStringList{QStringLiteral("Gym")});
}

TEST_F(RecurringPageDataTest, EachSubscriptionTakesThePriceOfItsOwnFirstDocument)
{
    addStudent(1, "Sam", "Lee");
    addStudent(2, "Mia", "Lee");
    // Both subscriptions share customer, product and plan and differ only by student. Matching by
    // customer and product could not tell them apart, so each price has to come from the
    // subscription's own document.
    NewSubscription first = request(now);
    first.studentId = 1;
    const qint64 sam = subscriptions().createSubscription(first);
    // The plan's price changes before the second child is subscribed.
    db->connection().execute("UPDATE recurring_prices SET price = 45 WHERE id = ?", {monthly});
    // Sold after the change, so this one's first document carries 45.
    NewSubscription second = request(now);
    second.studentId = 2;
    const qint64 mia = subscriptions().createSubscription(second);
    // A renewal at yet another price must not override the first document.
    db->connection().execute("UPDATE recurring_prices SET price = 60 WHERE id = ?", {monthly});
    (void)subscriptions().renewSubscription(sam);

    const RecurringPageData data = RecurringPageLoader::load(*db);
    // Sam's documents now hold 30 and then 60 from the renewal; the first one counts. Mia keeps
    // 45, whatever the plan costs now.
    EXPECT_DOUBLE_EQ(data.subscriptionPrices.value(sam), 30.0);
    EXPECT_DOUBLE_EQ(data.subscriptionPrices.value(mia), 45.0);
}

TEST_F(RecurringPageDataTest, DocumentsWithoutSubscriptionAreMatchedByCustomerAndProduct)
{
    SubscriptionWithDetails a;
    a.subscription.id = 1;
    a.customer.id = QStringLiteral("c1");
    a.product.id = QStringLiteral("p1");
    // Same customer as the first, but another product, and no line sells that product to this
    // customer.
    SubscriptionWithDetails b = a;
    b.subscription.id = 2;
    b.product.id = QStringLiteral("p2");
    // The empty second value marks lines that belong to no subscription, which leaves customer and
    // product to match by.
    const std::vector<SoldPriceLine> lines{
        {10, std::nullopt, QStringLiteral("c1"), QStringLiteral("p9"), 1.0},
        {10, std::nullopt, QStringLiteral("c1"), QStringLiteral("p1"), 20.0},
        {10, std::nullopt, QStringLiteral("c1"), QStringLiteral("p1"), 21.0},
        {11, std::nullopt, QStringLiteral("c1"), QStringLiteral("p1"), 22.0},
        {12, std::nullopt, QStringLiteral("c2"), QStringLiteral("p2"), 23.0},
    };
    const auto prices = RecurringPageLoader::subscriptionPrices({a, b}, lines);
    // The p9 line is passed over as another product. Of the three that fit, 20, 21 and 22, the
    // first one is taken, both within document 10 and across documents.
    EXPECT_DOUBLE_EQ(prices.value(1), 20.0);
    EXPECT_FALSE(prices.contains(2));  // another customer's document
}

TEST_F(RecurringPageDataTest, ProductFilterBySearchAndStatus)
{
    // This local function hides the fixture's member of the same name for the rest of the test.
    auto product = [](const char* name, std::optional<QString> barcode, bool active) {
        Product p;
        p.name = QString::fromUtf8(name);
        p.barcode = barcode;
        p.isActive = active;
        return p;
    };
    const std::vector<Product> all{product("ABC Gym", std::nullopt, true), product("Swim", QStringLiteral("X-ABC-1"), true),
                                   product("Yoga", std::nullopt, true), product("Old abc", std::nullopt, false)};
    struct Case {
        const char* status;
        const char* query;
        QStringList expected;
    };
    // "abc" finds "ABC Gym" by name in any case and "Swim" by its barcode "X-ABC-1". "Old abc" is
    // inactive, so it only appears under "inactive" and "all". An empty query leaves the choice to
    // the status alone.
    const Case cases[] = {
        {"active", "abc", {"ABC Gym", "Swim"}},
        {"inactive", "", {"Old abc"}},
        {"all", "abc", {"ABC Gym", "Swim", "Old abc"}},
        {"active", "zzz", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names(RecurringPageFilters::filteredProducts(all, QString::fromUtf8(c.status),
                                                               QString::fromUtf8(c.query))),
                  c.expected)
            << c.status << " " << c.query;
    }
}

TEST_F(RecurringPageDataTest, SubscriptionSearchStatusAndGrouping)
{
    // Without months the entry has no plan at all, and without a student none is set; both cases
    // must pass through the search and the grouping.
    auto entry = [](const char* customer, const char* product, bool active, std::optional<int> months,
                    const char* student = nullptr) {
        SubscriptionWithDetails d;
        d.customer.name = QString::fromUtf8(customer);
        d.product.name = QString::fromUtf8(product);
        d.subscription.isActive = active;
        if (months) {
            RecurringPrice plan;
            plan.periodValue = *months;
            plan.periodUnit = QStringLiteral("months");
            d.recurringPrice = plan;
        }
        if (student) {
            Student s;
            s.firstName = QString::fromUtf8(student);
            s.lastName = QStringLiteral("Lee");
            d.student = s;
        }
        return d;
    };
    const std::vector<SubscriptionWithDetails> all{
        entry("Rana", "Gym", true, 3), entry("Omar", "Swim", true, 12, "Sam"), entry("Nour", "Gym", false, 1),
        entry("Rana", "Yoga", true, std::nullopt), entry("Ziad", "Gym", true, 1)};
    auto customers = [](const std::vector<const SubscriptionWithDetails*>& list) {
        QStringList out;
        for (const auto* d : list) out << d->customer.name;
        return out;
    };
    EXPECT_EQ(customers(RecurringPageFilters::filteredSubscriptions(all, QStringLiteral("active"), {})),
              (QStringList{"Rana", "Omar", "Rana", "Ziad"}));
    EXPECT_EQ(customers(RecurringPageFilters::filteredSubscriptions(all, QStringLiteral("inactive"), {})),
              QStringList{"Nour"});
    // The text spans first and last name, so the two must be searched as one joined name, without
    // regard to case.
    EXPECT_EQ(customers(RecurringPageFilters::filteredSubscriptions(all, QStringLiteral("all"), QStringLiteral("sam lee"))),
              QStringList{"Omar"});
    // Found by product name; Nour's inactive subscription is included because the status is "all".
    EXPECT_EQ(customers(RecurringPageFilters::filteredSubscriptions(all, QStringLiteral("all"), QStringLiteral("gym"))),
              (QStringList{"Rana", "Nour", "Ziad"}));

    // The result holds pointers to the entries of the list above, so that list must stay alive and
    // unchanged while the groups are used.
    const auto filtered = RecurringPageFilters::filteredSubscriptions(all, QStringLiteral("all"), {});
    QStringList keys;
    for (const auto& g : RecurringPageFilters::grouped(filtered, QStringLiteral("plan"))) keys << g.key;
    // The keys are in text order, which puts "12 months" before "3 months"; order of appearance
    // would begin with "3 months". The two one-month plans, Nour's and Ziad's, share one group,
    // and its key has the singular "month".
    EXPECT_EQ(keys, (QStringList{"1 month", "12 months", "3 months", "No Plan"}));
    const auto byCustomer = RecurringPageFilters::grouped(filtered, QStringLiteral("customer"));
    // Five entries make four groups, as Rana has two subscriptions. Sorted by name they are Nour,
    // Omar, Rana and Ziad, so Rana is at index 2. The size is asserted first because the lines
    // below index into the list.
    ASSERT_EQ(byCustomer.size(), 4u);
    EXPECT_EQ(byCustomer[2].key, QStringLiteral("Rana"));
    EXPECT_EQ(byCustomer[2].entries.size(), 2u);
    // No grouping still gives a group, a single one with all five entries, so a caller can treat
    // both cases alike.
    const auto none = RecurringPageFilters::grouped(filtered, QStringLiteral("none"));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].entries.size(), 5u);
}

TEST_F(RecurringPageDataTest, GridColumnsFollowTheWidth)
{
    struct Case {
        double width;
        int columns;
        double card;
    };
    // The cards and the 12 px gaps between them fill the width: 4 * 241 + 3 * 12 = 1000 and 2 *
    // 206 + 12 = 424. At 411 two cards would get only 199.5 each, so it falls back to one card
    // over the full width. Even 150 keeps one column, never zero.
    for (const Case& c : {Case{1000, 4, 241}, Case{424, 2, 206}, Case{411, 1, 411}, Case{150, 1, 150}}) {
        const auto [columns, card] = RecurringPageFilters::gridColumns(c.width);
        EXPECT_EQ(columns, c.columns) << c.width;
        EXPECT_DOUBLE_EQ(card, c.card) << c.width;
    }
}

TEST_F(RecurringPageDataTest, CustomerSearchIgnoresCaseExceptInPhones)
{
    Contact c;
    c.name = QStringLiteral("Walk-in Customer");
    c.username = QStringLiteral("WalkIn");
    c.phoneNumber = QStringLiteral("+961 70 123");
    // "IN CUS" matches inside the name across the space, "walkin" only the username, as the name
    // has a hyphen there, and "70 12" the phone number. An empty text matches everyone.
    for (const char* text : {"walk", "IN CUS", "walkin", "70 12", ""})
        EXPECT_TRUE(RecurringPageFilters::customerMatches(c, QString::fromUtf8(text))) << text;
    // The phone number is compared as it is written, spaces included, so the same digits without
    // the space find nothing.
    for (const char* text : {"70123", "zz"})
        EXPECT_FALSE(RecurringPageFilters::customerMatches(c, QString::fromUtf8(text))) << text;
}

}  // namespace
}  // namespace orvo::test
