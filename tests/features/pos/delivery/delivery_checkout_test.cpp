// A delivery sale through the till's checkout on a real business file: the
// details form opens after Complete (and on the quick order), its answer is
// stored with the document in one go, a Free delivery is stored paid with the
// whole order discounted, backing out leaves the tab as it was, and a customer
// whose address is blank is refused before the form.
#include "app/data/data_service/contact_data_service.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/widgets/checkout_dialog.h"
#include "app/features/pos/widgets/delivery_order_details_dialog.h"
#include "app/features/pos/widgets/till_checkout.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace orvo {
namespace {

// Takes a delivery sale from a filled cart tab to the rows it leaves in the database. The fixture
// builds the draft service, the tabs and the completion service on the base fixture's database,
// and context() passes them to TillCheckout with callbacks that collect results and refusals. A
// test fills the tab with deliveryTab(), starts the checkout by its dialog or by the quick order,
// and answers the details form, which it finds among the children of host. It then reads the
// collected vectors, the tables and the active tab.
class DeliveryCheckoutTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        test::applyTheme();
        tea.id = addProductRow(QStringLiteral("Tea"), 4.5, QStringLiteral("900"), 20);
        tea.name = QStringLiteral("Tea");
        tea.price = 4.5;
        drafts = std::make_unique<DraftCartService>(path);
        tabs = std::make_unique<CartTabs>(*drafts);
        auto restored = tabs->restoreDrafts({}, {});
        // The restore finishes in the background, so events are run until it is done, for at most
        // 30 seconds; the next line asks for the active tab, which depends on it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return restored.isFinished(); }, 30000));
        // deliveryTab() edits the active tab, so one must exist even when no draft was restored.
        if (!tabs->active()) tabs->createNewSession();
        completion = std::make_unique<OrderCompletionService>(*db, *tabs, nullptr);
        host.resize(1000, 800);
        host.show();
    }
    void TearDown() override
    {
        // Users go before what they were built on: the completion service refers to the tabs and
        // the tabs to the drafts. The base fixture closes down last because the database comes
        // from it.
        completion.reset();
        tabs.reset();
        drafts.reset();
        DataServiceFixture::TearDown();
    }
    TillCheckout::Context context()
    {
        // The pointers stay owned by the fixture. Both callbacks append to its vectors, so several
        // attempts within one test add up there instead of replacing each other.
        TillCheckout::Context c;
        c.db = db.get();
        c.tabs = tabs.get();
        c.completion = completion.get();
        c.onFinished = [this](const CompletionResult& r) { results.push_back(r); };
        c.onRefused = [this](const CheckoutRefusal& r) { refusals.push_back(r); };
        return c;
    }
    void deliveryTab(const std::optional<QString>& address)
    {
        // The buyer goes into the contacts table as well as onto the tab, under the same id. Two
        // teas at 4.5 make an order of 9.
        Contact buyer;
        buyer.id = QStringLiteral("c-rana");
        buyer.name = QStringLiteral("Rana Haddad");
        buyer.address = address;
        buyer.isCustomer = true;
        (void)ContactDataService(*db).addContact(buyer);
        tabs->editActive([&](CartSession& s) {
            s.cart.push_back(CartItem::make(tea, 2));
            s.customer = buyer;
            s.orderType = OrderType::deliveryOrder;
        });
    }
    // Complete in the checkout dialog; answers the details form it opened.
    DeliveryOrderDetailsDialog* completeAtCheckout()
    {
        CheckoutDialog* checkout = TillCheckout::run(&host, context());
        // No checkout dialog means no form either, so callers read null as "the form did not
        // open".
        if (!checkout) return nullptr;
        checkout->findChild<QPushButton*>(QStringLiteral("checkoutComplete"))->click();
        QApplication::processEvents();
        // The search is by type, so a form that was closed but not yet deleted would be found as
        // well. A second attempt in one test must clear the first form away beforehand.
        return host.findChild<DeliveryOrderDetailsDialog*>();
    }
    static QPushButton* button(QWidget* dialog, const char* name)
    {
        return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QString text(const char* sql, const sql::Args& args)
    {
        // A NULL column reads as "<null>", which keeps it apart from a stored empty text in the
        // comparisons.
        const auto v = db->connection().queryValue(sql, args);
        return v && !v->isNull() ? v->text() : QStringLiteral("<null>");
    }

    QWidget host;
    Product tea;
    std::unique_ptr<DraftCartService> drafts;
    std::unique_ptr<CartTabs> tabs;
    std::unique_ptr<OrderCompletionService> completion;
    std::vector<CompletionResult> results;
    std::vector<CheckoutRefusal> refusals;
};

TEST_F(DeliveryCheckoutTest, TheFormsDetailsAreStoredWithTheDocument)
{
    deliveryTab(QStringLiteral("12 Palm Street"));
    DeliveryOrderDetailsDialog* form = completeAtCheckout();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 0) << "nothing is stored while the form is open";
    button(form, "deliveryTypeFast")->click();
    button(form, "deliveryAttention2")->click();
    form->findChild<QLineEdit*>(QStringLiteral("deliveryBags"))->setText(QStringLiteral("2"));
    form->findChild<QPlainTextEdit*>(QStringLiteral("deliveryNotes"))->setPlainText(QStringLiteral("Back door"));
    form->findChild<QComboBox*>(QStringLiteral("deliveryPayment"))->setCurrentText(QStringLiteral("Transfer"));
    QApplication::processEvents();
    test::grabToPng(form, QStringLiteral("delivery_checkout_form"));
    button(form, "deliveryCreate")->click();

    // This and the next check stop the test on failure, because the lines after them index results
    // and dereference the invoice id.
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].status, CompletionResult::Status::completed) << results[0].message.toStdString();
    const qint64 id = *results[0].invoiceId;
    EXPECT_EQ(text("SELECT order_type FROM invoices WHERE id = ?", {id}), QStringLiteral("deliveryOrder"));
    EXPECT_EQ(text("SELECT payment_method FROM invoices WHERE id = ?", {id}), QStringLiteral("Transfer"));
    // Choosing Transfer does not mark the sale as paid; compare the Free delivery below, which is
    // stored as paid.
    EXPECT_EQ(text("SELECT payment_status FROM invoices WHERE id = ?", {id}), QStringLiteral("unpaid"));
    EXPECT_EQ(text("SELECT delivery_type FROM delivery_orders WHERE invoice_id = ?", {id}), QStringLiteral("Fast"));
    // The attentions are stored as the text of a JSON array, here with the one chip that was
    // clicked.
    EXPECT_EQ(text("SELECT attentions FROM delivery_orders WHERE invoice_id = ?", {id}), QStringLiteral(R"(["Heavy"])"));
    EXPECT_EQ(scalar("SELECT number_of_bags FROM delivery_orders WHERE invoice_id = ?", {id}), 2);
    EXPECT_EQ(text("SELECT notes FROM delivery_orders WHERE invoice_id = ?", {id}), QStringLiteral("Back door"));
    EXPECT_EQ(text("SELECT delivery_status FROM delivery_orders WHERE invoice_id = ?", {id}), QStringLiteral("new"));
    // The barcode is made from the invoice's own id: invoice 7 would carry ORD-7.
    EXPECT_EQ(text("SELECT order_barcode FROM delivery_orders WHERE invoice_id = ?", {id}),
              QStringLiteral("ORD-%1").arg(id));
    // SetUp stocked 20 and two are sold here, so a deduction at the sale would read 18.
    EXPECT_EQ(scalar("SELECT stock_qty FROM products WHERE id = ?", {tea.id}), 20) << "stock leaves when packed";
    EXPECT_TRUE(tabs->active()->cart.empty()) << "a fresh tab takes the sold one's place";
}

TEST_F(DeliveryCheckoutTest, AFreeDeliveryFromTheQuickOrderIsStoredPaidWithTheWholeOrderDiscounted)
{
    deliveryTab(QStringLiteral("12 Palm Street"));
    // The quick order skips the checkout dialog, so the details form is looked up on host
    // directly.
    ASSERT_TRUE(TillCheckout::completeNow(&host, context()));
    auto* form = host.findChild<DeliveryOrderDetailsDialog*>();
    ASSERT_NE(form, nullptr);
    button(form, "deliveryTypeFree")->click();
    form->findChild<QPlainTextEdit*>(QStringLiteral("deliveryReason"))->setPlainText(QStringLiteral("Apology"));
    button(form, "deliveryCreate")->click();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].status, CompletionResult::Status::completed) << results[0].message.toStdString();
    const qint64 id = *results[0].invoiceId;
    // The discount is kept on the invoice as a percentage, so 100.0 covers the order whatever its
    // total.
    EXPECT_EQ(db->invoices().findByKey(id)->orderDiscountPercent, 100.0);
    EXPECT_EQ(text("SELECT payment_status FROM invoices WHERE id = ?", {id}), QStringLiteral("paid"));
    // The reason typed for a Free delivery goes into the custom_request column.
    EXPECT_EQ(text("SELECT custom_request FROM delivery_orders WHERE invoice_id = ?", {id}), QStringLiteral("Apology"));
}

TEST_F(DeliveryCheckoutTest, BackingOutOrABlankAddressLeavesTheTabAsItWas)
{
    deliveryTab(QStringLiteral("12 Palm Street"));
    DeliveryOrderDetailsDialog* form = completeAtCheckout();
    ASSERT_NE(form, nullptr);
    button(form, "deliveryCancel")->click();
    // Processing events by hand does not carry out deferred deletions here, so they are sent
    // explicitly. Otherwise the cancelled form could still be found under host and the second
    // attempt would seem to have opened one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 0);
    ASSERT_EQ(tabs->active()->cart.size(), 1u);
    EXPECT_EQ(tabs->active()->orderType, OrderType::deliveryOrder);

    // An address of blanks leads nowhere: refused before the form opens.
    tabs->editActive([](CartSession& s) { s.customer->address = QStringLiteral("   "); });
    EXPECT_EQ(completeAtCheckout(), nullptr);
    auto* box = host.findChild<QMessageBox*>(QStringLiteral("invalidDeliveryCustomer"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Invalid Customer"));
    EXPECT_EQ(box->text(), QStringLiteral("Customer must have an address (Address1) for delivery orders."));
    // The cancelled form added no refusal; the one entry comes from the blank address.
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].kind, CheckoutRefusal::Kind::invalidDeliveryCustomer);
    // The box is answered before the last checks, so they also cover what follows its closing.
    box->buttons().front()->click();
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 0);
    EXPECT_EQ(tabs->active()->cart.size(), 1u);
}

}  // namespace
}  // namespace orvo
