// Document numbers on real business files: two tabs shown the same next
// number each store their own, the number is on the document, a number in use
// is skipped, the session form, one sequence per kind of document, two
// devices of one business never meet, numbers stored before devices were
// named stay readable and count, an edited document keeps its number, and a
// file made before documents kept the number gains the column.
#include "app/data/queries/warehouse_queries.h"
#include "base/sqlite/connection.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/services/numbering/order_numbers.h"
#include "app/data/data_service/document_data_service.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <QTest>

namespace orvo {
namespace {

class OrderNumbersTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        tea.id = addProductRow(QStringLiteral("tea"), 4.5);
        tea.name = QStringLiteral("tea");
        tea.price = 4.5;
        drafts = std::make_unique<DraftCartService>(path);
        tabs = std::make_unique<CartTabs>(*drafts);
        auto restored = tabs->restoreDrafts({}, {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return restored.isFinished(); }, 30000));
        completion = std::make_unique<OrderCompletionService>(*db, *tabs, nullptr);
    }
    void TearDown() override
    {
        completion.reset();
        tabs.reset();
        drafts.reset();
        DataServiceFixture::TearDown();
    }
    CartTab newTab(OrderType type = OrderType::posOrder)
    {
        const CartTab tab = tabs->createNewSession();
        tab->cart.push_back(CartItem::make(tea, 1));
        tab->orderType = type;
        return tab;
    }
    CompletionResult complete(const CartTab& tab, const QString& shown, const TillState& till = {})
    {
        CompletionRequest request;
        request.orderNumber = shown;
        request.orderTime = QDateTime::currentDateTime();
        return completion->completeOrder(tab, request, till);
    }
    // "<this device>-<form>".
    QString own(const QString& form) const { return OrderNumbers(*db).deviceCode() + QLatin1Char('-') + form; }
    QString storedNumber(qint64 invoiceId) const
    {
        const auto v = db->connection().queryValue("SELECT order_number FROM invoices WHERE id = ?", {invoiceId});
        return v && !v->isNull() ? v->text() : QString();
    }

    Product tea;
    std::unique_ptr<DraftCartService> drafts;
    std::unique_ptr<CartTabs> tabs;
    std::unique_ptr<OrderCompletionService> completion;
};

TEST_F(OrderNumbersTest, TwoTabsShownTheSameNumberStoreTwoNumbers)
{
    const CartTab first = newTab();
    const CartTab second = newTab();
    // Both checkouts are open at once and show the same next number.
    const QString shown = OrderNumbers(*db).peek(std::nullopt);
    EXPECT_EQ(shown, own(QStringLiteral("001")));
    EXPECT_EQ(OrderNumbers(*db).peek(std::nullopt), shown);

    const CompletionResult a = complete(first, shown);
    const CompletionResult b = complete(second, shown);
    ASSERT_EQ(a.status, CompletionResult::Status::completed) << a.message.toStdString();
    ASSERT_EQ(b.status, CompletionResult::Status::completed) << b.message.toStdString();
    EXPECT_EQ(a.orderNumber, own(QStringLiteral("001")));
    EXPECT_EQ(b.orderNumber, own(QStringLiteral("002")));
    EXPECT_EQ(storedNumber(*a.invoiceId), a.orderNumber);
    EXPECT_EQ(storedNumber(*b.invoiceId), b.orderNumber);
    EXPECT_EQ(QString(b.message).remove(QChar(0x2060)), QStringLiteral("POS Order #%1 completed successfully").arg(b.orderNumber));
    EXPECT_EQ(OrderNumbers(*db).peek(std::nullopt), own(QStringLiteral("003")));
}

TEST_F(OrderNumbersTest, ANumberInUseOnTheDayIsSkipped)
{
    // A scheduled order created today holds "003" although nothing counts up to it.
    db->connection().execute("INSERT INTO order_events (title, event_date_time, total, items, created_at, "
                             "order_number, is_completed) VALUES ('x', ?, 0, '[]', ?, ?, 0)",
                             {QDateTime::currentSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch(),
                              own(QStringLiteral("003"))});
    // Count 0 + one held + 1 = 002, free; then 003 is held, so 004.
    EXPECT_EQ(complete(newTab(), {}).orderNumber, own(QStringLiteral("002")));
    EXPECT_EQ(complete(newTab(), {}).orderNumber, own(QStringLiteral("004")));
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT order_number) FROM invoices"), 2);
}

TEST_F(OrderNumbersTest, InsideACashSessionTheNumberCarriesTheSessionsOfTheDay)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    db->connection().execute("INSERT INTO pos_sessions (id, opened_at, closed_at, opening_balance) "
                             "VALUES ('early', ?, ?, 0)",
                             {now - 60, now - 30});
    db->connection().execute("INSERT INTO pos_sessions (id, opened_at, opening_balance) VALUES ('cash', ?, 0)", {now});
    TillState till;
    till.openPosSessionId = QStringLiteral("cash");
    EXPECT_EQ(OrderNumbers(*db).peek(till.openPosSessionId), own(QStringLiteral("S02-001")));
    const CompletionResult sale = complete(newTab(), own(QStringLiteral("S02-001")), till);
    ASSERT_EQ(sale.status, CompletionResult::Status::completed) << sale.message.toStdString();
    EXPECT_EQ(storedNumber(*sale.invoiceId), own(QStringLiteral("S02-001")));
    EXPECT_EQ(complete(newTab(), {}, till).orderNumber, own(QStringLiteral("S02-002")));
    // A purchase order made while the session is open is no sale of it.
    EXPECT_EQ(complete(newTab(OrderType::purchaseOrder), {}, till).orderNumber, own(QStringLiteral("P001")));
    EXPECT_EQ(OrderNumbers::format(std::nullopt, 1000), QStringLiteral("1000"));
    EXPECT_EQ(OrderNumbers::format(3, 9, QStringLiteral("3FA2")), QStringLiteral("3FA2-S03-009"));
    EXPECT_EQ(OrderNumbers::format(std::nullopt, 4, QStringLiteral("3FA2"), OrderNumbers::kindLetter(OrderType::salesReturn)),
              QStringLiteral("3FA2-R004"));
}

// A deleted sale still holds its number, so the sequence steps over it: the
// checkout must show that next free number, not one the completion would
// then skip, in the day form and in the session form (each its own sequence).
TEST_F(OrderNumbersTest, TheShownNumberStepsOverADeletedSaleAsTheStoredOneDoes)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    db->connection().execute("INSERT INTO pos_sessions (id, opened_at, opening_balance) VALUES ('cash', ?, 0)", {now});
    const struct Case {
        const char* name;
        std::optional<QString> session;
        const char* expected;
    } cases[] = {
        {"day", std::nullopt, "004"},
        {"session", QStringLiteral("cash"), "S01-004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TillState till;
        till.openPosSessionId = c.session;
        std::vector<qint64> sales;
        for (int i = 0; i < 3; ++i) sales.push_back(*complete(newTab(), {}, till).invoiceId);
        db->connection().execute("UPDATE invoices SET deleted_at = ? WHERE id = ?", {now, sales[1]});
        const QString shown = OrderNumbers(*db).peek(c.session);
        EXPECT_EQ(shown, own(QString::fromLatin1(c.expected)));
        const CompletionResult next = complete(newTab(), shown, till);
        ASSERT_EQ(next.status, CompletionResult::Status::completed) << next.message.toStdString();
        EXPECT_EQ(next.orderNumber, shown);
    }
}

// Each kind counts its own documents under its letter: a purchase order
// never takes the till's next number, no two kinds print the same number on a
// day, and what each checkout shows is what it stores.
TEST_F(OrderNumbersTest, EachKindOfDocumentHasItsOwnSequence)
{
    struct Case {
        OrderType kind;
        const char* expected;
    };
    const std::vector<Case> cases{
        {OrderType::posOrder, "001"},       {OrderType::purchaseOrder, "P001"}, {OrderType::posOrder, "002"},
        {OrderType::quotation, "Q001"},     {OrderType::salesOrder, "O001"},    {OrderType::purchaseOrder, "P002"},
        {OrderType::posOrder, "003"},       {OrderType::quotation, "Q002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(orderTypeName(c.kind).toStdString() + " " + c.expected);
        const QString shown = OrderNumbers(*db).peek(c.kind, std::nullopt);
        EXPECT_EQ(shown, own(QString::fromLatin1(c.expected)));
        const CompletionResult done = complete(newTab(c.kind), shown);
        ASSERT_EQ(done.status, CompletionResult::Status::completed) << done.message.toStdString();
        EXPECT_EQ(done.orderNumber, shown);
        EXPECT_EQ(storedNumber(*done.invoiceId), shown);
    }
}

// Two tills of one business, each with its own file: each numbers from its
// own 001, and documents pulled from the other till neither collide with
// nor move its own sequence.
TEST_F(OrderNumbersTest, TwoDevicesOfOneBusinessNeverShareANumber)
{
    QTemporaryDir otherDir;
    ASSERT_TRUE(otherDir.isValid());
    auto other = AppDatabase::open(otherDir.filePath(QStringLiteral("other.db")));
    const QString codeA = OrderNumbers(*db).deviceCode();
    const QString codeB = OrderNumbers(*other).deviceCode();
    ASSERT_EQ(codeA.size(), 4);
    ASSERT_NE(codeA, codeB);
    EXPECT_EQ(OrderNumbers(*db).deviceCode(), codeA) << "the code stays with the file";

    std::vector<QString> numbersA;
    for (int i = 0; i < 3; ++i) numbersA.push_back(complete(newTab(), {}).orderNumber);
    EXPECT_EQ(numbersA.back(), codeA + QStringLiteral("-003"));
    // What a pull brings: A's three sales, stored in B's file with A's numbers.
    const Contact walkIn = ds().contacts().getOrCreateWalkInCustomer();
    other->connection().execute("INSERT INTO contacts (id, name) VALUES (?, ?)", {*walkIn.id, walkIn.name});
    for (const QString& number : numbersA) {
        other->connection().execute("INSERT INTO invoices (date, customer_id, subtotal, tax, total, order_type, "
                                    "order_number) VALUES (?, ?, 4.5, 0, 4.5, 'posOrder', ?)",
                                    {QDateTime::currentSecsSinceEpoch(), *walkIn.id, number});
    }
    const QString firstOfB = OrderNumbers(*other).allocate(std::nullopt);
    EXPECT_EQ(firstOfB, codeB + QStringLiteral("-001"));
    EXPECT_TRUE(std::find(numbersA.begin(), numbersA.end(), firstOfB) == numbersA.end());
    other.reset();
}

// Files numbered before devices were named keep their plain numbers: they
// read back as stored and still count, so today's sequence goes on after them.
TEST_F(OrderNumbersTest, NumbersStoredBeforeDevicesWereNamedStayReadableAndCount)
{
    const CompletionResult first = complete(newTab(), {});
    const CompletionResult second = complete(newTab(), {});
    db->connection().execute("UPDATE invoices SET order_number = '001' WHERE id = ?", {*first.invoiceId});
    db->connection().execute("UPDATE invoices SET order_number = NULL WHERE id = ?", {*second.invoiceId});
    EXPECT_EQ(ds().documentReader().loadInvoiceWithPayments(*first.invoiceId)->number(), QStringLiteral("001"));
    EXPECT_EQ(ds().documentReader().loadInvoiceWithPayments(*second.invoiceId)->number(),
              QString::number(*second.invoiceId))
        << "no number stored: the document is shown under its id";
    EXPECT_EQ(OrderNumbers(*db).numberOf(*second.invoiceId), QString::number(*second.invoiceId));
    EXPECT_EQ(complete(newTab(), {}).orderNumber, own(QStringLiteral("003")));
}

// Documents stored before every kind was numbered get a number once: one the
// server has by its letter and the server's id (the same on every device),
// one only here in its kind's sequence of its own day; a numbered or deleted
// document is left alone, and a second pass numbers nothing.
TEST_F(OrderNumbersTest, StoredDocumentsWithoutANumberGetOneOnce)
{
    const Contact walkIn = ds().contacts().getOrCreateWalkInCustomer();
    const qint64 yesterday = QDateTime::currentDateTime().addDays(-1).toSecsSinceEpoch();
    const auto store = [&](const char* type, std::optional<qint64> remote, const char* number, bool deleted) {
        db->connection().execute(
            "INSERT INTO invoices (date, customer_id, subtotal, tax, total, order_type, order_number, remote_id, "
            "is_pushed, deleted_at) VALUES (?, ?, 1, 0, 1, ?, ?, ?, 1, ?)",
            {yesterday, *walkIn.id, QString::fromLatin1(type),
             number ? sql::SqlValue(QString::fromLatin1(number)) : sql::SqlValue(),
             remote ? sql::SqlValue(*remote) : sql::SqlValue(),
             deleted ? sql::SqlValue(yesterday) : sql::SqlValue()});
        return db->connection().queryValue("SELECT MAX(id) FROM invoices", {})->integer();
    };
    const struct Case {
        const char* type;
        std::optional<qint64> remote;
        const char* number;
        bool deleted;
        QString expected;  // empty: stays without a number; "<device>-P": the start of one of this device's
    } cases[] = {
        {"salesOrder", 9, nullptr, false, QStringLiteral("O009")},
        {"quotation_CONFIRMED", 12, "", false, QStringLiteral("Q012")},
        {"purchaseOrder", std::nullopt, nullptr, false, own(QStringLiteral("P"))},
        {"purchaseOrder", std::nullopt, nullptr, false, own(QStringLiteral("P"))},
        {"salesReturn", std::nullopt, "OLD-7", false, QStringLiteral("OLD-7")},
        {"salesOrder", std::nullopt, nullptr, true, QString()},
    };
    std::vector<qint64> ids;
    for (const Case& c : cases) ids.push_back(store(c.type, c.remote, c.number, c.deleted));
    EXPECT_EQ(OrderNumbers(*db).numberStoredDocuments(), 4);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].type);
        if (cases[i].expected.endsWith(QStringLiteral("-P"))) {
            EXPECT_TRUE(storedNumber(ids[i]).startsWith(cases[i].expected)) << storedNumber(ids[i]).toStdString();
        } else {
            EXPECT_EQ(storedNumber(ids[i]), cases[i].expected);
        }
        const bool numbered = (!cases[i].number || !*cases[i].number) && !cases[i].deleted;
        const auto pushed = db->connection().queryValue("SELECT is_pushed FROM invoices WHERE id = ?", {ids[i]});
        EXPECT_EQ(pushed->integer() == 0, numbered) << "what was numbered goes up with the next push";
    }
    EXPECT_NE(storedNumber(ids[2]), storedNumber(ids[3])) << "two of one kind and day, two numbers";
    EXPECT_EQ(OrderNumbers(*db).numberStoredDocuments(), 0) << "once";
}

// A document opened for editing is completed under the number it already has.
TEST_F(OrderNumbersTest, AnEditedDocumentKeepsItsOwnNumber)
{
    const CompletionResult quotation = complete(newTab(OrderType::quotation), {});
    ASSERT_EQ(quotation.status, CompletionResult::Status::completed) << quotation.message.toStdString();
    (void)complete(newTab(), {});
    const CartTab edit = newTab(OrderType::quotation);
    edit->editingInvoiceId = quotation.invoiceId;
    EXPECT_EQ(OrderNumbers(*db).numberOf(*quotation.invoiceId), quotation.orderNumber);
    const CompletionResult edited = complete(edit, quotation.orderNumber);
    ASSERT_EQ(edited.status, CompletionResult::Status::completed) << edited.message.toStdString();
    EXPECT_EQ(edited.orderNumber, quotation.orderNumber);
    EXPECT_EQ(storedNumber(*quotation.invoiceId), quotation.orderNumber);
    EXPECT_EQ(QString(edited.message).remove(QChar(0x2060)), QStringLiteral("Quotation #%1 updated successfully").arg(quotation.orderNumber));
}

TEST_F(OrderNumbersTest, AFileMadeBeforeDocumentsKeptTheirNumberGainsTheColumn)
{
    completion.reset();
    db->connection().exec("ALTER TABLE invoices DROP COLUMN order_number");
    db.reset();
    db = AppDatabase::open(path);
    completion = std::make_unique<OrderCompletionService>(*db, *tabs, nullptr);
    const CompletionResult sale = complete(newTab(), {});
    ASSERT_EQ(sale.status, CompletionResult::Status::completed) << sale.message.toStdString();
    EXPECT_EQ(storedNumber(*sale.invoiceId), own(QStringLiteral("001")));
}

}  // namespace
}  // namespace orvo
