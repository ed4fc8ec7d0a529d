// The till's checkout on a real business file: the dialog opens on the
// active tab under the next number, a dismissed customer picker keeps the
// tab's customer, and Complete stores the sale as a document carrying its
// number; the rules refuse a dine-in order without a table.
#include "app/data/data_service/contact_data_service.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/widgets/checkout_dialog.h"
#include "app/features/pos/widgets/customer_selection_dialog.h"
#include "app/features/pos/widgets/till_checkout.h"
#include "base/sqlite/connection.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace orvo {
namespace {

class TillCheckoutTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        test::applyTheme();
        tea.id = addProductRow(QStringLiteral("Tea"), 4.5);
        tea.name = QStringLiteral("Tea");
        tea.price = 4.5;
        drafts = std::make_unique<DraftCartService>(path);
        tabs = std::make_unique<CartTabs>(*drafts);
        auto restored = tabs->restoreDrafts({}, {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return restored.isFinished(); }, 30000));
        if (!tabs->active()) tabs->createNewSession();
        completion = std::make_unique<OrderCompletionService>(*db, *tabs);
        host.resize(900, 700);
        host.show();
    }
    void TearDown() override
    {
        completion.reset();
        tabs.reset();
        drafts.reset();
        DataServiceFixture::TearDown();
    }
    TillCheckout::Context context()
    {
        TillCheckout::Context c;
        c.db = db.get();
        c.tabs = tabs.get();
        c.completion = completion.get();
        c.onFinished = [this](const CompletionResult& r) { results.push_back(r); };
        c.onRefused = [this](const CheckoutRefusal& r) { refusals.push_back(r); };
        return c;
    }

    QWidget host;
    Product tea;
    std::unique_ptr<DraftCartService> drafts;
    std::unique_ptr<CartTabs> tabs;
    std::unique_ptr<OrderCompletionService> completion;
    std::vector<CompletionResult> results;
    std::vector<CheckoutRefusal> refusals;
};

TEST_F(TillCheckoutTest, CompletingStoresTheSaleWithItsNumber)
{
    Contact regular;
    regular.id = QStringLiteral("c1");
    regular.name = QStringLiteral("Regular");
    regular.isCustomer = true;
    (void)ContactDataService(*db).addContact(regular);
    tabs->editActive([&](CartSession& s) {
        s.cart.push_back(CartItem::make(tea, 2));
        s.customer = regular;
    });
    CheckoutDialog* dialog = TillCheckout::run(&host, context());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->orderNumber(), QStringLiteral("001"));
    EXPECT_TRUE(dialog->receiptText().contains(QStringLiteral("2 x Tea")));
    QApplication::processEvents();
    test::grabToPng(dialog, QStringLiteral("checkout_dialog"));

    // The customer picker dismissed with Escape keeps the tab's customer.
    dialog->findChild<QPushButton*>(QStringLiteral("checkoutCustomer"))->click();
    auto* picker = dialog->findChild<CustomerSelectionDialog*>();
    ASSERT_NE(picker, nullptr);
    QTest::keyClick(picker, Qt::Key_Escape);
    ASSERT_TRUE(tabs->active()->customer.has_value());
    EXPECT_EQ(tabs->active()->customer->name, QStringLiteral("Regular"));

    dialog->findChild<QPushButton*>(QStringLiteral("checkoutComplete"))->click();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].status, CompletionResult::Status::completed) << results[0].message.toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE id = ? AND order_number = '001' AND order_type = 'posOrder'",
                     {*results[0].invoiceId}),
              1);
    EXPECT_TRUE(tabs->active()->cart.empty()) << "a fresh tab takes the sold one's place";
}

TEST_F(TillCheckoutTest, ADineInOrderWithoutATableIsRefused)
{
    tabs->editActive([&](CartSession& s) { s.cart.push_back(CartItem::make(tea, 1)); });
    TillCheckout::Context c = context();
    c.till.tablesEnabled = true;
    c.till.requireTableForDineIn = true;
    EXPECT_EQ(TillCheckout::run(&host, c), nullptr);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].kind, CheckoutRefusal::Kind::needsTable);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 0);
}

}  // namespace
}  // namespace orvo
