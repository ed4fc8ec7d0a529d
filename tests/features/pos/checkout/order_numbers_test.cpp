// Order numbers of the till's sales on a real business file: two tabs shown
// the same next number each store their own, the number is on the document,
// a number another document of the day took is skipped, the session form,
// and a file made before documents kept the number gains the column.
#include "app/data/queries/warehouse_queries.h"
#include "base/sqlite/connection.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/features/pos/services/order_numbers.h"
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
        completion = std::make_unique<OrderCompletionService>(*db, *tabs);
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
    EXPECT_EQ(shown, QStringLiteral("001"));
    EXPECT_EQ(OrderNumbers(*db).peek(std::nullopt), shown);

    const CompletionResult a = complete(first, shown);
    const CompletionResult b = complete(second, shown);
    ASSERT_EQ(a.status, CompletionResult::Status::completed) << a.message.toStdString();
    ASSERT_EQ(b.status, CompletionResult::Status::completed) << b.message.toStdString();
    EXPECT_EQ(a.orderNumber, QStringLiteral("001"));
    EXPECT_EQ(b.orderNumber, QStringLiteral("002"));
    EXPECT_EQ(storedNumber(*a.invoiceId), QStringLiteral("001"));
    EXPECT_EQ(storedNumber(*b.invoiceId), QStringLiteral("002"));
    EXPECT_EQ(b.message, QStringLiteral("POS Order #002 completed successfully"));
    EXPECT_EQ(OrderNumbers(*db).peek(std::nullopt), QStringLiteral("003"));
}

TEST_F(OrderNumbersTest, ANumberInUseOnTheDayIsSkipped)
{
    // A sales order does not move the count of sales, but its number is taken.
    const CompletionResult sales = complete(newTab(OrderType::salesOrder), QStringLiteral("001"));
    ASSERT_EQ(sales.status, CompletionResult::Status::completed) << sales.message.toStdString();
    EXPECT_EQ(sales.orderNumber, QStringLiteral("001"));
    // A scheduled order created today holds "003" although nothing counts up to it.
    db->connection().execute("INSERT INTO order_events (title, event_date_time, total, items, created_at, "
                             "order_number, is_completed) VALUES ('x', ?, 0, '[]', ?, '003', 0)",
                             {QDateTime::currentSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch()});
    // Count 0 + one held + 1 = 002, free; then 003 is held, so 004.
    EXPECT_EQ(complete(newTab(), {}).orderNumber, QStringLiteral("002"));
    EXPECT_EQ(complete(newTab(), {}).orderNumber, QStringLiteral("004"));
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT order_number) FROM invoices"), 3);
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
    EXPECT_EQ(OrderNumbers(*db).peek(till.openPosSessionId), QStringLiteral("S02-001"));
    const CompletionResult sale = complete(newTab(), QStringLiteral("S02-001"), till);
    ASSERT_EQ(sale.status, CompletionResult::Status::completed) << sale.message.toStdString();
    EXPECT_EQ(storedNumber(*sale.invoiceId), QStringLiteral("S02-001"));
    EXPECT_EQ(complete(newTab(), {}, till).orderNumber, QStringLiteral("S02-002"));
    EXPECT_EQ(OrderNumbers::format(std::nullopt, 1000), QStringLiteral("1000"));
}

TEST_F(OrderNumbersTest, AFileMadeBeforeDocumentsKeptTheirNumberGainsTheColumn)
{
    completion.reset();
    db->connection().exec("ALTER TABLE invoices DROP COLUMN order_number");
    db.reset();
    db = AppDatabase::open(path);
    completion = std::make_unique<OrderCompletionService>(*db, *tabs);
    const CompletionResult sale = complete(newTab(), {});
    ASSERT_EQ(sale.status, CompletionResult::Status::completed) << sale.message.toStdString();
    EXPECT_EQ(storedNumber(*sale.invoiceId), QStringLiteral("001"));
}

}  // namespace
}  // namespace orvo
