// The till's checkout on a real business file: the dialog opens on the
// active tab under the next number with the receipt preview, a dismissed
// customer picker keeps the tab's customer, and Complete asks how the sale
// is paid and stores it as a document carrying its number, method and
// amount paid; the rules refuse a dine-in order without a table; a
// scheduled order waits for a customer; an edited document keeps its number.
#include "app/data/data_service/contact_data_service.h"
#include "app/services/numbering/order_numbers.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/data/queries/settings_queries.h"
#include "app/features/pos/widgets/cart_order_actions.h"
#include "app/features/pos/widgets/checkout_dialog.h"
#include "app/l10n/locale_service.h"
#include "app/models/money_settings.h"
#include "app/features/pos/widgets/checkout_payment_dialog.h"
#include "app/features/pos/widgets/customer_selection_dialog.h"
#include "app/features/pos/widgets/till_checkout.h"
#include "app/features/pos/widgets/cart_sidebar_rules.h"
#include "app/features/pos/widgets/cart_totals_view.h"
#include "app/features/pos/services/receipt.h"
#include "app/data/tables/sales_tables.h"
#include "base/sqlite/connection.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/drawn_order.h"
#include "tests/support/screenshot.h"
#include "tests/support/try_wait.h"

#include <QApplication>
#include <QScopeGuard>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>

namespace orvo {
namespace {

// Runs the till's checkout against a business database, from a tab's cart through the checkout
// dialog and the payment step to the stored invoice row. Each test fills the active tab, opens the
// dialog with TillCheckout::run on a shared host widget, and finds buttons and follow-up dialogs
// by object name or type beneath that host. Outcomes come back through two callbacks that append
// to results and refusals, so a test reads what happened there, then checks the tables, the tab or
// the snack bar. The database, the draft service, the tabs and the completion service depend on
// each other in that order, which fixes how they are built and torn down.
class TillCheckoutTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        test::applyTheme();
        // The product row in the database and the Product used in carts are kept in step by hand:
        // same id, name and price of 4.50.
        tea.id = addProductRow(QStringLiteral("Tea"), 4.5);
        tea.name = QStringLiteral("Tea");
        tea.price = 4.5;
        drafts = std::make_unique<DraftCartService>(path);
        tabs = std::make_unique<CartTabs>(*drafts);
        // Restoring drafts finishes asynchronously, so the set-up waits up to 30 seconds for it.
        // Asking for the active tab earlier could miss a restored one.
        auto restored = tabs->restoreDrafts({}, {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return restored.isFinished(); }, 30000));
        // Every test edits the active tab straight away, so one has to exist even when no draft
        // was restored.
        if (!tabs->active()) tabs->createNewSession();
        completion = std::make_unique<OrderCompletionService>(*db, *tabs, nullptr);
        host.resize(900, 700);
        host.show();
    }
    void TearDown() override
    {
        // Released in reverse order of construction: completion was built on the tabs, the tabs on
        // the drafts, and the base fixture goes last because completion also uses its database.
        completion.reset();
        tabs.reset();
        drafts.reset();
        DataServiceFixture::TearDown();
    }
    // Builds a new context on each call from raw pointers to objects the fixture owns, so a
    // context must not be used after TearDown. A test that needs other till settings changes its
    // own copy before calling run.
    TillCheckout::Context context()
    {
        TillCheckout::Context c;
        c.db = db.get();
        c.tabs = tabs.get();
        c.completion = completion.get();
        // Both callbacks append rather than overwrite, so a test can check that an outcome was
        // reported exactly once.
        c.onFinished = [this](const CompletionResult& r) { results.push_back(r); };
        c.onRefused = [this](const CheckoutRefusal& r) { refusals.push_back(r); };
        return c;
    }

    // Opens the checkout on a tab of `quantity` teas and presses Complete;
    // answers the payment step it opened.
    CheckoutPaymentDialog* completeToPayment(int quantity, OrderType type = OrderType::posOrder)
    {
        // Lines are added to whatever the active tab already holds. A second call on a tab that
        // kept its lines would sell both lots.
        tabs->editActive([&](CartSession& s) {
            s.cart.push_back(CartItem::make(tea, quantity));
            s.orderType = type;
        });
        CheckoutDialog* dialog = TillCheckout::run(&host, context());
        // run gives null when the rules refuse the order, and the helper passes that on, so
        // callers assert on the result before using it.
        if (!dialog) return nullptr;
        dialog->findChild<QPushButton*>(QStringLiteral("checkoutComplete"))->click();
        // Lets events queued by the click run before the payment step is looked up.
        QApplication::processEvents();
        // The payment step is found beneath the host, not the checkout dialog. The search gives
        // one match, so a payment step left over from an earlier sale could be returned in place
        // of the new one.
        return host.findChild<CheckoutPaymentDialog*>();
    }
    // Takes the payment methods as a JSON array of names and writes them to the settings row with
    // id 1. The callers do this before they open the payment step.
    void storeMethods(const char* json)
    {
        db::SettingsCompanion settings;
        settings.id = 1;
        settings.paymentMethods = QString::fromUtf8(json);
        SettingsQueries(*db).upsertSettings(settings);
    }

    QWidget host;
    Product tea;
    std::unique_ptr<DraftCartService> drafts;
    std::unique_ptr<CartTabs> tabs;
    std::unique_ptr<OrderCompletionService> completion;
    std::vector<CompletionResult> results;
    std::vector<CheckoutRefusal> refusals;
};

// The title's "#<number>" reads as written on an Arabic page too: the sign
// before the number, as Qt lays the title out.
TEST_F(TillCheckoutTest, TheTitlesNumberReadsWithItsSignFirstInArabic)
{
    for (const char* locale : {"ar", "en"}) {
        SCOPED_TRACE(locale);
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        // The second pass adds another tea to the same tab, which does not matter here as only the
        // title is read.
        tabs->editActive([&](CartSession& s) { s.cart.push_back(CartItem::make(tea, 1)); });
        CheckoutDialog* dialog = TillCheckout::run(&host, context());
        ASSERT_NE(dialog, nullptr);
        auto* title = dialog->findChild<QLabel*>(QStringLiteral("checkoutTitle"));
        ASSERT_NE(title, nullptr);
        const QString shown = title->text();
        // The title is laid out again with the label's own font and direction, because the base
        // direction decides on which side of the number a sign like # is drawn. The text itself is
        // the same string either way.
        QTextLayout layout(shown, title->font());
        QTextOption option;
        option.setTextDirection(title->layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        const int sign = int(shown.indexOf(QLatin1Char('#')));
        const int number = int(shown.indexOf(dialog->orderNumber()));
        // Both must be present, since an index of -1 would make the position check below
        // meaningless.
        ASSERT_GE(sign, 0);
        ASSERT_GE(number, 0);
        // cursorToX turns a place in the string into a horizontal position, so a smaller value is
        // further left on screen. The number is measured one character in, past the boundary it
        // shares with the sign.
        EXPECT_LT(line.cursorToX(sign), line.cursorToX(number + 1)) << shown.toStdString() << ": the sign after the number";
        dialog->close();
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// An order discount reads the same on the till's bar and on the checkout,
// with its places (to two): a 12.5 % discount is neither "13" nor "12". The
// bar's round button still holds the figure.
TEST_F(TillCheckoutTest, TheOrderDiscountReadsWithItsPlacesOnTheBarAndTheCheckout)
{
    tabs->editActive([&](CartSession& s) { s.cart.push_back(CartItem::make(tea, 1)); });
    // Two decimals at most, with trailing zeros dropped: a third of 100 gives 33.33, 2.999 rounds
    // to 3.00 and reads 3, and 0.25 keeps both places.
    const struct {
        double percent;
        const char* shown;
    } cases[] = {{12.5, "12.5"}, {0.25, "0.25"}, {100.0 / 3.0, "33.33"}, {100.0, "100"}, {10.0, "10"}, {2.999, "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        tabs->editActive([&](CartSession& s) { s.orderDiscountPercent = c.percent; });
        CheckoutDialog* dialog = TillCheckout::run(&host, context());
        ASSERT_NE(dialog, nullptr);
        auto* chip = dialog->findChild<QPushButton*>(QStringLiteral("checkoutDiscountChip"));
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->text(), QString::fromLatin1(c.shown) + QLatin1Char('%'));
        dialog->close();

        // The bar is given the percentage directly rather than through the tab, in its normal and
        // its compact form, as the button must hold the figure in both.
        for (const bool compact : {false, true}) {
            CartOrderActions bar(&host);
            CartOrderActionsInputs in;
            in.orderDiscountPercent = c.percent;
            in.compact = compact;
            bar.setInputs(in);
            bar.show();
            auto* button = bar.findChild<QToolButton*>(QStringLiteral("orderDiscountButton"));
            ASSERT_NE(button, nullptr);
            // The style sheet can change the button's font, so it has to be applied before the
            // text is measured.
            button->ensurePolished();
            EXPECT_EQ(button->text(), QString::fromLatin1(c.shown));
            // Four pixels of the button's width are kept free, so a figure that only just touches
            // the edges fails.
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 4)
                << "compact " << compact << ": the figure fits its button";
        }
    }
}

// While a stored quotation is edited the checkout shows and prints that
// document's own number, never the next sale's.
TEST_F(TillCheckoutTest, AnEditedQuotationIsShownUnderItsOwnNumber)
{
    // Two quotations are stored through the completion service directly, without any dialog, so
    // that there is a document with a number of its own to edit.
    std::vector<CompletionResult> quotations;
    for (int i = 0; i < 2; ++i) {
        const CartTab tab = tabs->createNewSession();
        tab->cart.push_back(CartItem::make(tea, 1));
        tab->orderType = OrderType::quotation;
        CompletionRequest request;
        request.orderTime = QDateTime::currentDateTime();
        quotations.push_back(completion->completeOrder(tab, request, {}));
        ASSERT_EQ(quotations.back().status, CompletionResult::Status::completed);
    }
    const QString own = quotations[1].orderNumber;
    // Guards the test itself: if the two numbers were equal, a dialog wrongly showing the next
    // number would pass the checks below.
    ASSERT_NE(own, OrderNumbers(*db).peek(std::nullopt)) << "the next sale's number differs";
    tabs->createNewSession();
    tabs->editActive([&](CartSession& s) {
        s.cart.push_back(CartItem::make(tea, 3));
        s.orderType = OrderType::quotation;
        // This id is what marks the tab as an edit of the stored document. It is set by hand here,
        // along with a changed quantity, in place of loading the document into the tab.
        s.editingInvoiceId = quotations[1].invoiceId;
    });
    CheckoutDialog* dialog = TillCheckout::run(&host, context());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->orderNumber(), own);
    // The receipt carries its own copy of the number, so the title and the printout are checked
    // separately.
    EXPECT_EQ(dialog->receipt().receiptNumber, own);
    dialog->close();
}

// By keys: Return on a focused side button runs that button, not the
// default Complete; Return elsewhere completes.
TEST_F(TillCheckoutTest, ReturnOnAFocusedSideButtonRunsThatButton)
{
    const struct {
        const char* button;  // none: the keys on the dialog itself
        const char* ran;
    } cases[] = {{"checkoutNote", "note"},       {"checkoutDiscount", "discount"}, {"checkoutSchedule", "schedule"},
                 {"checkoutPrint", "print"},     {"checkoutComplete", "complete"}, {nullptr, "complete"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "the dialog");
        // The cart is replaced, not added to, so each case opens with exactly one line.
        tabs->editActive([&](CartSession& s) { s.cart = {CartItem::make(tea, 1)}; });
        // Held in a guarded pointer because a key press may close the dialog, and the end of the
        // loop has to know whether it still exists.
        QPointer<CheckoutDialog> dialog = TillCheckout::run(&host, context());
        ASSERT_TRUE(dialog);
        QStringList ran;
        // These recorders take the place of the actions run had wired up, so no editor opens and
        // nothing is printed or stored. They refer to the local list, so the dialog is closed
        // before the pass ends.
        CheckoutDialog::Actions actions;
        actions.editNote = [&] { ran << QStringLiteral("note"); };
        actions.editDiscount = [&] { ran << QStringLiteral("discount"); };
        actions.editSchedule = [&] { ran << QStringLiteral("schedule"); };
        actions.complete = [&](bool, bool) { ran << QStringLiteral("complete"); };
        actions.print = [&](const Receipt&, bool) { ran << QStringLiteral("print"); };
        dialog->setActions(std::move(actions));
        dialog->activateWindow();
        // A widget only gets real keyboard focus in an active window, so this comes before
        // setFocus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.data()));
        QWidget* target = dialog.data();
        if (c.button) {
            target = dialog->findChild<QPushButton*>(QString::fromLatin1(c.button));
            ASSERT_NE(target, nullptr);
            target->setFocus(Qt::TabFocusReason);
        }
        QTest::keyClick(target, Qt::Key_Return);
        // The whole list is compared, so a button that ran its own action and then also the
        // default Complete would give two entries and fail.
        EXPECT_EQ(ran, QStringList{QString::fromLatin1(c.ran)});
        if (dialog) dialog->close();
        QApplication::processEvents();
    }
}

TEST_F(TillCheckoutTest, CompletingStoresTheSaleWithItsNumber)
{
    // The customer is added to the database as well as set on the tab, because storing a sale
    // looks to the contact: one for a deleted contact is refused, as a later test shows.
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
    // The database is new for the test, so the first sale takes the device code followed by -001.
    EXPECT_EQ(dialog->orderNumber(), OrderNumbers(*db).deviceCode() + QStringLiteral("-001"));
    // Two teas are one line of quantity 2, not two lines.
    ASSERT_EQ(dialog->receipt().items.size(), 1u);
    EXPECT_EQ(dialog->receipt().items[0].quantity, 2);
    EXPECT_EQ(dialog->receipt().receiptNumber, OrderNumbers(*db).deviceCode() + QStringLiteral("-001"));
    EXPECT_NE(dialog->findChild<QWidget*>(QStringLiteral("checkoutReceiptPreview")), nullptr);
    QApplication::processEvents();
    test::grabToPng(dialog, QStringLiteral("checkout_dialog"));

    // The customer picker dismissed with Escape keeps the tab's customer.
    dialog->findChild<QPushButton*>(QStringLiteral("checkoutCustomer"))->click();
    // The click returns with the picker still open, as a child of the checkout dialog, so the test
    // can send it a key.
    auto* picker = dialog->findChild<CustomerSelectionDialog*>();
    ASSERT_NE(picker, nullptr);
    QTest::keyClick(picker, Qt::Key_Escape);
    // Dismissing is different from choosing nobody: the customer must still be set, and still be
    // the same one.
    ASSERT_TRUE(tabs->active()->customer.has_value());
    EXPECT_EQ(tabs->active()->customer->name, QStringLiteral("Regular"));

    dialog->findChild<QPushButton*>(QStringLiteral("checkoutComplete"))->click();
    QApplication::processEvents();
    auto* payment = host.findChild<CheckoutPaymentDialog*>();
    ASSERT_NE(payment, nullptr) << "a POS order asks how it is paid";
    // No method was stored or chosen in this test, so Cash is what the step starts with.
    EXPECT_EQ(payment->selectedMethod(), QStringLiteral("Cash"));
    payment->findChild<QPushButton*>(QStringLiteral("confirmPayment"))->click();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].status, CompletionResult::Status::completed) << results[0].message.toStdString();
    // Matching id, number and type in one query shows that the reported result and the stored row
    // are the same sale.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE id = ? AND order_number = ? AND order_type = 'posOrder'",
                     {*results[0].invoiceId, OrderNumbers(*db).deviceCode() + QStringLiteral("-001")}),
              1);
    EXPECT_TRUE(tabs->active()->cart.empty()) << "a fresh tab takes the sold one's place";
}

// A sale taken with no cash session open, where the business does not require
// one, is stored and the cashier is told plainly it is in no drawer's count;
// with a session open nothing more is said.
TEST_F(TillCheckoutTest, ASaleWithoutACashSessionSaysItIsInNoDrawer)
{
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "session open" : "no session");
        tabs->editActive([&](CartSession& s) { s.cart.push_back(CartItem::make(tea, 1)); });
        TillCheckout::Context c = context();
        if (open) {
            // The open session exists as a row and is named in the context by the same id. The
            // first pass has neither.
            db->posSessions().insert(
                db::PosSessionsCompanion::insert(QStringLiteral("drawer-1"), sql::DateTime::currentDateTime()));
            c.till.openPosSessionId = QStringLiteral("drawer-1");
        }
        CheckoutDialog* dialog = TillCheckout::run(&host, c);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>(QStringLiteral("checkoutComplete"))->click();
        QApplication::processEvents();
        auto* payment = host.findChild<CheckoutPaymentDialog*>();
        ASSERT_NE(payment, nullptr);
        payment->findChild<QPushButton*>(QStringLiteral("confirmPayment"))->click();
        ASSERT_FALSE(results.empty());
        // Results pile up over both passes, so the last one is this pass's sale.
        ASSERT_EQ(results.back().status, CompletionResult::Status::completed);
        const QString number = results.back().orderNumber;
        // Gives an empty text while no card is on screen, so it can be polled.
        const auto shown = [] {
            NotificationCard* card = EnhancedSnackBar::current();
            // Without the word joiner that keeps the number whole at its hyphen.
            return card ? QString(card->message()).remove(QChar(0x2060)) : QString();
        };
        // Waiting for this sale's own number matters in the second pass, where the card from the
        // first sale may still be showing and would otherwise be read in its place.
        ORVO_TRY_VERIFY(shown().contains(number));
        // One comparison covers both directions: the notice must appear without a session and must
        // be absent with one.
        EXPECT_EQ(shown().contains(QStringLiteral("in no drawer's count")), !open) << shown().toStdString();
    }
}

TEST_F(TillCheckoutTest, TheMethodChosenIsStoredAndCashGivesChange)
{
    storeMethods(R"(["Cash","Card"])");
    CheckoutPaymentDialog* payment = completeToPayment(2);  // 2 x 4.50
    ASSERT_NE(payment, nullptr);
    // Confirm is the one filled button: a part payment is outlined, Cancel plain text.
    EXPECT_FALSE(payment->findChild<QPushButton*>(QStringLiteral("confirmPayment"))->property("variant").isValid());
    EXPECT_EQ(payment->findChild<QPushButton*>(QStringLiteral("partialPayment"))->property("variant"),
              QStringLiteral("outlined"));
    EXPECT_EQ(payment->findChild<QPushButton*>(QStringLiteral("cancelPayment"))->property("variant"),
              QStringLiteral("text"));
    payment->selectMethod(QStringLiteral("Cash"));
    // 5 is below the 9.90 due, so Confirm has to be disabled rather than take a short cash
    // payment.
    payment->setTendered(QStringLiteral("5"));
    EXPECT_FALSE(payment->findChild<QPushButton*>(QStringLiteral("confirmPayment"))->isEnabled())
        << "less than the total is not taken";
    payment->setTendered(QStringLiteral("20"));
    // 2 x 4.50 with 10 % tax on top is 9.90, out of 20.
    EXPECT_EQ(payment->findChild<QLabel*>(QStringLiteral("changeDue"))->text(), QStringLiteral("Change: $10.10"));
    // Switching to Card after 20 was typed as cash checks that the typed amount does not follow
    // along: the invoice must record the total as paid, not 20.
    payment->selectMethod(QStringLiteral("Card"));
    ASSERT_TRUE(payment->confirm());
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].status, CompletionResult::Status::completed) << results[0].message.toStdString();
    // The amounts are compared to within half a cent, as they are stored as floating-point
    // numbers.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE payment_method = 'Card' AND payment_status = 'paid' "
                     "AND ABS(amount_paid - total) < 0.005"),
              1);
}

// Enter held down on the checkout repeats into the payment step it opened:
// the repeats must not confirm a payment the cashier never chose. A fresh
// press of Enter still confirms.
TEST_F(TillCheckoutTest, AHeldEnterLeavesThePaymentStepToTheCashier)
{
    storeMethods(R"(["Cash","Card"])");
    // Guarded pointers, since a payment confirmed by mistake could close and delete the step, and
    // the checks below must still be able to tell.
    const QPointer<CheckoutPaymentDialog> payment = completeToPayment(2);
    ASSERT_TRUE(payment);
    const QPointer<QLineEdit> tendered = payment->findChild<QLineEdit*>(QStringLiteral("amountTendered"));
    const QPointer<QPushButton> confirm = payment->findChild<QPushButton*>(QStringLiteral("confirmPayment"));
    ASSERT_TRUE(tendered && confirm);
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        // The last argument marks the key press as an auto-repeat, which is what a held key sends.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(tendered, &repeat);
        // The same repeat is sent to the dialog itself, because it could also act there on its
        // default button without passing through the amount field.
        QKeyEvent onDialog(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(payment, &onDialog);
    }
    QApplication::processEvents();
    EXPECT_TRUE(results.empty()) << "nothing stored";
    ASSERT_TRUE(payment && confirm) << "the payment step is still open";
    EXPECT_FALSE(confirm->isDown()) << "a repeat presses nothing";
    EXPECT_TRUE(payment->isVisible());
    // An empty payment shows that the step was not accepted unseen.
    EXPECT_FALSE(payment->payment().has_value());

    // keyClick sends a press that is not a repeat, so this one must go through and store the sale.
    QTest::keyClick(tendered, Qt::Key_Return);
    ORVO_TRY_COMPARE_WITH_TIMEOUT(results.size(), std::size_t(1), 10000);
    EXPECT_EQ(results[0].status, CompletionResult::Status::completed) << results[0].message.toStdString();
}

// Cash handed over with change due: the change is told only for a sale
// that was stored. A refused store keeps its error on screen; the change
// card, which replaces any card, would have hidden it.
// The amount a text ends with, its isolating marks left out.
QString trailingAmount(const QString& text, const QString& after)
{
    // Keeps what follows the first occurrence of the label: "Total: 443,000 LBP" with "Total: "
    // gives "443,000 LBP". The label has to occur in the text, otherwise the cut starts at an
    // unrelated place.
    QString amount = text.mid(text.indexOf(after) + after.size());
    // U+2066 and U+2069 open and close a left-to-right isolate. They are invisible, but would make
    // the comparison with the plain ending fail.
    amount.remove(QChar(0x2066));
    amount.remove(QChar(0x2069));
    return amount;
}

// In Arabic the payment step's pound amounts read as written ("443,000 LBP"):
// the total, the change, and the change told once the sale is stored had
// their code drawn before the digits.
TEST_F(TillCheckoutTest, ThePaymentStepsAmountsReadAsWrittenInArabic)
{
    MoneySettings::update([](MoneySettings& m) {
        m.mainCurrency = QStringLiteral("LBP");
        m.exchangeRate = 89500;
    });
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    // A guard restores English even when an ASSERT leaves the test early, since the locale service
    // is shared by all tests in the process.
    const auto english = qScopeGuard([] { LocaleService::instance().setLocale(QStringLiteral("en"), false); });
    CheckoutPaymentDialog* payment = completeToPayment(1);
    ASSERT_NE(payment, nullptr);
    payment->selectMethod(QStringLiteral("Cash"));
    // One tea with 10 % tax is 4.95, which at 89,500 is about 443,000 pounds, so 500,000 covers it
    // and leaves change.
    payment->setTendered(QStringLiteral("500000"));
    // Both texts are copied before confirming, while the payment step is still open.
    const QString total = payment->findChild<QLabel*>(QStringLiteral("paymentTotal"))->text();
    const QString change = payment->findChild<QLabel*>(QStringLiteral("changeDue"))->text();
    ASSERT_TRUE(payment->confirm());
    ASSERT_TRUE(QTest::qWaitFor([] { return EnhancedSnackBar::current() != nullptr; }, 10000));
    const QString told = EnhancedSnackBar::current()->message();
    const QString totalSign = QString::fromUtf8("المجموع: ");
    const QString changeSign = QString::fromUtf8("الباقي: ");
    for (const auto& [text, sign] : {std::pair{total, totalSign}, std::pair{change, changeSign}, std::pair{told, changeSign}}) {
        const QString amount = trailingAmount(text, sign);
        EXPECT_TRUE(amount.endsWith(QStringLiteral(" LBP"))) << text.toStdString();
        // The ending is right in the string even when it is drawn the wrong way round, so the
        // drawn order is checked on the whole text, where the Arabic around the amount has its
        // effect.
        EXPECT_TRUE(test::drawnAsWritten(text, amount)) << text.toStdString();
    }
}

TEST_F(TillCheckoutTest, ChangeIsToldOnlyForAStoredSale)
{
    Contact gone;
    gone.name = QStringLiteral("Maya");
    // The id assigned by the database is put back on the contact, as the tab and the update below
    // need it.
    gone.id = ContactDataService(*db).addContact(gone);
    tabs->editActive([&](CartSession& s) { s.customer = gone; });
    // The contact is marked deleted behind the tab's back. The tab still holds it, so the checkout
    // and payment step open as usual and the refusal comes only when the sale is stored.
    db->connection().execute("UPDATE contacts SET deleted_at = 1 WHERE id = ?", {*gone.id});
    CheckoutPaymentDialog* payment = completeToPayment(2);
    ASSERT_NE(payment, nullptr);
    payment->selectMethod(QStringLiteral("Cash"));
    payment->setTendered(QStringLiteral("20"));
    // confirm reports that the payment was accepted, not that the sale was stored. It is true here
    // although the result below is a failure.
    ASSERT_TRUE(payment->confirm());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].status, CompletionResult::Status::failed);
    NotificationCard* card = EnhancedSnackBar::current();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->message().startsWith(QStringLiteral("The order was not stored"))) << card->message().toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 0);

    // The same sale for the walk-in customer is stored and tells the change.
    tabs->editActive([](CartSession& s) {
        s.customer.reset();
        // The helper adds its teas to whatever is on the tab. With two left from the refused sale,
        // four teas would cost 19.80 and the change would be 0.20 instead of 10.10.
        s.cart.clear();
    });
    // Deletes widgets that are waiting for deferred deletion. Otherwise the helper's lookup could
    // return the first payment step instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(host.findChild<CheckoutPaymentDialog*>(), nullptr);
    payment = completeToPayment(2);
    ASSERT_NE(payment, nullptr);
    payment->selectMethod(QStringLiteral("Cash"));
    payment->setTendered(QStringLiteral("20"));
    ASSERT_TRUE(payment->confirm());
    ASSERT_EQ(results.size(), 2u);
    ASSERT_EQ(results[1].status, CompletionResult::Status::completed) << results[1].message.toStdString();
    // 20 less 9.90 is 10.10. The card is polled because it may appear a little after the sale is
    // stored.
    ORVO_TRY_VERIFY_WITH_TIMEOUT(EnhancedSnackBar::current() &&
                                 EnhancedSnackBar::current()->message().contains(QStringLiteral("10.10")),
                             10000);
}

// One sale, one set of amounts: three lines, 10 % off one, 10 % tax. The
// till's bar, the checkout's receipt, the payment step and the stored
// document all say tax $1.46 and total $15.96.
TEST_F(TillCheckoutTest, TheBarTheCheckoutThePaymentAndTheStoredSaleAgreeToTheCent)
{
    const auto product = [this](const char* name, double price) {
        Product p;
        p.id = addProductRow(QString::fromLatin1(name), price);
        p.name = QString::fromLatin1(name);
        p.price = price;
        return p;
    };
    // Tax is rounded on each line: 1.35, 3.25 and 9.90 give 0.14, 0.33 and 0.99, together 1.46.
    // Rounding once on the sum of 14.50 would give 1.45, so these prices expose any place that
    // does it that way.
    const Product bun = product("Bun", 1.50), milk = product("Milk", 3.25), honey = product("Honey", 9.90);
    tabs->editActive([&](CartSession& s) {
        s.cart.push_back(CartItem::make(bun, 1));
        s.cart.back()->discountPercent = 10.0;
        s.cart.push_back(CartItem::make(milk, 1));
        s.cart.push_back(CartItem::make(honey, 1));
    });
    const MoneySettings money = MoneySettings::current();
    const CartTab tab = tabs->active();
    // The bar's figures are worked out from the tab without building the widget, then turned into
    // the texts it shows.
    const CartSidebarFigures bar = CartSidebarFigures::of(tab->cart, tab->orderType, tab->orderDiscountPercent, money);
    const CartTotalsText barText = CartTotalsText::of(bar, money, false);
    EXPECT_EQ(barText.grandTotal, QStringLiteral("$15.96"));
    EXPECT_EQ(barText.tax, QStringLiteral("$1.46 Tax"));
    EXPECT_TRUE(barText.secondaryTotal.isEmpty()) << "no rate set: no second currency";

    CheckoutDialog* dialog = TillCheckout::run(&host, context());
    ASSERT_NE(dialog, nullptr);
    const ReceiptFigures receipt = ReceiptFigures::of(dialog->receipt());
    // Comparing the values, not their texts, shows that the receipt holds amounts already rounded
    // to the cent.
    EXPECT_DOUBLE_EQ(receipt.tax, 1.46);
    EXPECT_DOUBLE_EQ(receipt.totalShown, 15.96);
    EXPECT_FALSE(receipt.showsSecondary) << "no \"0 LBP\" under the total";
    dialog->findChild<QPushButton*>(QStringLiteral("checkoutComplete"))->click();
    QApplication::processEvents();
    auto* payment = host.findChild<CheckoutPaymentDialog*>();
    ASSERT_NE(payment, nullptr);
    EXPECT_DOUBLE_EQ(payment->total(), 15.96);
    // Confirmed without typing an amount, which counts as paying exactly the total, as the stored
    // amount paid shows.
    ASSERT_TRUE(payment->confirm());
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].status, CompletionResult::Status::completed) << results[0].message.toStdString();
    const auto stored = db->invoices().findByKey(*results[0].invoiceId);
    EXPECT_DOUBLE_EQ(stored->tax, 1.46);
    EXPECT_DOUBLE_EQ(stored->total, 15.96);
    EXPECT_DOUBLE_EQ(stored->amountPaid, 15.96);
    // The sum is turned into whole cents, so 1.46 compares as the integer 146.
    EXPECT_EQ(scalar("SELECT CAST(ROUND(SUM(taxes) * 100) AS INTEGER) FROM invoice_lines WHERE invoice_id = ?", {*results[0].invoiceId}), 146)
        << "the lines' taxes add up to the document's";

    // Once a rate is set, the second currency shows on the bar and the receipt.
    MoneySettings::update([](MoneySettings& m) { m.exchangeRate = 89'500; });
    // The sold tab was replaced by a fresh one, so this milk is the only line: 3.25 plus 0.33 tax,
    // 3.58 in all.
    tabs->editActive([&](CartSession& s) { s.cart.push_back(CartItem::make(milk, 1)); });
    EXPECT_FALSE(CartTotalsText::of(CartSidebarFigures::of(tabs->active()->cart, OrderType::posOrder, std::nullopt,
                                                           MoneySettings::current()),
                                    MoneySettings::current(), false)
                     .secondaryTotal.isEmpty());
    CheckoutDialog* second = TillCheckout::run(&host, context());
    ASSERT_NE(second, nullptr);
    const ReceiptFigures withRate = ReceiptFigures::of(second->receipt());
    EXPECT_TRUE(withRate.showsSecondary);
    // The second currency is the rounded total times the rate, with no rounding of its own: 3.58
    // times 89,500 is 320,410.
    EXPECT_DOUBLE_EQ(withRate.secondaryTotal, withRate.totalShown * 89'500);
    second->close();
}

TEST_F(TillCheckoutTest, APartPaymentStoresAPartlyPaidDocumentAndBackingOutStoresNothing)
{
    CheckoutPaymentDialog* payment = completeToPayment(4, OrderType::salesOrder);  // 18.00
    ASSERT_NE(payment, nullptr);
    // Backing out of the payment step must leave no document behind and the tab as it was.
    payment->reject();
    QApplication::processEvents();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 0);
    EXPECT_EQ(tabs->active()->cart.size(), 1u) << "the tab keeps its lines";

    // The checkout is opened directly this time, because the helper would add a second line to the
    // tab.
    TillCheckout::run(&host, context())->findChild<QPushButton*>(QStringLiteral("checkoutComplete"))->click();
    QApplication::processEvents();
    payment = host.findChild<CheckoutPaymentDialog*>();
    ASSERT_NE(payment, nullptr);
    EXPECT_TRUE(payment->methods().contains(QStringLiteral("Pay Later"))) << "a sales order may stay unpaid";
    // 10 is less than the total, so the document is stored as partly paid with only that amount
    // recorded.
    ASSERT_TRUE(payment->confirmPartial(10.0, QStringLiteral("Cash")));
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].status, CompletionResult::Status::completed) << results[0].message.toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE payment_status = 'partiallyPaid' AND amount_paid = 10 "
                     "AND payment_method = 'Cash' AND order_type = 'salesOrder'"),
              1);
}

TEST_F(TillCheckoutTest, AScheduledOrderWaitsForACustomerAndAPurchaseOrderOffersTheNonReceivedTick)
{
    // A time is set but no customer, which is the combination that blocks completing.
    tabs->editActive([&](CartSession& s) {
        s.cart.push_back(CartItem::make(tea, 1));
        s.scheduledTime = QDateTime::currentDateTime().addDays(1);
    });
    TillCheckout::Context c = context();
    c.schedule = [](const QString&, const QDateTime&) {};
    CheckoutDialog* dialog = TillCheckout::run(&host, c);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->customerRequired());
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("checkoutComplete"))->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("checkoutPrintComplete"))->isEnabled());
    // Printing alone stays available, since it does not complete the order.
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("checkoutPrint"))->isEnabled());
    // isHidden tells whether the widget itself was hidden, whatever the state of its parents,
    // which suits a check on a single label.
    EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("checkoutCustomerRequired"))->isHidden());
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("checkoutKitchen"))->isHidden())
        << "no kitchen button without the kitchen display";
    // Three taps on the size chip come back to medium.
    EXPECT_EQ(dialog->receiptSize(), ReceiptSize::medium);
    dialog->cycleReceiptSize();
    // The sizes form a ring: one tap from medium gives minimal, and two more lead back to medium.
    EXPECT_EQ(dialog->receiptSize(), ReceiptSize::minimal);
    dialog->cycleReceiptSize();
    dialog->cycleReceiptSize();
    EXPECT_EQ(dialog->receiptSize(), ReceiptSize::medium);
    dialog->reject();

    tabs->editActive([&](CartSession& s) {
        s.scheduledTime.reset();
        s.orderType = OrderType::purchaseOrder;
    });
    // The same context is used for the next two dialogs, so only the order type differs between
    // the hidden and the shown kitchen button.
    c.till.kitchenDisplayEnabled = true;
    dialog = TillCheckout::run(&host, c);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("checkoutNonReceived"))->isHidden());
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("checkoutKitchen"))->isHidden())
        << "a purchase order never goes to the kitchen";
    dialog->reject();
    tabs->editActive([&](CartSession& s) { s.orderType = OrderType::posOrder; });
    dialog = TillCheckout::run(&host, c);
    auto* kitchen = dialog->findChild<QPushButton*>(QStringLiteral("checkoutKitchen"));
    EXPECT_FALSE(kitchen->isHidden());
    EXPECT_TRUE(kitchen->isChecked()) << "a new tab goes to the kitchen";
    EXPECT_EQ(kitchen->text(), QStringLiteral("Kitchen: On")) << "the switch says its state";
    kitchen->click();
    // The tab's choice is optional, so it must now be an explicit false and not merely unset. The
    // dialog is still open at this point, so the choice does not wait for Complete.
    EXPECT_EQ(tabs->active()->sendToKitchenDisplay, std::optional<bool>(false)) << "the switch lands on the tab at once";
    EXPECT_FALSE(kitchen->isChecked());
    EXPECT_EQ(kitchen->text(), QStringLiteral("Kitchen: Off"));
    EXPECT_TRUE(kitchen->toolTip().contains(QStringLiteral("does not go to the kitchen")));
    EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("checkoutNonReceived"))->isHidden());
    dialog->reject();
}

// The footer's chips are pills: a radius larger than half the chip's height
// is dropped by the style sheet, which drew them square.
TEST_F(TillCheckoutTest, TheCustomerChipIsRoundInEachOfItsLooks)
{
    struct Case {
        const char* name;
        bool customer;
        bool scheduling;  // without a customer: the large warning chip
    };
    const Case cases[] = {{"no customer", false, false}, {"a customer", true, false}, {"a customer is asked for", false, true}};
    // The dialog is built directly from a session and options, without the till's rules, so each
    // look of the chip can be set up on its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tab = std::make_shared<CartSession>(QStringLiteral("Order 1"));
        tab->cart.push_back(CartItem::make(tea, 1));
        if (c.customer) {
            Contact regular;
            regular.id = QStringLiteral("c1");
            regular.name = QStringLiteral("Regular");
            tab->customer = regular;
        }
        CheckoutDialog::Options options;
        options.scheduling = c.scheduling;
        CheckoutDialog dialog(tab, QStringLiteral("A-001"), QDateTime::currentDateTime(), options, {}, &host);
        dialog.show();
        // The picture is only worth reading once the window is on screen and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* chip = dialog.findChild<QPushButton*>(QStringLiteral("checkoutCustomer"));
        ASSERT_NE(chip, nullptr);
        const QImage picture = dialog.grab().toImage();
        // The chip's position is translated into the dialog's coordinates, which are used as pixel
        // positions in the picture.
        const QPoint origin = chip->mapTo(&dialog, QPoint(0, 0));
        // Three points tell a pill from a square: the top left corner, the middle of the left
        // edge, and a spot two pixels outside it. On a pill the corner is not covered, so it
        // matches the outside and differs from the border.
        const QColor corner = picture.pixelColor(origin);
        const QColor edge = picture.pixelColor(origin + QPoint(0, chip->height() / 2));
        const QColor outside = picture.pixelColor(origin + QPoint(-2, chip->height() / 2));
        EXPECT_NE(corner, edge) << "the corner is drawn in the chip's border: square (" << chip->height() << " px high)";
        EXPECT_EQ(corner, outside) << "the corner shows what is behind the chip";
    }
}

TEST_F(TillCheckoutTest, ADineInOrderWithoutATableIsRefused)
{
    // The tab gets a line but no table, and the context below turns on both the tables and the
    // rule that asks for one.
    tabs->editActive([&](CartSession& s) { s.cart.push_back(CartItem::make(tea, 1)); });
    TillCheckout::Context c = context();
    c.till.tablesEnabled = true;
    c.till.requireTableForDineIn = true;
    // A refusal shows in two ways: no dialog is returned, and the callback is called once with the
    // reason.
    EXPECT_EQ(TillCheckout::run(&host, c), nullptr);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].kind, CheckoutRefusal::Kind::needsTable);
    // The refusal comes before anything is written, so no invoice exists.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 0);
}

}  // namespace
}  // namespace orvo
