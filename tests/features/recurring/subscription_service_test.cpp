/*
 * Follows a subscription through its life: the status derived from its dates and flags, creation
 * with a first invoice, renewal, cancelling and the joined listing. The first test works on plain
 * Subscription values at a fixed time; the others run the services against the fixture's database
 * and check the stored rows. Their results depend on now, which the services take as the current
 * time, and on what the test stored before, since a customer's place on a product stays taken
 * until it is cancelled. The last class repeats the date rules in a zone whose clocks go back.
 */
#include "app/features/recurring/services/recurring_product_service.h"
#include "app/features/recurring/services/session_usage_service.h"
#include "app/models/business_rule_error.h"
#include "app/models/money_settings.h"
#include "tests/features/recurring/recurring_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// The derived state of one subscription at a fixed moment.
TEST(SubscriptionStateTest, StatusAndDueFollowTheDatesAndFlags)
{
    // Passed to the checks by hand, so this test needs no database and no test clock.
    const QDateTime now(QDate(2025, 6, 15), QTime(10, 0), Qt::UTC);
    const QDateTime hourAgo = now.addSecs(-3600);
    const QDateTime monthAgo = now.addDays(-30);
    // The what text labels a failure. Active and due are expected separately, as a subscription
    // may be active and still not be due.
    struct Case {
        const char* what;
        Subscription s;
        const char* status;
        bool active;
        bool due;
    };
    // Starts from a subscription invoiced a month ago and due for an hour, then applies one case's
    // change, so a row of the table shows only what differs from an active, due one.
    const auto make = [&](auto change) {
        Subscription s;
        s.startDate = monthAgo;
        s.lastInvoiceDate = monthAgo;
        s.nextInvoiceDate = hourAgo;
        change(s);
        return s;
    };
    // Both ends of the term are inclusive: starting or ending exactly now is active. Where several
    // states apply, cancelled comes before expired, and expired before paused. A paused
    // subscription stays active but is not due, even with its invoice date an hour past.
    const Case cases[] = {
        {"starts now", make([&](Subscription& s) { s.startDate = now; }), "active", true, true},
        {"ends now", make([&](Subscription& s) { s.endDate = now; }), "active", true, true},
        {"cancelled and ended", make([&](Subscription& s) {
             s.isActive = false;
             s.cancelledAt = hourAgo;
             s.endDate = hourAgo;
         }),
         "cancelled", false, false},
        {"expired and paused", make([&](Subscription& s) {
             s.endDate = hourAgo;
             s.pausedAt = monthAgo;
         }),
         "expired", false, false},
        {"flag off", make([&](Subscription& s) { s.isActive = false; }), "inactive", false, false},
        {"paused past its date", make([&](Subscription& s) { s.pausedAt = hourAgo; }), "paused", true, false},
        {"starts tomorrow", make([&](Subscription& s) { s.startDate = now.addDays(1); }), "scheduled", false, false},
        {"deleted", make([&](Subscription& s) { s.deletedAt = hourAgo; }), "deleted", false, false},
        {"next date ahead", make([&](Subscription& s) { s.nextInvoiceDate = now.addSecs(1); }), "active", true,
         false},
        {"never invoiced", make([&](Subscription& s) {
             // Without either date nothing has been billed yet, so an active subscription is due
             // at once.
             s.lastInvoiceDate.reset();
             s.nextInvoiceDate.reset();
         }),
         "active", true, true},
        // Invoiced with no next date: the last invoice covers it to its end.
        {"covered to its end", make([&](Subscription& s) {
             // lastInvoiceDate stays set from make(), which is what tells this case from the never
             // invoiced one.
             s.nextInvoiceDate.reset();
             s.endDate = now.addDays(10);
         }),
         "active", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.s.status(now), QString::fromUtf8(c.status)) << c.what;
        EXPECT_EQ(c.s.isCurrentlyActive(now), c.active) << c.what;
        EXPECT_EQ(c.s.isDueForInvoicing(now), c.due) << c.what;
    }
}

class SubscriptionServiceTest : public orvo::test::RecurringFixture {
protected:
    // Returns the message of the rule that refused the request, or an empty string when it was
    // accepted. An accepted request is really stored and invoiced, which later checks in the same
    // test must reckon with. An exception of another type leaves the helper and fails the test.
    QString refusal(const NewSubscription& r)
    {
        try {
            (void)subscriptions().createSubscription(r);
        } catch (const BusinessRuleError& error) {
            return error.message();
        }
        return {};
    }
    qint64 invoices() const { return scalar("SELECT COUNT(*) FROM invoices"); }
};

TEST_F(SubscriptionServiceTest, CreationStoresTheRowAndAnUnpaidInvoiceAtThePlanPrice)
{
    const qint64 id = subscriptions().createSubscription(request(now));
    const Subscription s = stored(id);
    EXPECT_EQ(s.status(), QStringLiteral("active"));
    EXPECT_EQ(s.lastInvoiceDate, now);
    EXPECT_EQ(s.nextInvoiceDate, local(2025, 7, 15, 10));
    EXPECT_FALSE(s.isDueForInvoicing());
    EXPECT_EQ(scalar("SELECT is_pushed FROM subscriptions WHERE id = ?", {id}), 0);
    const auto row = db->connection().query(
        "SELECT i.order_type, i.payment_status, i.payment_method, i.subscription_id, l.price, l.quantity "
        "FROM invoices i JOIN invoice_lines l ON l.invoice_id = i.id");
    // The join yields a row per invoice line, so creation made exactly one.
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].value(QStringLiteral("order_type")).text(), QStringLiteral("subscriptionOrder"));
    EXPECT_EQ(row[0].value(QStringLiteral("payment_status")).text(), QStringLiteral("unpaid"));
    EXPECT_EQ(row[0].value(QStringLiteral("payment_method")).text(), QStringLiteral("Subscription"));
    EXPECT_EQ(row[0].value(QStringLiteral("subscription_id")).integer(), id);
    // The plan's price, not the product's own 20 and not a total with tax.
    EXPECT_EQ(row[0].value(QStringLiteral("price")).real(), 30.0);
}

TEST_F(SubscriptionServiceTest, FirstDueDateFollowsTheStartAndTheEnd)
{
    // Started two months back: due at once.
    const qint64 late = subscriptions().createSubscription(request(local(2025, 4, 15, 10)));
    // A month after the start is 15 May, already past, so the stored date is now and not that
    // missed day.
    EXPECT_EQ(stored(late).nextInvoiceDate, now);
    EXPECT_TRUE(stored(late).isDueForInvoicing());

    // Ends within its first period: the first invoice covers it, so never due again.
    const QString other = recurringProduct(QStringLiteral("Pool"), 10.0);
    // Another product, since Rana already holds a place on the fixture's one.
    const QString plan = plans().addRecurringPrice(other, 1, QStringLiteral("months"), QStringLiteral("Standard"), 9);
    // The end, 25 June, comes before the month is up on 15 July, so no next date is stored.
    NewSubscription shortOne = request(now, now.addDays(10), plan);
    shortOne.productId = other;
    const qint64 covered = subscriptions().createSubscription(shortOne);
    EXPECT_FALSE(stored(covered).nextInvoiceDate);
    EXPECT_FALSE(stored(covered).isDueForInvoicing());
    // Only the late one is listed, and the count must agree with the list.
    EXPECT_EQ(subscriptions().getSubscriptionsDueForInvoicing().size(), 1u);
    EXPECT_EQ(subscriptions().countDueForInvoicing(now), 1);
}

// An end day picked in the dialog is the last day served (its last second);
// ending on the anniversary bills no second period for that one day.
TEST_F(SubscriptionServiceTest, TheEndDayIsServedButNotBilledAgain)
{
    const QString yearly = plans().addRecurringPrice(product, 1, QStringLiteral("years"), QStringLiteral("Y"), 300);
    const QDateTime lastSecond(QDate(2026, 1, 1), QTime(23, 59, 59));
    // A year from 1 January 2025 is midnight on 1 January 2026, still before the end at 23:59:59.
    // The next date is left empty all the same, as it would fall on the last day served.
    const qint64 id = subscriptions().createSubscription(request(local(2025, 1, 1), lastSecond, yearly));
    EXPECT_FALSE(stored(id).nextInvoiceDate);
    now = local(2026, 1, 1, 18);
    EXPECT_EQ(stored(id).status(), QStringLiteral("active"));
    EXPECT_FALSE(stored(id).isDueForInvoicing());
    EXPECT_EQ(subscriptions().countDueForInvoicing(now), 0);
    // One minute past midnight the end has gone by. The status is worked out from the dates on
    // reading, so it changes without a write to the row.
    now = local(2026, 1, 2, 0, 1);
    EXPECT_EQ(stored(id).status(), QStringLiteral("expired"));

    // Monthly through 31 August: June, July and August are billed, nothing more.
    now = local(2025, 6, 15, 10);
    // The first period ends on 1 July, and the renewals move the date to 1 August and then towards
    // 1 September. That last one lies past the end, so the date is left empty: the invoice made at
    // creation and two renewals give three.
    NewSubscription summer = request(local(2025, 6, 1), QDateTime(QDate(2025, 8, 31), QTime(23, 59, 59)));
    // Rana still holds the yearly subscription to this product, so a second customer is needed.
    summer.customerId = *customer(QStringLiteral("Omar")).id;
    const qint64 monthlyId = subscriptions().createSubscription(summer);
    // The July renewal is made at 10:00, so the next date is 1 August 10:00 and the second pass is
    // due to the minute.
    for (const QDateTime& renewal : {local(2025, 7, 1, 10), local(2025, 8, 1, 10)}) {
        now = renewal;
        ASSERT_TRUE(stored(monthlyId).isDueForInvoicing()) << renewal.toString().toStdString();
        (void)subscriptions().renewSubscription(monthlyId);
    }
    EXPECT_FALSE(stored(monthlyId).nextInvoiceDate);
    now = local(2025, 8, 31, 12);
    EXPECT_FALSE(stored(monthlyId).isDueForInvoicing());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE subscription_id = ?", {monthlyId}), 3);
}

TEST_F(SubscriptionServiceTest, CreationRefusesWhatCannotBeSubscribed)
{
    // The whole term lies before now, so it is expired from the moment it is created.
    const qint64 first = subscriptions().createSubscription(request(local(2025, 1, 1), local(2025, 2, 1)));
    ASSERT_EQ(stored(first).status(), QStringLiteral("expired"));
    // Expired but never cancelled still holds the place.
    EXPECT_EQ(refusal(request(now)), QStringLiteral("Rana is already subscribed to \"Gym\""));
    NewSubscription forStudent = request(now);
    db->connection().execute("INSERT INTO students (id, first_name, last_name, date_of_birth, parent_name, "
                             "parent_phone, emergency_contact_name, emergency_contact_phone, enrollment_date) "
                             "VALUES (7, 'Sami', 'K', 0, 'P', '1', 'E', '2', 0)");
    // A place is held per customer, product and student: with a student named the request is
    // accepted beside the expired one, and refused when it is repeated.
    forStudent.studentId = 7;
    const qint64 student = subscriptions().createSubscription(forStudent);
    EXPECT_EQ(refusal(forStudent), QStringLiteral("Rana is already subscribed to \"Gym\" for this student"));
    subscriptions().cancelSubscription(first);
    // Accepted, and so stored: the student's subscription does not block one without a student.
    EXPECT_EQ(refusal(request(now)), QString());

    const QString plain = addProductRow(QStringLiteral("Soap"), 2.0);
    const QString consumable = recurringProduct(QStringLiteral("Towel"), 2.0, "consumable");
    const QString bare = recurringProduct(QStringLiteral("Sauna"), 2.0);
    // Builds a request by Rana, who holds no place on these products, so the refusal comes from
    // the product or the plan. An empty plan names none.
    const auto forProduct = [&](const QString& id, const QString& plan = {}) {
        NewSubscription r = request(now, std::nullopt, plan);
        r.productId = id;
        return r;
    };
    EXPECT_EQ(refusal(forProduct(QStringLiteral("nope"))), QStringLiteral("Product not found: nope"));
    EXPECT_EQ(refusal(forProduct(plain)), QStringLiteral("Product must be a recurring product to create a subscription"));
    // Towel is set up as a recurring product, but its type is checked as well.
    EXPECT_EQ(refusal(forProduct(consumable)),
              QStringLiteral("Only service type products can be recurring. Product \"Towel\" is of type \"consumable\"."));
    EXPECT_EQ(refusal(forProduct(bare)), QStringLiteral("Product must have recurring prices configured"));
    (void)plans().addRecurringPrice(bare, 1, QStringLiteral("weeks"), QStringLiteral("Standard"), 5);
    // Sauna has a weekly plan by now, but the one asked for belongs to Gym.
    EXPECT_EQ(refusal(forProduct(bare, monthly)), QStringLiteral("Selected price plan not found"));
    NewSubscription stranger = request(now);
    stranger.customerId = QStringLiteral("nobody");
    EXPECT_EQ(refusal(stranger), QStringLiteral("Customer not found"));
    EXPECT_EQ(stored(student).studentId, 7);
}

TEST_F(SubscriptionServiceTest, RenewalMovesByTheSubscriptionsOwnPlanFromNow)
{
    const QString yearly = plans().addRecurringPrice(product, 1, QStringLiteral("years"), QStringLiteral("Gold"), 300);
    // A year from this start is exactly now, and a date equal to now already counts as due.
    const qint64 id = subscriptions().createSubscription(request(local(2024, 6, 15, 10), std::nullopt, yearly));
    ASSERT_TRUE(stored(id).isDueForInvoicing());
    const qint64 invoice = subscriptions().renewSubscription(id);
    EXPECT_EQ(stored(id).lastInvoiceDate, now);
    EXPECT_EQ(stored(id).nextInvoiceDate, local(2026, 6, 15, 10));  // a year, though the first plan is monthly
    EXPECT_EQ(scalar("SELECT CAST(total AS INTEGER) FROM invoices WHERE id = ?", {invoice}), 330);  // 300 + 10 %
    EXPECT_EQ(db->connection().queryValue("SELECT payment_status FROM invoices WHERE id = ?", {invoice})->text(),
              QStringLiteral("unpaid"));

    // A subscription without a plan charges the product's own price, converted from USD.
    MoneySettings::update([](MoneySettings& m) {
        m.mainCurrency = QStringLiteral("LBP");
        m.exchangeRate = 89500;
    });
    db->connection().execute("UPDATE subscriptions SET recurring_price_id = NULL WHERE id = ?", {id});
    // Renewing does not wait for the due date: the stored one is in June 2026, yet this invoice is
    // made and the date is set anew from now.
    const qint64 plain = subscriptions().renewSubscription(id);
    const auto line = db->connection().query("SELECT price, historical_main_currency FROM invoice_lines WHERE "
                                             "invoice_id = ?", {plain});
    ASSERT_EQ(line.size(), 1u);
    // 20 USD at 89500 gives 1,790,000 LBP, kept on the line together with the currency it was
    // priced in.
    EXPECT_DOUBLE_EQ(line[0].value(QStringLiteral("price")).real(), 20.0 * 89500);
    EXPECT_EQ(line[0].value(QStringLiteral("historical_main_currency")).text(), QStringLiteral("LBP"));
    EXPECT_EQ(stored(id).nextInvoiceDate, local(2025, 7, 15, 10));  // the product's first plan stands in
}

TEST_F(SubscriptionServiceTest, AFailureAfterTheInvoiceStoresNothing)
{
    // Lets the invoice be inserted and stops the later write of its payment, so creation breaks
    // off halfway. A temporary trigger lives on this connection only.
    db->connection().execute("CREATE TEMP TRIGGER refuse_payment BEFORE UPDATE OF amount_paid ON invoices "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    NewSubscription paid = request(now);
    // Asks for payment at creation, the step the trigger stops.
    paid.isPaid = true;
    EXPECT_EQ(refusal(paid), QStringLiteral("Failed to create initial POS invoice for subscription"));
    // Both tables must be empty: the subscription and its invoice are stored together or not at
    // all.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM subscriptions"), 0);
    EXPECT_EQ(invoices(), 0);
    // Dropped here, so that only the next trigger can interrupt what follows.
    db->connection().execute("DROP TRIGGER refuse_payment");

    const qint64 id = subscriptions().createSubscription(request(local(2025, 4, 15, 10)));
    const Subscription before = stored(id);
    // Stops the renewal where it writes the new date. One invoice afterwards, the one from
    // creation, means that the renewal leaves none of its own behind.
    db->connection().execute("CREATE TEMP TRIGGER refuse_dates BEFORE UPDATE OF next_invoice_date ON subscriptions "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_ANY_THROW((void)subscriptions().renewSubscription(id));
    EXPECT_EQ(invoices(), 1);
    // Compares the whole record, so a change to another field of it would show too.
    EXPECT_EQ(stored(id), before);
    db->connection().execute("DROP TRIGGER refuse_dates");

    // No plan of its own and none left on the product: refused whole.
    db->connection().execute("UPDATE subscriptions SET recurring_price_id = NULL WHERE id = ?", {id});
    // This is the product's only plan, so nothing can stand in for the cleared one and the renewal
    // has no period to move by.
    ASSERT_TRUE(plans().deleteRecurringPrice(monthly));
    try {
        (void)subscriptions().renewSubscription(id);
        // Reached only when nothing was thrown; without it a renewal that went through would pass
        // this block silently.
        ADD_FAILURE() << "renewed without a period";
    } catch (const BusinessRuleError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Product has no recurring prices configured"));
    }
    EXPECT_EQ(invoices(), 1);
}

TEST_F(SubscriptionServiceTest, APaidInvoiceIsPaidAtItsStoredTotal)
{
    // The paid value is expected both as the amount paid and as the total, for two at 15: 30 with
    // the tax included, 33 with 10 % added on top. Turning showTaxes off does not drop the tax, so
    // the third case stays at 33.
    struct Case {
        bool taxIncluded;
        bool showTaxes;
        double paid;
    };
    RecurringProductService recurring(*db);
    Product gym;
    gym.id = product;
    gym.name = QStringLiteral("Gym");
    // The invoices below are made for subscription 1, so its row goes in first.
    db->connection().execute("INSERT INTO subscriptions (id, customer_id, product_id, start_date) VALUES (1, ?, ?, 0)",
                             {*rana.id, product});
    // Runs on across the cases, as the day's sequence does: 001, 002, 003. The two fixed zeros in
    // the pattern below allow for nine at most.
    int made = 0;
    for (const Case& c : {Case{false, true, 33.0}, Case{true, true, 30.0}, Case{false, false, 33.0}}) {
        MoneySettings::update([&](MoneySettings& m) {
            m.taxPercentage = 10;
            m.taxIncluded = c.taxIncluded;
            m.showTaxes = c.showTaxes;
        });
        const auto id = recurring.createRecurringInvoice(15.0, rana, true, gym, 2, 1);
        ASSERT_TRUE(id);
        const auto row = db->invoices().findByKey(*id);
        ASSERT_TRUE(row);
        EXPECT_DOUBLE_EQ(row->amountPaid, c.paid) << c.taxIncluded << c.showTaxes;
        EXPECT_DOUBLE_EQ(row->total, c.paid);
        EXPECT_EQ(row->paymentStatus, QStringLiteral("paid"));
        // The day's first is 001: counted with the invoice already stored, the
        // first of each day was once 002.
        EXPECT_TRUE(row->orderNumber && row->orderNumber->endsWith(QStringLiteral("-SU00%1").arg(++made)))
            << "numbered in the subscriptions' sequence when it is made: " << row->orderNumber.value_or("").toStdString();
    }
}

TEST_F(SubscriptionServiceTest, CancelReactivateAndTheProductWideCancel)
{
    const qint64 id = subscriptions().createSubscription(request(now));
    subscriptions().cancelSubscription(id);
    EXPECT_EQ(stored(id).status(), QStringLiteral("cancelled"));
    // Brings the same row back instead of making a new one, so the product's active list holds a
    // single entry.
    subscriptions().reactivateSubscription(id);
    EXPECT_EQ(stored(id).status(), QStringLiteral("active"));
    EXPECT_EQ(subscriptions().getActiveSubscriptionsByProductId(product).size(), 1u);

    // Set by hand, so that the 0 read below must come from the cancellation, which clears the flag
    // again.
    db->connection().execute("UPDATE subscriptions SET is_pushed = 1");
    subscriptions().cancelSubscriptionsByProductId(product);
    EXPECT_EQ(stored(id).status(), QStringLiteral("cancelled"));
    EXPECT_EQ(stored(id).cancelledAt, now);
    EXPECT_EQ(scalar("SELECT is_pushed FROM subscriptions WHERE id = ?", {id}), 0);
    EXPECT_TRUE(subscriptions().getActiveSubscriptionsByProductId(product).empty());
}

TEST_F(SubscriptionServiceTest, TheJoinedListUsesPlaceholdersAndFindsADocumentsSubscription)
{
    const qint64 first = subscriptions().createSubscription(request(now));
    // Sets the two creation times apart, or newest first would have nothing to sort by.
    now = now.addSecs(5);
    const Contact other = customer(QStringLiteral("Omar"));
    NewSubscription second = request(now);
    second.customerId = *other.id;
    const qint64 newer = subscriptions().createSubscription(second);
    // The subscription stays in the list though its customer is deleted, and shows a placeholder
    // name.
    ds().contacts().softDeleteContact(*other.id);

    const auto all = subscriptions().getSubscriptionsWithDetails();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].subscription.id, newer);  // newest first
    EXPECT_EQ(all[0].customer.name, QStringLiteral("Unknown Customer"));
    EXPECT_EQ(all[1].customer.name, QStringLiteral("Rana"));
    EXPECT_EQ(all[1].product.name, QStringLiteral("Gym"));
    ASSERT_TRUE(all[1].recurringPrice);
    EXPECT_EQ(all[1].recurringPrice->price, 30.0);

    // Lists handed in are used as they are, not topped up from the database: an empty one gives
    // placeholders although the product exists.
    const auto given = subscriptions().getSubscriptionsWithDetails(std::vector<Contact>{}, std::vector<Product>{});
    EXPECT_EQ(given[1].product.name, QStringLiteral("Unknown Product"));

    const auto byId = subscriptions().getSubscriptionForInvoice(*rana.id, product, first);
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->subscription.id, first);
    // No subscription 999 exists, so the customer and the product find it instead. With an unknown
    // customer, as in the last check, that search finds nothing either.
    const auto fallback = subscriptions().getSubscriptionForInvoice(*rana.id, product, 999);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->subscription.id, first);
    EXPECT_FALSE(subscriptions().getSubscriptionForInvoice(QStringLiteral("x"), product, std::nullopt));
}

// Weekly and daily plans where the clock goes back in autumn.
class SubscriptionAcrossClockChangeTest : public orvo::test::RecurringFixture {
protected:
    // Hands the base its zone; the dates built with local() below are meant in it.
    SubscriptionAcrossClockChangeTest() : RecurringFixture("Europe/Berlin") {}
};

TEST_F(SubscriptionAcrossClockChangeTest, AWeeklyPeriodFromMidnightEndsOnItsDay)
{
    const QString weekly = plans().addRecurringPrice(product, 1, QStringLiteral("weeks"), QStringLiteral("W"), 8);
    // Starts Monday 20 October; the clocks go back on Sunday the 26th.
    const qint64 id = subscriptions().createSubscription(request(local(2025, 10, 20), std::nullopt, weekly));
    // Seven calendar days, not 168 hours: that Sunday has 25 hours, so counting hours would end on
    // the 26th at 23:00.
    EXPECT_EQ(stored(id).nextInvoiceDate, local(2025, 10, 27));
    now = local(2025, 10, 26, 12);
    EXPECT_FALSE(stored(id).isDueForInvoicing());  // Sunday: not yet
    const auto period = SessionUsageService::calculateBillingPeriod(stored(id));
    ASSERT_TRUE(period);
    // The period ends at midnight of the next date's day. A next date of 23:00 on the 26th would
    // pull that back to the start of Sunday and leave the day out.
    EXPECT_EQ(period->end, local(2025, 10, 27));

    // Renewed at 10:00 on the Friday before the change: due again at 10:00 a week on.
    now = local(2025, 10, 24, 10);
    (void)subscriptions().renewSubscription(id);
    // Counting 168 hours would give 09:00, as the clock goes back an hour in between.
    EXPECT_EQ(stored(id).nextInvoiceDate, local(2025, 10, 31, 10));
    // Half past nine lies between the two readings: due if hours were counted, not yet due by the
    // calendar.
    now = local(2025, 10, 31, 9, 30);
    EXPECT_FALSE(stored(id).isDueForInvoicing());
}

}  // namespace
