// The till's cash sessions on a real business file: the rule, opening,
// cash movements, the closing figures, the close and the printed summary;
// the amount and time texts of the cash dialogs.
#include "app/features/pos/services/cash_session_rows.h"
#include "app/features/pos/services/cash_session_service.h"
#include "app/features/pos/services/pos_session_summary_pdf.h"
#include "app/data/data_service/document_data_service.h"
#include "app/data/queries/settings_queries.h"
#include "app/data/tables/settings_tables.h"
#include "app/models/business_rule_error.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/print_test_tools.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using orvo::CashSessionService;
using orvo::CashSessionSummary;
using orvo::PosSessionSummaryPdf;

// The base fixture supplies the business file (`db`, `path`) and the helpers for contacts,
// products and invoice lines. The methods below add what a till test needs: a service over the
// current file, the session rule, and raw invoice rows.
class CashSessionTest : public orvo::test::DataServiceFixture {
protected:
    // Built anew on each call over whatever `db` points to at that moment, so two calls share
    // nothing but the file, and a call made after the file is reopened works on the new
    // connection.
    CashSessionService cash() { return CashSessionService(*db); }
    // Writes settings row 1, the row that the service's `loadState` reflects in `requireSession`.
    // It can be called again in mid-test to flip the rule, as it is an upsert.
    void requireSessions(bool on)
    {
        orvo::db::SettingsCompanion row;
        row.id = 1;
        row.requirePosSessionBeforeSelling = on;
        orvo::SettingsQueries(*db).upsertSettings(row);
    }
    // Writes the invoice row directly instead of through `DocumentDataService`, so a test can
    // store any type text, such as a cancelled one, and a row that names neither a payment method
    // nor an amount paid. The summary then has to decide what such a row meant for the drawer from
    // its type and status.
    void addDocument(const QString& session, const char* type, double total, bool deleted = false)
    {
        const QString walkIn = *ds().contacts().getOrCreateWalkInCustomer().id;
        // A sale of those days was stored paid; a return unpaid, its refund not kept.
        const bool sale = QLatin1String(type) == QLatin1String("posOrder");
        // Tax is 0 and the subtotal equals the total, so the expected sums are the plain amounts
        // passed in. `deleted_at` is null for a live row and 1 for a deleted one. The type is
        // compared whole above, so "posOrder_CANCELLED" is not a sale here and is stored unpaid.
        db->connection().execute("INSERT INTO invoices (date, customer_id, subtotal, tax, total, order_type, "
                                 "pos_session_id, deleted_at, payment_status) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?)",
                                 {orvo::sql::DateTime::currentDateTime(), walkIn, total, total, type, session,
                                  deleted ? orvo::sql::SqlValue(qint64(1)) : orvo::sql::SqlValue(),
                                  sale ? QStringLiteral("paid") : QStringLiteral("unpaid")});
    }
};

// The drawer opened stays the till's whatever the rule says, and a till
// started again over the same file (a restart, online or not) finds it.
TEST_F(CashSessionTest, TheOpenSessionIsTheTillsWhateverTheRuleAndAcrossARestart)
{
    requireSessions(true);
    // An opening balance of 0 is accepted: a drawer may start empty.
    const auto opened = cash().openSession(QStringLiteral("test"), 0);
    // The rule changes while the drawer is open. `requireSession` must follow the setting, while
    // the open session found must stay the same one in both rounds.
    for (const bool rule : {true, false}) {
        requireSessions(rule);
        // A service built separately from the one that opened the drawer, so the session can be
        // found only through the file.
        const auto state = CashSessionService(*db).loadState(QStringLiteral("test"));
        EXPECT_EQ(state.requireSession, rule);
        // An assertion and not an expectation, because the next line reads through `openSession`,
        // which is empty when no drawer is found.
        ASSERT_TRUE(state.openSession) << "rule " << rule;
        EXPECT_EQ(state.openSession->id, opened.id);
    }
    EXPECT_FALSE(cash().loadState(QStringLiteral("other")).openSession) << "another user's drawer is not this one's";
    // One open drawer per user: a second opening throws instead of replacing the first or
    // returning it, and the different balance of 5 makes no difference.
    EXPECT_THROW((void)cash().openSession(QStringLiteral("test"), 5), orvo::BusinessRuleError);

    // The file closed and opened again, as after a restart.
    db.reset();
    // The old database object is released before the same path is opened again, so nothing held in
    // memory can carry the session over. Any service or reference made over the old object must
    // not be used from here on, which is why a new service is built below.
    db = orvo::AppDatabase::open(path);
    const auto state = CashSessionService(*db).loadState(QStringLiteral("test"));
    ASSERT_TRUE(state.openSession);
    EXPECT_EQ(state.openSession->id, opened.id);
}

TEST_F(CashSessionTest, ExpectedBalanceIsOpeningPlusInLessOutPlusSalesLessReturns)
{
    // Works through one session from opening to close: 100 float + 20 in - 5 out + 50 sales - 10
    // returns = 155, then a count of 150.
    requireSessions(true);
    const auto session = cash().openSession(QStringLiteral("test"), 100);
    // The flag gives the direction, true for cash in and false for cash out; the amount itself is
    // positive both ways.
    EXPECT_TRUE(cash().addMovement(session.id, true, 20, QStringLiteral("float")));
    EXPECT_TRUE(cash().addMovement(session.id, false, 5, QString()));
    // Refused amounts come back as false, not as an exception. NaN needs its own case because each
    // ordered comparison with it is false, so a plain "amount <= 0" test would let it through. The
    // movement count of 2 further down also shows that none of the three was stored.
    for (double amount : {0.0, -3.0, std::nan("")}) EXPECT_FALSE(cash().addMovement(session.id, true, amount, {}));
    // The three live sales make 12.5 + 30 + 7.5 = 50. They carry no payment method or amount, but
    // are marked paid, so their whole total counts as cash.
    addDocument(session.id, "posOrder", 12.5);
    addDocument(session.id, "posOrder", 30);
    addDocument(session.id, "posOrder", 7.5);
    addDocument(session.id, "salesReturn", 10);
    addDocument(session.id, "posOrder", 99, true);             // deleted
    // This row is not deleted; its type text alone has to keep it out of both the sales total and
    // the order count.
    addDocument(session.id, "posOrder_CANCELLED", 40);         // cancelled
    addDocument(session.id, "creditNote", 8, true);            // deleted

    const CashSessionSummary s = cash().summary(session);
    EXPECT_DOUBLE_EQ(s.cashIn, 20);
    EXPECT_DOUBLE_EQ(s.cashOut, 5);
    EXPECT_DOUBLE_EQ(s.totalSales, 50);
    EXPECT_EQ(s.ordersCount, 3);
    EXPECT_DOUBLE_EQ(s.returnsTotal, 10);
    EXPECT_EQ(s.returnsCount, 1);
    // With no methods or amounts stored, the return of 10 is taken as paid back in cash too,
    // although its row is marked unpaid.
    EXPECT_DOUBLE_EQ(s.expectedClosingBalance, 100 + 20 - 5 + 50 - 10);
    // Stops the test here if the count is off, since the next two lines index into the list. The
    // order is that of entry: the float first, then the cash out without a reason.
    ASSERT_EQ(s.movements.size(), 2u);
    EXPECT_EQ(s.movements[0].reason, QStringLiteral("float"));
    EXPECT_FALSE(s.movements[1].reason) << "an empty reason is none";

    // The count is 5 below the expected 155. A discrepancy does not stop the close; both figures
    // are kept on the session.
    cash().closeSession(s, 150, QStringLiteral("   "));
    // Read back from the table, so the checks below see what was stored and not what the summary
    // in memory holds.
    const auto closed = db->posSessions().findByKey(session.id);
    ASSERT_TRUE(closed->closedAt);
    EXPECT_EQ(closed->expectedClosingBalance, 155.0);
    EXPECT_EQ(closed->actualClosingBalance, 150.0);
    EXPECT_FALSE(closed->notes) << "notes of blanks are none";
    EXPECT_FALSE(cash().loadState(QStringLiteral("test")).openSession);
    // The summary is still the one taken while the drawer was open. Closing with it a second time
    // throws, so a stale dialog cannot close the same session twice.
    EXPECT_THROW(cash().closeSession(s, 150, {}), orvo::BusinessRuleError);
}

// The drawer holds the opening float, the cash put in and the cash taken:
// a card sale adds nothing, a part paid in cash adds that part, and a cash
// payment taken later on a document of no session adds itself. To the cent,
// so the pre-filled count equals the expected balance and shows no discrepancy.
TEST_F(CashSessionTest, TheDrawerExpectsTheCashTakenToTheCent)
{
    // Mixes a cash sale, a card sale, a part payment and later payments, with prices chosen so
    // that rounding matters. The expected balance is 100 + 5 + 20.52 + 5 + 20 = 150.52.
    requireSessions(true);
    const auto session = cash().openSession(QStringLiteral("test"), 100);
    ASSERT_TRUE(cash().addMovement(session.id, true, 5, QStringLiteral("change")));
    orvo::DocumentDataService documents(*db);
    const orvo::Contact rana = customer();
    const QString tea = addProductRow(QStringLiteral("Tea"), 12.50);
    const QString cake = addProductRow(QStringLiteral("Cake"), 3.70);
    // Stores a document and returns its id with its computed total. The session id is set for POS
    // orders only, so the sales order below can reach the drawer through its payments alone.
    const auto sell = [&](std::vector<orvo::InvoiceLine> lines, const char* method, std::optional<double> paid,
                          orvo::OrderType type = orvo::OrderType::posOrder) {
        orvo::InvoiceOptions options;
        options.paymentMethod = QString::fromLatin1(method);
        options.amountPaid = paid;
        if (type == orvo::OrderType::posOrder) options.posSessionId = session.id;
        // The total is worked out from the same lines and money settings that the sale uses, so
        // the 20.52 checked below is the rounded figure and not a sum made by hand in the test.
        const auto total = orvo::DocumentDataService::computeTotals(lines, std::nullopt, orvo::MoneySettings::current()).total;
        return std::pair{documents.addInvoice(QDateTime::currentDateTime(), rana, lines, type,
                                              orvo::PaymentStatus::paid, options),
                         total};
    };
    // 12.50 less 10 % and 2 x 3.70 with 10 % tax: 20.515, stored as 20.52.
    const auto [cashSale, cashTotal] = sell({line(tea, 1, 12.50, 10), line(cake, 2, 3.70)}, "Cash", std::nullopt);
    // In steps: 12.50 less 10 % is 11.25, with tax 12.375; 2 x 3.70 is 7.40, with tax 8.14.
    // Together 20.515, and the half cent goes up.
    EXPECT_DOUBLE_EQ(cashTotal, 20.52);
    // The sale was added without an amount paid. This sets it to the stored total, because with a
    // cash method it is the amount paid that counts, and a stored 0 would bring nothing into the
    // drawer.
    db->connection().execute("UPDATE invoices SET amount_paid = total WHERE id = ?", {cashSale});
    (void)sell({line(tea, 2, 12.50)}, "Card", 27.50);
    (void)sell({line(cake, 3, 3.70)}, "Cash", 5.00);  // 12.21, five of it in cash now
    // No method and nothing paid at the making, and no session either. What this order adds to the
    // drawer therefore comes entirely from the two payments that follow.
    const auto [later, laterTotal] = sell({line(tea, 4, 12.50)}, "", 0.0, orvo::OrderType::salesOrder);
    documents.addPaymentToInvoice(later, QStringLiteral("Cash"), 20.004);
    documents.addPaymentToInvoice(later, QStringLiteral("Card"), 10);

    const CashSessionSummary s = cash().summary(session);
    // The card sale of 27.50 adds nothing, and of the 12.21 sale only the 5.00 handed over counts,
    // though it was stored with the status paid.
    EXPECT_DOUBLE_EQ(s.cashSales, 20.52 + 5.00);
    EXPECT_DOUBLE_EQ(s.laterCashPayments, 20.00) << "a payment is stored rounded; the card part stays out";
    EXPECT_DOUBLE_EQ(s.expectedClosingBalance, 100 + 5 + 20.52 + 5 + 20);
    // The closing dialog's rows add up to what it expects: the card sale and
    // the unpaid rest are taken off the total, the later cash is added.
    EXPECT_DOUBLE_EQ(s.notPaidInCash(), orvo::MoneySettings::current().round(s.totalSales - 25.52));
    // With numbers: sales are 20.52 + 27.50 + 12.21 = 60.23, of which 34.71 was not paid in cash
    // (27.50 by card, 7.21 still owed). Then 105 + 60.23 - 34.71 + 20 = 150.52. The sum is rounded
    // because adding doubles can leave a tiny remainder.
    EXPECT_DOUBLE_EQ(orvo::MoneySettings::current().round(s.session.openingBalance + s.cashIn - s.cashOut + s.totalSales -
                                                          s.notPaidInCash() + s.laterCashPayments - s.returnsTotal),
                     s.expectedClosingBalance);
    // The expected figure goes out as text and comes back through the parser, as it does when the
    // pre-filled count is accepted unchanged. The fallback of 0 would turn a failed parse into a
    // large discrepancy instead of hiding it.
    const QString prefilled = CashSessionService::plainAmount(s.expectedClosingBalance);
    EXPECT_EQ(prefilled, QStringLiteral("150.52"));
    EXPECT_FALSE(CashSessionSummary::discrepancy(CashSessionService::parseAmount(prefilled, 0), s.expectedClosingBalance));
    // Both sides are compared after rounding to the cent: 126.4549 becomes 126.45, so there is no
    // difference to report.
    EXPECT_FALSE(CashSessionSummary::discrepancy(126.45, 126.4549)) << "no red $0.00 for what rounds alike";
    // Counted less expected, so a drawer that is short gives a negative figure.
    EXPECT_EQ(CashSessionSummary::discrepancy(95, 100), std::optional<double>(-5.0));
    // Both payments are in the table, so the card one stays out of the drawer by its method and
    // not because it was never stored.
    EXPECT_DOUBLE_EQ(scalar("SELECT COUNT(*) FROM payments WHERE invoice_id = ?", {later}), 2);
}

// A sales or delivery order made at the till carries no session, yet what was
// paid for it in cash at the making went into the open drawer.
TEST_F(CashSessionTest, CashPaidOnOrdersMadeDuringTheSessionIsInTheDrawer)
{
    // None of these orders has a session id. They are matched to the drawer by when they were
    // made, and each row of the table changes one condition.
    const orvo::Contact rana = customer();
    const QString cake = addProductRow(QStringLiteral("Cake"), 10.00);
    orvo::DocumentDataService documents(*db);
    // `madeSecondsFromOpening` is relative to the drawer's opening and is negative for an order
    // made before it. A `later` of 0 means that no payment follows.
    struct Case {
        const char* why;
        orvo::OrderType type;
        const char* method;
        double paid;
        int madeSecondsFromOpening;
        bool deleted = false;
        double later = 0;
        const char* laterMethod = "Cash";
    };
    // Each order is one cake at 10.00, or 11.00 with tax. The last two rows guard against counting
    // twice: a later payment raises the order's amount paid while its method stays "Cash", so 3.00
    // in cash and then 8.00 by card would read as 11.00 in cash unless the later part is taken
    // off.
    const Case cases[] = {
        {"a sales order part paid in cash", orvo::OrderType::salesOrder, "Cash", 5.00, 10},
        {"a delivery order paid in cash", orvo::OrderType::deliveryOrder, "Cash", 11.00, 20},
        {"a sales order paid by card", orvo::OrderType::salesOrder, "Card", 11.00, 30},
        {"made before the drawer opened", orvo::OrderType::salesOrder, "Cash", 7.00, -3600},
        {"deleted since", orvo::OrderType::salesOrder, "Cash", 3.00, 40, true},
        {"a quotation takes no money", orvo::OrderType::quotation, "Cash", 0.00, 50},
        {"part paid, then more in cash later", orvo::OrderType::salesOrder, "Cash", 2.00, 60, false, 4.00},
        {"part paid in cash, the rest later by card", orvo::OrderType::salesOrder, "Cash", 3.00, 70, false, 8.00, "Card"},
    };
    // Ten minutes back, so that the orders made up to 70 seconds after the opening still lie in
    // the past.
    const auto opened = QDateTime::currentDateTime().addSecs(-600);
    // Inserted directly because `openSession` takes no opening time, and the orders' times must
    // fall on either side of a known one.
    db->connection().execute("INSERT INTO pos_sessions (id, user_id, opened_at, opening_balance) VALUES ('s', 'test', ?, 20)",
                             {orvo::sql::DateTime::fromQDateTime(opened)});
    for (const Case& c : cases) {
        orvo::InvoiceOptions options;
        options.paymentMethod = QString::fromLatin1(c.method);
        options.amountPaid = c.paid;
        // The status depends only on whether something was paid, so the 11.00 orders are stored as
        // partly paid although they are settled. The expected sums go by method, amount and time.
        const qint64 id = documents.addInvoice(opened.addSecs(c.madeSecondsFromOpening), rana, {line(cake, 1, 10.00)}, c.type,
                                               c.paid > 0 ? orvo::PaymentStatus::partiallyPaid : orvo::PaymentStatus::unpaid,
                                               options);
        // Deletion is a mark on the row. The order keeps its cash method and its 3.00, so the
        // summary has to check the mark itself.
        if (c.deleted) db->connection().execute("UPDATE invoices SET deleted_at = 1 WHERE id = ?", {id});
        if (c.later > 0) documents.addPaymentToInvoice(id, QString::fromLatin1(c.laterMethod), c.later);
    }
    const CashSessionSummary s = cash().summary(*db->posSessions().findByKey(QStringLiteral("s")));
    EXPECT_DOUBLE_EQ(s.cashSales, 5.00 + 11.00 + 2.00 + 3.00) << "at the making, in cash, while open, not deleted";
    EXPECT_DOUBLE_EQ(s.laterCashPayments, 4.00) << "the later payment counts once, as a payment";
    // The opening 20, then 21 paid at the making and 4 paid later. The 7.00 from before the
    // opening is not added, as it was not taken during this session.
    EXPECT_DOUBLE_EQ(s.expectedClosingBalance, 20 + 21 + 4);
}

// What a document moved through the drawer, by its stored method and amount.
TEST(CashSessionCash, WhatADocumentMovedThroughTheDrawer)
{
    // The method is optional so that a null column and a blank text can be told apart in the
    // input, though both must count as no method.
    struct Case {
        std::optional<const char*> method;
        double paid;
        double expected;
        const char* why;
    };
    // The order of decision: a cash method gives the amount paid, even 0, and another method gives
    // nothing. Without a method an amount paid is taken as cash, and only with neither does the
    // whole total of 5.50 count, provided the document is marked paid.
    const Case cases[] = {
        {"Cash", 5.50, 5.50, "paid in cash"},
        {"cash", 2.00, 2.00, "a part in cash, any case"},
        {"Card", 5.50, 0.00, "by card"},
        {std::nullopt, 0.00, 5.50, "stored before methods and amounts were kept"},
        {"  ", 0.00, 5.50, "a blank method is none"},
        {"Cash", 0.00, 0.00, "nothing paid (a refund kept as credit)"},
        {std::nullopt, 3.00, 3.00, "no method, an amount paid"},
    };
    for (const Case& c : cases) {
        orvo::db::Invoice document;
        document.total = 5.50;
        document.amountPaid = c.paid;
        document.paymentStatus = QStringLiteral("paid");
        // Left unset for the cases without a method, so the field stays null and does not become
        // an empty text.
        if (c.method) document.paymentMethod = QString::fromLatin1(*c.method);
        EXPECT_DOUBLE_EQ(CashSessionService::cashOf(document), c.expected) << c.why;
    }
    // A sale left to pay later (a table's open bill) carries neither a method
    // nor an amount, and brought nothing into the drawer yet.
    orvo::db::Invoice later;
    later.total = 5.50;
    later.paymentStatus = QStringLiteral("unpaid");
    // This row differs from the old one above, which gives 5.50, in its status alone. Without the
    // check on the status, each open bill would be expected in the drawer.
    EXPECT_DOUBLE_EQ(CashSessionService::cashOf(later), 0.0);
}

// The drawer of a session whose table bill is still open expects none of it,
// and the bill paid in cash later counts once.
TEST_F(CashSessionTest, ABillLeftToPayLaterIsNotInTheDrawerUntilPaid)
{
    // The bill is 2 x 5.00 with 10 % tax, 11.00. It belongs to the session from the start, but may
    // change the expected balance only when it is paid.
    const auto session = cash().openSession(QStringLiteral("test"), 10);
    orvo::DocumentDataService documents(*db);
    const QString tea = addProductRow(QStringLiteral("Tea"), 5.00);
    orvo::InvoiceOptions options;
    options.posSessionId = session.id;
    // The options hold the session id and nothing about payment, which is how a bill left open is
    // stored.
    const qint64 bill = documents.addInvoice(QDateTime::currentDateTime(), customer(), {line(tea, 2, 5.00)},
                                             orvo::OrderType::posOrder, orvo::PaymentStatus::unpaid, options);
    EXPECT_DOUBLE_EQ(cash().summary(session).expectedClosingBalance, 10.0);
    documents.addPaymentToInvoice(bill, QStringLiteral("Cash"), 11.00);
    // Taken again after the payment, since a summary holds the figures of the moment it was made.
    const CashSessionSummary s = cash().summary(session);
    // The payment shows under cash sales because the bill is the session's own. Were it also
    // counted among the later cash payments, the drawer would expect 32 instead of 21.
    EXPECT_DOUBLE_EQ(s.cashSales, 11.00);
    EXPECT_DOUBLE_EQ(s.expectedClosingBalance, 21.0);
}

// Expected cash = float + cash sales + cash in - cash out - cash refunds: a
// return refunded by card or kept as credit leaves the drawer alone; the
// summary's rows read as that sum, and once counted show the count, its
// discrepancy and (in print) the notes.
TEST_F(CashSessionTest, TheDrawerGivesBackOnlyTheRefundsPaidInCash)
{
    const auto session = cash().openSession(QStringLiteral("test"), 50);
    ASSERT_TRUE(cash().addMovement(session.id, true, 10, QStringLiteral("change")));
    ASSERT_TRUE(cash().addMovement(session.id, false, 4, QStringLiteral("milk")));
    orvo::DocumentDataService documents(*db);
    const orvo::Contact rana = customer();
    const QString tea = addProductRow(QStringLiteral("Tea"), 3.00);
    // Every document gets the session and the status paid, so the cases differ only in type,
    // quantity, method and amount. One unit is 3.30 with tax.
    const auto store = [&](orvo::OrderType type, int units, const char* method, double paid) {
        orvo::InvoiceOptions options;
        options.paymentMethod = QString::fromLatin1(method);
        options.amountPaid = paid;
        options.posSessionId = session.id;
        return documents.addInvoice(QDateTime::currentDateTime(), rana, {line(tea, units, 3.00)}, type,
                                    orvo::PaymentStatus::paid, options);
    };
    (void)store(orvo::OrderType::posOrder, 4, "Cash", 13.20);
    (void)store(orvo::OrderType::posOrder, 2, "Card", 6.60);
    (void)store(orvo::OrderType::salesReturn, 1, "Cash", 3.30);
    (void)store(orvo::OrderType::salesReturn, 1, "Card", 3.30);
    (void)store(orvo::OrderType::creditNote, 1, "Cash", 0.0);  // kept as the customer's credit

    const CashSessionSummary s = cash().summary(session);
    EXPECT_DOUBLE_EQ(s.cashSales, 13.20);
    // All three returns count here, 3 x 3.30, whatever way they were refunded. Just the one
    // refunded in cash appears in `cashRefunds`, so the two figures must be kept apart.
    EXPECT_DOUBLE_EQ(s.returnsTotal, 9.90);
    EXPECT_EQ(s.returnsCount, 3);
    EXPECT_DOUBLE_EQ(s.cashRefunds, 3.30);
    EXPECT_DOUBLE_EQ(s.expectedClosingBalance, 50 + 13.20 + 10 - 4 - 3.30);

    using Rows = std::vector<std::pair<QString, QString>>;
    // Cuts each row down to its label and value, so the comparisons cover texts and their order
    // but nothing else a row carries.
    const auto shown = [](const std::vector<orvo::CashSessionRow>& rows) {
        Rows out;
        for (const auto& r : rows) out.emplace_back(r.label, r.value);
        return out;
    };
    // The rows without a sign are balances and totals; those with one are the flows. Opening
    // balance and flows give the last row: 50 + 13.20 + 10 - 4 - 3.30 = 65.90. Total sales and
    // returns include card and credit, so adding them in as well would be wrong.
    EXPECT_EQ(shown(orvo::CashSessionRows::of(s, false)),
              (Rows{{"Opening balance", "$50.00"}, {"Total sales", "$19.80"}, {"Orders", "2"},
                    {"Returns (3)", "$9.90"}, {"Cash sales", "+$13.20"}, {"Cash In", "+$10.00"},
                    {"Cash Out", "-$4.00"}, {"Cash refunds", "-$3.30"}, {"Expected closing balance", "$65.90"}}));
    const orvo::CashSessionCount count{65.00, QStringLiteral("one note short")};
    // A count adds two rows after the expected balance, which is why the last two are compared
    // next. The discrepancy is 65.00 - 65.90 = -0.90.
    const auto counted = orvo::CashSessionRows::of(s, false, count);
    EXPECT_EQ(shown({counted.end() - 2, counted.end()}),
              (Rows{{"Actual closing balance", "$65.00"}, {"Discrepancy", "-$0.90"}}));
    // A count that matches still gets its discrepancy row, with a zero that has no sign. The next
    // line shows the plus sign for a surplus: 70 - 65.90 = 4.10.
    EXPECT_EQ(orvo::CashSessionRows::of(s, false, orvo::CashSessionCount{65.90, {}}).back().value, QStringLiteral("$0.00"));
    EXPECT_EQ(orvo::CashSessionRows::of(s, false, orvo::CashSessionCount{70, {}}).back().value, QStringLiteral("+$4.10"));
    // Without a count the expected balance is the last row. The flag chooses the Arabic labels.
    EXPECT_EQ(orvo::CashSessionRows::of(s, true).back().label, QString::fromUtf8("الرصيد المتوقع عند الإغلاق"));

    QStringList printed;
    // The printed lines join label and value with a colon and take the same count as the rows
    // above, so the paper and the dialog can be compared figure by figure.
    for (const auto& l : PosSessionSummaryPdf::lines(s, false, count)) printed << l.text;
    EXPECT_TRUE(printed.contains(QStringLiteral("Cash refunds: -$3.30"))) << printed.join('|').toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Actual closing balance: $65.00")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Discrepancy: -$0.90")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Notes: one note short")));
}

// Cash paid during the session on documents outside it moves the drawer by
// its direction: a customer's payment comes in, money paid back on a return
// goes out with the refunds, a supplier's payment never came in.
TEST_F(CashSessionTest, LaterCashOnAReturnOrAPurchaseIsNotTakenIn)
{
    const auto session = cash().openSession(QStringLiteral("test"), 40);
    orvo::DocumentDataService documents(*db);
    const orvo::Contact rana = customer();
    const QString tea = addProductRow(QStringLiteral("Tea"), 10.00);
    struct Case {
        orvo::OrderType type;
        double payment;
    };
    // One document for each direction. Only the payment differs in size, so a case that ended up
    // in the wrong sum would show by its amount.
    const Case cases[] = {
        {orvo::OrderType::salesOrder, 6.00},
        {orvo::OrderType::salesReturn, 4.00},
        {orvo::OrderType::creditNote, 2.50},
        {orvo::OrderType::purchaseOrder, 9.00},
    };
    for (const Case& c : cases) {
        // Empty options: no session, no method and nothing paid, so the cash added next is all
        // that these documents can move.
        const qint64 id = documents.addInvoice(QDateTime::currentDateTime(), rana, {line(tea, 1, 10.00)}, c.type,
                                               orvo::PaymentStatus::unpaid, {});
        documents.addPaymentToInvoice(id, QStringLiteral("Cash"), c.payment);
    }
    const CashSessionSummary s = cash().summary(session);
    EXPECT_DOUBLE_EQ(s.laterCashPayments, 6.00);
    // The return and the credit note together, 4.00 + 2.50. The purchase's 9.00 is in neither sum,
    // and the balance comes to 39.50.
    EXPECT_DOUBLE_EQ(s.cashRefunds, 6.50);
    EXPECT_DOUBLE_EQ(s.expectedClosingBalance, 40 + 6.00 - 6.50);
}

// A sale of the session paid in two parts by two methods (part at the till,
// the rest later from the orders page) brings into the drawer only its cash
// parts, whichever came first.
TEST_F(CashSessionTest, ASaleSplitBetweenCashAndCardBringsOnlyItsCashParts)
{
    orvo::DocumentDataService documents(*db);
    const QString tea = addProductRow(QStringLiteral("Tea"), 20.00);  // 22.00 with its tax
    // `first` and `firstPaid` are stored on the sale itself, `later` becomes payments in the order
    // listed, and `cash` is what the drawer should get from both.
    struct Case {
        const char* why;
        const char* first;
        double firstPaid;
        std::vector<std::pair<const char*, double>> later;
        double cash;
    };
    // The parts of each case add up to the full 22.00, so the sales total is the same throughout
    // and only the split varies. In the third case cash comes from both sources: 5.00 at the till
    // and 11.00 later.
    const Case cases[] = {
        {"cash at the till, the rest by card", "Cash", 10.00, {{"Credit Card", 12.00}}, 10.00},
        {"card at the till, the rest in cash", "Credit Card", 10.00, {{"Cash", 12.00}}, 12.00},
        {"cash, card, then cash", "Cash", 5.00, {{"Credit Card", 6.00}, {"Cash", 11.00}}, 16.00},
        {"nothing at the till, then cash and card", "", 0.00, {{"Cash", 7.00}, {"Credit Card", 15.00}}, 7.00},
        {"all at the till in cash", "Cash", 22.00, {}, 22.00},
    };
    int till = 0;
    for (const Case& c : cases) {
        // Each case its own drawer; the earlier cases' payments are an hour old.
        db->connection().execute("UPDATE payments SET date = ?",
                                 {orvo::sql::DateTime::fromQDateTime(QDateTime::currentDateTime().addSecs(-3600))});
        // A new user name for each case, because the earlier drawers are left open and a user with
        // an open drawer cannot open another.
        const auto session = cash().openSession(QStringLiteral("till %1").arg(++till), 30);
        orvo::InvoiceOptions options;
        options.paymentMethod = QString::fromLatin1(c.first);
        options.amountPaid = c.firstPaid;
        options.posSessionId = session.id;
        const qint64 id = documents.addInvoice(QDateTime::currentDateTime(), customer(), {line(tea, 1, 20.00)},
                                               orvo::OrderType::posOrder, orvo::PaymentStatus::partiallyPaid, options);
        // Goes through the service and not by a plain insert, because the service also raises the
        // amount paid on the sale, which the last check of the loop relies on.
        for (const auto& [method, amount] : c.later) documents.addPaymentToInvoice(id, QString::fromLatin1(method), amount);
        const CashSessionSummary s = cash().summary(session);
        EXPECT_DOUBLE_EQ(s.totalSales, 22.00) << c.why;
        EXPECT_DOUBLE_EQ(s.cashSales, c.cash) << c.why;
        EXPECT_DOUBLE_EQ(s.expectedClosingBalance, 30 + c.cash) << c.why;
        // The amount paid holds all parts, card included. In the first case the sale reads "Cash"
        // with 22.00 paid although only 10.00 was cash, so the summary cannot go by the sale's row
        // alone.
        EXPECT_DOUBLE_EQ(db->invoices().findByKey(id)->amountPaid, 22.00) << c.why;
    }
}

TEST_F(CashSessionTest, MovementsOfOtherTypesCountNowhere)
{
    // Built in memory and summed with `of`, with no rows read from the file. The 50 of an unknown
    // type must land in neither sum, leaving 10 + 4 = 14.
    orvo::db::PosSession session;
    session.openingBalance = 10;
    orvo::db::PosSessionMovement in, odd;
    in.type = QStringLiteral("cash_in");
    in.amount = 4;
    odd.type = QStringLiteral("float");
    odd.amount = 50;
    // The four zeros are, in order, the sales total, the order count, the returns total and the
    // number of returns.
    const auto s = CashSessionSummary::of(session, {in, odd}, 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(s.cashIn, 4);
    EXPECT_DOUBLE_EQ(s.cashOut, 0);
    EXPECT_DOUBLE_EQ(s.expectedClosingBalance, 14);
}

TEST(CashSessionTexts, AmountsAndTimes)
{
    // The fallback is what the parser gives back for text that is no usable number.
    struct Amount {
        const char* text;
        double fallback;
        double parsed;
    };
    // A comma is read as the decimal point, so "1,5,0" has two and is refused. Blanks around the
    // number are dropped. A minus sign is accepted here, so refusing negative amounts is left to
    // the caller. "inf" and the overflowing "1e999" give the fallback, so no infinite value gets
    // into the sums.
    const Amount amounts[] = {{"12,5", 0, 12.5}, {"", 0, 0},       {"abc", 7, 7},   {"-3", 0, -3},
                              {"1,5,0", 9, 9},   {" 4.25 ", 0, 4.25}, {"inf", 2, 2}, {"1e999", 2, 2}};
    for (const Amount& a : amounts) {
        EXPECT_DOUBLE_EQ(CashSessionService::parseAmount(QString::fromLatin1(a.text), a.fallback), a.parsed) << a.text;
    }
    // Day and month differ and have one digit each, so a swapped order or added zeros would show
    // in the date text.
    const QDate day(2025, 3, 5);
    // The two twelves are the edge cases of the 12-hour clock: the hour after midnight is 12 AM,
    // not 00, and noon is 12 PM.
    EXPECT_EQ(CashSessionService::formatTime(QDateTime(day, QTime(0, 5))), QStringLiteral("12:05 AM"));
    EXPECT_EQ(CashSessionService::formatTime(QDateTime(day, QTime(12, 30))), QStringLiteral("12:30 PM"));
    EXPECT_EQ(CashSessionService::formatTime(QDateTime(day, QTime(13, 7))), QStringLiteral("01:07 PM"));
    // The opening text uses the 24-hour clock with a padded hour, but does not pad the date.
    EXPECT_EQ(CashSessionService::openedAtText(QDateTime(day, QTime(9, 7))), QStringLiteral("5/3/2025 09:07"));
    EXPECT_EQ(CashSessionService::plainAmount(125.5), QStringLiteral("125.50"));
}

TEST_F(CashSessionTest, PrintedSummaryIsOneRollPage80MillimetresWide)
{
    // Session and movement exist in memory only. The opening time is fixed, so the last printed
    // line is the same on each run.
    orvo::db::PosSession session;
    session.openingBalance = 100;
    session.openedAt = orvo::sql::DateTime::fromQDateTime(QDateTime(QDate(2025, 3, 5), QTime(13, 7)));
    orvo::db::PosSessionMovement in;
    in.type = QStringLiteral("cash_in");
    in.amount = 20;
    // Leaves out the optional cash figures: 100 + 50 + 20 - 10 = 160.
    const auto s = CashSessionSummary::of(session, {in}, 50, 3, 10, 1);

    const auto lines = PosSessionSummaryPdf::lines(s, false);
    QStringList texts;
    for (const auto& line : lines) texts << line.text;
    // Without the cash figures every sale is cash and every return a cash refund.
    EXPECT_EQ(texts, (QStringList{"Session Summary", "Opening balance: $100.00", "Total sales: $50.00", "Orders: 3",
                                  "Returns (1): $10.00", "Cash sales: +$50.00", "Cash In: +$20.00",
                                  "Cash Out: $0.00", "Cash refunds: -$10.00", "Expected closing balance: $160.00",
                                  "Session open since 01:07 PM"}));
    EXPECT_TRUE(lines.front().bold && lines.front().pointSize == 14);
    EXPECT_TRUE(lines[9].bold);
    EXPECT_EQ(lines.back().pointSize, 9);
    EXPECT_EQ(PosSessionSummaryPdf::lines(s, true).front().text, QString::fromUtf8("ملخص الجلسة"));
    // With card sales and cash paid on an earlier order, the cash alone shows,
    // so the printed flows add up to the expected balance.
    QStringList mixed;
    // The last two arguments are the cash part of the sales and the later cash: 100 + 30 + 4.50 +
    // 20 = 154.50. With no returns their line is left out, while the cash refunds line stays with
    // a zero. The line for earlier orders appears here but not above, where there was no such
    // cash.
    for (const auto& line : PosSessionSummaryPdf::lines(CashSessionSummary::of(session, {in}, 50, 3, 0, 0, 30.0, 4.5), false))
        mixed << line.text;
    EXPECT_EQ(mixed, (QStringList{"Session Summary", "Opening balance: $100.00", "Total sales: $50.00", "Orders: 3",
                                  "Cash sales: +$30.00", "Cash paid on earlier orders: +$4.50", "Cash In: +$20.00",
                                  "Cash Out: $0.00", "Cash refunds: $0.00", "Expected closing balance: $154.50",
                                  "Session open since 01:07 PM"}));

    for (bool arabic : {false, true}) {
        const QByteArray pdf = PosSessionSummaryPdf::render(s, arabic);
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        // The page size is read from the raw file. Latin-1 turns each byte into one character, so
        // the binary parts of the PDF do not disturb the search.
        static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
        const auto match = box.match(QString::fromLatin1(pdf));
        ASSERT_TRUE(match.hasMatch());
        // Compared in points with half a point of tolerance for rounding in the file; 80 mm is
        // about 226.8 points.
        EXPECT_NEAR(match.captured(1).toDouble(), PosSessionSummaryPdf::kPageWidthPt, 0.5);
        // The height has to follow the number of lines. A fixed sheet such as A4, 842 points high,
        // would fail the upper limit.
        EXPECT_GT(match.captured(2).toDouble(), 100);
        EXPECT_LT(match.captured(2).toDouble(), 300) << "as tall as its lines";
        // What a reader of the page gets carries the signs the dialog shows.
        const QString read = orvo::test::pdfText(pdf);
        // The extracted text is compared for the English page only; for the Arabic one the checks
        // are the header and the page size.
        for (const char* value : {"+$50.00", "+$20.00", "-$10.00", "$160.00"})
            EXPECT_TRUE(arabic || read.contains(QString::fromLatin1(value))) << value << " in\n" << read.toStdString();
        // Keeps the pages for viewing when the variable names a folder. Unset or empty, nothing is
        // written and the test leaves no files behind.
        if (const QByteArray folder = qgetenv("ORVO_SCREENSHOTS"); !folder.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(folder));
            QFile out(QDir(QString::fromLocal8Bit(folder))
                          .filePath(arabic ? QStringLiteral("session_summary_ar.pdf") : QStringLiteral("session_summary_en.pdf")));
            // Opening for writing replaces a page left from an earlier run. A folder that cannot
            // be written to fails the test instead of passing without the files.
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(pdf);
        }
    }
}

}  // namespace
