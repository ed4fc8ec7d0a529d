// The checkout's payment step: which orders take one, and what a method,
// the cash handed over or a part payment store (amount paid, status,
// method) and give back as change.
#include "app/features/pos/services/checkout_payment.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Settings shared by the full and the partial payment cases: amounts are in US dollars, which is
// why the cases below work in cents.
MoneySettings dollars()
{
    MoneySettings m;
    m.mainCurrency = QStringLiteral("USD");
    m.exchangeRate = 89500;
    return m;
}

// One payment of a whole total. The method and the tendered cash are texts as the user would give
// them; for a refused case the amount, change and status are placeholders that the loop never
// reads.
struct FullCase {
    const char* name;
    double total;
    const char* method;
    const char* tendered;
    bool accepted;
    double amountPaid;
    double change;
    PaymentStatus status;
};

TEST(CheckoutPaymentRulesTest, TheWholeTotalByAMethod)
{
    // Change is the cash handed over less the total: 50 - 20.52 = 29.48, and "12,5" is read as
    // 12.5, leaving 2.5 on a total of 10. Cash is recognised in whatever case it is written, and
    // the 5 typed beside a card is ignored instead of being refused as too little.
    const FullCase cases[] = {
        {"cash, nothing typed: the exact amount", 20.52, "Cash", "", true, 20.52, 0, PaymentStatus::paid},
        {"cash, more handed over: change", 20.52, "Cash", "50", true, 20.52, 29.48, PaymentStatus::paid},
        {"cash typed with a comma", 10.0, "cash", "12,5", true, 10.0, 2.5, PaymentStatus::paid},
        {"cash, exactly the total", 7.25, "CASH", "7.25", true, 7.25, 0, PaymentStatus::paid},
        {"cash, less than the total", 20.52, "Cash", "20.51", false, 0, 0, PaymentStatus::paid},
        {"cash, not a number", 5.0, "Cash", "abc", false, 0, 0, PaymentStatus::paid},
        {"card: no cash handed over", 20.52, "Card", "5", true, 20.52, 0, PaymentStatus::paid},
        {"no method", 20.52, "", "", false, 0, 0, PaymentStatus::paid},
        {"pay later: unpaid, no method", 20.52, "Pay Later", "", true, 0, 0, PaymentStatus::unpaid},
        {"an unrounded total is paid as it rounds", 20.515, "Card", "", true, 20.52, 0, PaymentStatus::paid},
    };
    for (const FullCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckoutPaymentAnswer a =
            CheckoutPaymentRules::full(c.total, QString::fromUtf8(c.method), QString::fromUtf8(c.tendered), dollars());
        // Must stop the test on a mismatch, because the lines below read the payment and an empty
        // optional has none.
        ASSERT_EQ(a.payment.has_value(), c.accepted) << a.refusal.toStdString();
        if (!a.payment) {
            // A refusal has to carry a text to show, whatever its wording.
            EXPECT_FALSE(a.refusal.isEmpty());
            continue;
        }
        EXPECT_DOUBLE_EQ(a.payment->amountPaid, c.amountPaid);
        // Compared with a tolerance because the change comes from a subtraction of binary
        // fractions, which need not land exactly on 29.48.
        EXPECT_NEAR(a.payment->change, c.change, 1e-9);
        EXPECT_EQ(a.payment->status, c.status);
        // Paying later is handed in as a method but is not stored as one: the order stays unpaid
        // with no method at all.
        if (a.payment->payLater) {
            EXPECT_FALSE(a.payment->method.has_value());
        } else {
            // Matching ignores case but the spelling is kept, so "CASH" is stored as "CASH" and
            // not turned into "Cash".
            EXPECT_EQ(a.payment->method, QString::fromUtf8(c.method)) << "the name as stored";
        }
    }
}

TEST(CheckoutPaymentRulesTest, APartNowAndTheRestLater)
{
    struct Case {
        const char* name;
        double amount;
        const char* method;
        bool accepted;
        PaymentStatus status;
    };
    // The total is 100 in each case. A cent of excess is tolerated, so 100.01 is accepted as full
    // payment, while 100.02 is refused. The status of a refused case is a placeholder.
    const Case cases[] = {
        {"a part", 40.0, "Cash", true, PaymentStatus::partiallyPaid},
        {"the whole total reads as paid", 100.0, "Credit Card", true, PaymentStatus::paid},
        {"a cent over is taken as the total", 100.01, "Cash", true, PaymentStatus::paid},
        {"more than a cent over", 100.02, "Cash", false, PaymentStatus::paid},
        {"nothing", 0.0, "Cash", false, PaymentStatus::paid},
        {"negative", -5.0, "Cash", false, PaymentStatus::paid},
        {"pay later is no method for a part", 10.0, "Pay Later", false, PaymentStatus::paid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckoutPaymentAnswer a = CheckoutPaymentRules::partial(100.0, c.amount, QString::fromUtf8(c.method), dollars());
        ASSERT_EQ(a.payment.has_value(), c.accepted);
        if (!a.payment) continue;
        EXPECT_EQ(a.payment->status, c.status);
        // Holds the accepted excess to the total: for 100.01 the amount stored must not exceed
        // 100.
        EXPECT_LE(a.payment->amountPaid, 100.0);
        EXPECT_EQ(a.payment->method, QString::fromUtf8(c.method));
    }
}

TEST(CheckoutPaymentRulesTest, OnlyNewPosAndSalesOrdersCompletedNowArePaidAtTheTill)
{
    struct Case {
        OrderType type;
        bool editing;
        bool scheduling;
        bool takes;
    };
    // The order type alone is not enough: the same POS order that takes a payment when new takes
    // none while it is being edited or scheduled.
    const Case cases[] = {
        {OrderType::posOrder, false, false, true},      {OrderType::salesOrder, false, false, true},
        {OrderType::posOrder, true, false, false},      {OrderType::posOrder, false, true, false},
        {OrderType::quotation, false, false, false},    {OrderType::purchaseOrder, false, false, false},
        {OrderType::deliveryOrder, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckoutPaymentRules::takesPayment(c.type, c.editing, c.scheduling), c.takes)
            << orderTypeName(c.type).toStdString() << " editing " << c.editing << " scheduling " << c.scheduling;
    }
    // Paying later goes by the order type alone, and a POS order does not offer it although it
    // does take payment.
    EXPECT_TRUE(CheckoutPaymentRules::offersPayLater(OrderType::salesOrder));
    EXPECT_FALSE(CheckoutPaymentRules::offersPayLater(OrderType::posOrder));
}

}  // namespace
}  // namespace orvo
