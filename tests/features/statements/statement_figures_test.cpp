// What a statement keeps, in what order, and how it adds up: the filters,
// the per-currency totals with returns and purchases counted against the
// contact, the printed row figures, the type names and the file name.
#include "app/features/statements/services/statement_figures.h"

#include <gtest/gtest.h>

#include <ctime>

namespace orvo {
namespace {

// Builds a live document with the type as stored and as parsed. Any paid amount other than zero
// gives the status partiallyPaid, even one equal to the total; paidDoc is there for the paid
// status.
Invoice doc(qint64 id, const QString& raw, double total, double paid, QDateTime date = {},
            const QString& currency = QStringLiteral("USD"))
{
    Invoice invoice;
    invoice.id = id;
    invoice.rawOrderType = raw;
    invoice.orderType = parseStoredOrderType(raw);
    invoice.total = total;
    invoice.amountPaid = paid;
    invoice.paymentStatus = paid == 0 ? PaymentStatus::unpaid : PaymentStatus::partiallyPaid;
    // Without a date, documents fall on 10 March 2026, one second apart by id. A higher id is
    // therefore newer, and a newest-first list shows ids in falling order, which the expected
    // lists rely on.
    invoice.date = date.isValid() ? date : QDateTime(QDate(2026, 3, 10), QTime(12, 0)).addSecs(id);
    invoice.historicalMainCurrency = currency;
    // The two rates differ on purpose, so a conversion that used the wrong document's rate would
    // change the result.
    invoice.historicalExchangeRate = currency == QLatin1String("USD") ? 89500 : 100000;
    return invoice;
}

Invoice paidDoc(qint64 id, const QString& raw, double total)
{
    Invoice invoice = doc(id, raw, total, total);
    invoice.paymentStatus = PaymentStatus::paid;
    return invoice;
}

// A return of an order paid in part: it gives back what was paid and the rest
// settles what was still owed, so it is stored as paid with less handed back.
Invoice settlingReturn(qint64 id, double total, double givenBack, std::optional<qint64> original = std::nullopt)
{
    Invoice invoice = doc(id, QStringLiteral("salesReturn"), total, givenBack);
    invoice.paymentStatus = PaymentStatus::paid;
    // The link to the returned order is what lets a return be weighed against that order. Left
    // empty, the return stands alone.
    invoice.originalInvoiceId = original;
    return invoice;
}

// Rows are indexes into the invoices, not ids. Their order is kept, so comparing the result checks
// the sorting as well as the selection. Every invoice must have an id, since it is read without a
// check.
std::vector<qint64> idsOf(const std::vector<Invoice>& invoices, const std::vector<int>& rows)
{
    std::vector<qint64> out;
    for (const int r : rows) out.push_back(*invoices[std::size_t(r)].id);
    return out;
}

TEST(StatementFiguresTest, TotalsOfTheFilteredDocuments)
{
    // The ids are expected in the order shown, and the three sums are for USD alone.
    struct Case {
        const char* name;
        std::vector<Invoice> docs;
        bool unpaidOnly;
        std::vector<qint64> shown;
        double total, paid, balance;
        bool negative;
    };
    // It would add 500 to the total if it were let through, so its absence shows in the sums as
    // well as in the list.
    Invoice deleted = doc(9, QStringLiteral("salesOrder"), 500, 0);
    deleted.deletedAt = QDateTime(QDate(2026, 3, 11), QTime(9, 0));
    // Sales count for the contact's debt; purchases, sales returns and credit notes count against
    // it, in both total and paid. So a purchase of 300 with 100 paid adds -300 and -100, a balance
    // of -200. Cancelled documents and quotations are listed in the full view but add nothing. The
    // unpaid view goes by the amount left open, not by the status: a return stored as paid, with
    // 10 of its 22 handed back, is still listed next to its order.
    const std::vector<Case> cases{
        {"unpaid hides paid and cancelled",
         {paidDoc(1, QStringLiteral("salesOrder"), 50), doc(2, QStringLiteral("salesOrder"), 100, 40),
          doc(3, QStringLiteral("salesOrder_CANCELLED"), 70, 0)},
         true, {2}, 100, 40, 60, false},
        {"all lists every one, counts the live ones",
         {paidDoc(1, QStringLiteral("salesOrder"), 50), doc(2, QStringLiteral("salesOrder"), 100, 40),
          doc(3, QStringLiteral("salesOrder_CANCELLED"), 70, 0)},
         false, {3, 2, 1}, 150, 90, 60, false},
        {"an open purchase counts against", {doc(4, QStringLiteral("purchaseOrder"), 300, 100)}, true, {4}, -300,
         -100, -200, true},
        {"within 0.01 is settled",
         {doc(5, QStringLiteral("salesOrder"), 100, 99.995)}, false, {5}, 100, 100, 0, false},
        {"within 0.01 is hidden by unpaid", {doc(5, QStringLiteral("salesOrder"), 100, 99.995)}, true, {}, 0, 0, 0,
         false},
        {"quotations never count",
         {doc(6, QStringLiteral("quotation"), 80, 0), doc(7, QStringLiteral("quotation_CONFIRMED"), 90, 0)}, false,
         {7, 6}, 0, 0, 0, false},
        {"quotations hidden by unpaid", {doc(6, QStringLiteral("quotation"), 80, 0)}, true, {}, 0, 0, 0, false},
        {"a sales return lowers the balance",
         {doc(2, QStringLiteral("salesOrder"), 100, 40), doc(8, QStringLiteral("salesReturn"), 20, 0)}, true, {8, 2},
         80, 40, 40, false},
        {"a credit note lowers the balance",
         {doc(2, QStringLiteral("salesOrder"), 100, 40), doc(8, QStringLiteral("creditNote"), 20, 0)}, true, {8, 2},
         80, 40, 40, false},
        {"a return that settles the rest of a part-paid order clears it",
         {doc(2, QStringLiteral("salesOrder"), 22, 10), settlingReturn(8, 22, 10, 2)}, false, {8, 2}, 0, 0, 0, false},
        {"the same, listed and cleared on the unpaid view",
         {doc(2, QStringLiteral("salesOrder"), 22, 10), settlingReturn(8, 22, 10, 2)}, true, {8, 2}, 0, 0, 0, false},
        // Each return rounded on its own: the three add up to 15.02, the last
        // giving back the 4.98 left. The contact is owed nothing.
        {"returns of a paid sale taken unit by unit credit no more than the sale",
         {paidDoc(2, QStringLiteral("posOrder"), 15), settlingReturn(8, 5.01, 5.01, 2),
          settlingReturn(9, 5.01, 5.01, 2), settlingReturn(10, 5.00, 4.98, 2)},
         true, {}, 0, 0, 0, false},
        {"the same, all listed",
         {paidDoc(2, QStringLiteral("posOrder"), 15), settlingReturn(8, 5.01, 5.01, 2),
          settlingReturn(9, 5.01, 5.01, 2), settlingReturn(10, 5.00, 4.98, 2)},
         false, {10, 9, 8, 2}, -0.02, -0.02, 0, false},
        {"a paid return of a part-paid order settles no more than the order left open",
         {doc(2, QStringLiteral("salesOrder"), 22, 10), settlingReturn(8, 22.02, 10, 2)}, false, {8, 2}, -0.02, -0.02,
         0, false},
        {"a return paid back in full is settled", {paidDoc(8, QStringLiteral("salesReturn"), 22)}, true, {}, 0, 0,
         0, false},
        {"a deleted document is absent", {doc(2, QStringLiteral("salesOrder"), 100, 40), deleted}, false, {2}, 100,
         40, 60, false},
        {"a negative sale lowers both sums", {doc(10, QStringLiteral("posOrder"), -50, 0)}, false, {10}, -50, 0, -50,
         true},
    };
    // Copied, not taken by reference, because the next call changes the documents in place.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        // Must run before the filter and the totals, which both read the adjusted amounts. A
        // return of 22.02 with 10 handed back leaves 12.02 open, but its order of 22 with 10 paid
        // has only 12 open. The return is held to 12 by counting 10.02 as paid, so the balance is
        // 0, while total and paid both come to -0.02. For the sale already paid in full nothing is
        // open, so the last return of 5.00 counts as wholly paid instead of leaving 0.02, and the
        // unpaid view hides it.
        StatementFigures::creditReturnsNoMoreThanOwed(c.docs);
        const std::vector<int> rows = StatementFigures::filter(c.docs, StatementFilter{c.unpaidOnly});
        EXPECT_EQ(idsOf(c.docs, rows), c.shown);
        const StatementTotals totals = StatementFigures::totals(c.docs, rows);
        // Where no row counts, the case still expects zeros here, so asking for a currency without
        // documents must be harmless.
        const CurrencyStatementTotals usd = totals.of(QStringLiteral("USD"));
        EXPECT_NEAR(usd.total, c.total, 1e-9);
        // The tolerance is far below a cent, so 99.995 paid of 100 passes only if it is counted as
        // exactly 100.
        EXPECT_NEAR(usd.paid, c.paid, 1e-9);
        EXPECT_NEAR(usd.balance(), c.balance, 1e-9);
        EXPECT_EQ(totals.isNegative(), c.negative);
    }
}

TEST(StatementFiguresTest, EachCurrencyIsSummedApart)
{
    // The two LBP documents pull in opposite directions: the sale of 2,000,000 less the purchase
    // of 1,000,000 leaves 1,000,000, with 500,000 paid. Summed together with the dollars, these
    // amounts would swamp them.
    const std::vector<Invoice> docs{doc(1, QStringLiteral("salesOrder"), 100, 40),
                                    doc(2, QStringLiteral("salesOrder"), 2'000'000, 500'000, {}, QStringLiteral("LBP")),
                                    doc(3, QStringLiteral("purchaseOrder"), 1'000'000, 0, {}, QStringLiteral("LBP"))};
    // Called without rows, the totals take in every document passed.
    const StatementTotals totals = StatementFigures::totals(docs);
    ASSERT_EQ(totals.currencies.size(), 2u);
    EXPECT_EQ(totals.currencies[0], (CurrencyStatementTotals{QStringLiteral("USD"), 100, 40}));
    EXPECT_EQ(totals.currencies[1], (CurrencyStatementTotals{QStringLiteral("LBP"), 1'000'000, 500'000}));
    // 60 USD owed plus 500,000 LBP at the documents' own rate of 100,000.
    EXPECT_NEAR(totals.balanceUsd, 65, 1e-9);
    // Counts documents, not currencies: two currencies, three documents.
    EXPECT_EQ(totals.counted, 3);
    EXPECT_EQ(StatementFigures::totals({}).currencies.size(), 0u);
}

TEST(StatementFiguresTest, DateRangeKeepsWholeDays)
{
    const QDate march1(2026, 3, 1);
    const QDate march31(2026, 3, 31);
    // Documents sit on both sides of each limit. The fourth is in the last second of 31 March, at
    // 900 ms, and would be lost if the range ended at 23:59:59 sharp.
    const std::vector<Invoice> docs{
        doc(1, QStringLiteral("salesOrder"), 10, 0, QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59))),
        doc(2, QStringLiteral("salesOrder"), 10, 0, QDateTime(march1, QTime(0, 0))),
        doc(3, QStringLiteral("salesOrder"), 10, 0, QDateTime(march31, QTime(23, 59, 59))),
        doc(4, QStringLiteral("salesOrder"), 10, 0, QDateTime(march31, QTime(23, 59, 59, 900))),
        doc(5, QStringLiteral("salesOrder"), 10, 0, QDateTime(QDate(2026, 4, 1), QTime(0, 0))),
    };
    EXPECT_EQ(idsOf(docs, StatementFigures::filter(docs, {false, march1, march31})), (std::vector<qint64>{4, 3, 2}));
    // Start and end on the same day keep that whole day, not an empty range.
    EXPECT_EQ(idsOf(docs, StatementFigures::filter(docs, {false, march31, march31})), (std::vector<qint64>{4, 3}));
    // Without limits every document stays, newest first.
    EXPECT_EQ(idsOf(docs, StatementFigures::filter(docs, {false})), (std::vector<qint64>{5, 4, 3, 2, 1}));
}

// Where summer time starts at midnight, that day has no 00:00. Before, a range
// ending the day before listed nothing, and one starting that day kept every
// earlier document.
TEST(StatementFiguresTest, DateRangeKeepsWholeDaysWhereADayHasNoMidnight)
{
    // Kept so that it can be put back. A null value means the variable was not set, which differs
    // from one set to an empty text.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Asia/Beirut");  // summer time from 00:00 on 31 March 2024
    // The C library takes up a changed TZ when tzset() runs. The documents are built only after
    // this, since their times are local times.
    tzset();
    const QDate saturday(2024, 3, 30);
    const QDate sunday(2024, 3, 31);
    const std::vector<Invoice> docs{
        doc(1, QStringLiteral("salesOrder"), 10, 0, QDateTime(QDate(2024, 3, 29), QTime(12, 0))),
        doc(2, QStringLiteral("salesOrder"), 10, 0, QDateTime(saturday, QTime(23, 30))),
        doc(3, QStringLiteral("salesOrder"), 10, 0, QDateTime(sunday, QTime(1, 30))),
        doc(4, QStringLiteral("salesOrder"), 10, 0, QDateTime(QDate(2024, 4, 1), QTime(9, 0))),
    };
    const auto kept = [&docs](QDate start, QDate end) {
        return idsOf(docs, StatementFigures::filter(docs, {false, start, end}));
    };
    EXPECT_EQ(kept(QDate(2024, 3, 1), saturday), (std::vector<qint64>{2, 1}));
    EXPECT_EQ(kept(sunday, QDate(2024, 4, 30)), (std::vector<qint64>{4, 3}));
    // A range of just the short day holds its own document and neither neighbour.
    EXPECT_EQ(kept(sunday, sunday), (std::vector<qint64>{3}));
    // The zone belongs to the whole process, so it is restored for the tests that run after this
    // one, and tzset() is called again to make that take effect.
    if (zone.isNull()) qunsetenv("TZ");
    else qputenv("TZ", zone);
    tzset();
}

TEST(StatementFiguresTest, PrintedRowFigures)
{
    struct Case {
        const char* name;
        Invoice invoice;
        double total, paid, balance;
        bool negative, cancelled;
    };
    // Unlike the totals, a row keeps total and paid with the document's own sign and turns only
    // the balance: the open purchase prints 300 and 100 but a balance of -200. The negative flag
    // follows the document's amount, not the balance, so it is false for that purchase and true
    // for the settled sale of -50. A cancelled sale keeps its figures, balance of 70 included, and
    // is marked by its flag, though it adds nothing to the totals.
    const std::vector<Case> cases{
        {"settled within a cent", doc(1, QStringLiteral("salesOrder"), 100, 99.995), 100, 100, 0, false, false},
        {"open purchase", doc(2, QStringLiteral("purchaseOrder"), 300, 100), 300, 100, -200, false, false},
        {"negative settled", paidDoc(3, QStringLiteral("posOrder"), -50), -50, -50, 0, true, false},
        {"negative open", doc(4, QStringLiteral("posOrder"), -50, 0), -50, 0, -50, true, false},
        {"open sales return is owed to the contact", doc(5, QStringLiteral("salesReturn"), 20, 0), 20, 0, -20, false,
         false},
        {"a return that settled what was owed shows what it credits", settlingReturn(7, 22, 10), 22, 10, -12,
         false, false},
        {"cancelled sale", doc(6, QStringLiteral("salesOrder_CANCELLED"), 70, 0), 70, 0, 70, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StatementRowFigures f = StatementFigures::row(c.invoice);
        EXPECT_NEAR(f.total, c.total, 1e-9);
        EXPECT_NEAR(f.paid, c.paid, 1e-9);
        EXPECT_NEAR(f.balance, c.balance, 1e-9);
        EXPECT_EQ(f.negative, c.negative);
        EXPECT_EQ(f.cancelled, c.cancelled);
    }
    // Compared exactly: the 0.005 left open must come back as a true zero, not as a small
    // remainder.
    EXPECT_EQ(StatementFigures::remainingBalance(doc(1, QStringLiteral("salesOrder"), 100, 99.995)), 0.0);
    EXPECT_EQ(StatementFigures::remainingBalance(doc(1, QStringLiteral("salesOrder"), 100, 40)), 60.0);
}

TEST(StatementFiguresTest, TypeNamesAndFileNames)
{
    // Only plain types are turned into words. A type with a state suffix comes back unchanged, as
    // the last two entries show.
    const std::vector<std::pair<QString, QString>> names{
        {QStringLiteral("posOrder"), QStringLiteral("POS")},
        {QStringLiteral("salesOrder"), QStringLiteral("Sales")},
        {QStringLiteral("purchaseOrder"), QStringLiteral("Purchase")},
        {QStringLiteral("subscriptionOrder"), QStringLiteral("Subscription")},
        {QStringLiteral("deliveryOrder"), QStringLiteral("Delivery")},
        {QStringLiteral("quotation"), QStringLiteral("Quotation")},
        // Returns and credit notes are on the statement too, in words, never as stored.
        {QStringLiteral("salesReturn"), QStringLiteral("Sales Return")},
        {QStringLiteral("purchaseReturn"), QStringLiteral("Purchase Return")},
        {QStringLiteral("creditNote"), QStringLiteral("Credit Note")},
        {QStringLiteral("quotation_CONFIRMED"), QStringLiteral("quotation_CONFIRMED")},
        {QStringLiteral("salesOrder_CANCELLED"), QStringLiteral("salesOrder_CANCELLED")},
    };
    for (const auto& [stored, shown] : names) EXPECT_EQ(StatementFigures::orderTypeName(stored), shown) << stored.toStdString();

    // One-digit hour, minute and second, so the name must pad them to 090507.
    const QDateTime at(QDate(2026, 12, 17), QTime(9, 5, 7));
    // A space or tab becomes an underscore; dots, slashes and letters outside ASCII are dropped;
    // ASCII letters, digits, hyphen and underscore stay. A name wholly in Arabic letters shrinks
    // to nothing, leaving the two underscores around it. With a space between two such words a
    // third underscore appears. Dropping dots and slashes also means the name cannot point to
    // another folder.
    const std::vector<std::pair<QString, QString>> files{
        {QStringLiteral("Rana Haddad"), QStringLiteral("Statement_Rana_Haddad_20261217_090507.pdf")},
        {QStringLiteral("رنا حداد"), QStringLiteral("Statement___20261217_090507.pdf")},
        {QStringLiteral("كريم"), QStringLiteral("Statement__20261217_090507.pdf")},
        {QStringLiteral("../etc/pa.ss\twd"), QStringLiteral("Statement_etcpass_wd_20261217_090507.pdf")},
        {QStringLiteral("A-b_c 1é"), QStringLiteral("Statement_A-b_c_1_20261217_090507.pdf")},
    };
    for (const auto& [name, file] : files) EXPECT_EQ(StatementFigures::fileName(name, at), file) << name.toStdString();
}

}  // namespace
}  // namespace orvo
