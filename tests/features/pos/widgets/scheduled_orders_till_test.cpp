// Scheduled orders through the real till page on a business file: placing a
// tab whose time lies ahead (quick order, or the checkout's Confirm) stores
// one scheduled order and empties the tab, the badge counts it; from the
// panel, Complete with "Pay Later" stores an unpaid document with its
// products and stock, and Cancel marks the order cancelled.
#include "app/data/queries/settings_queries.h"
#include "app/services/numbering/order_numbers.h"
#include "app/features/pos/services/receipt.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/cash_session_service.h"
#include "app/features/pos/widgets/cash_session_controller.h"
#include "app/features/pos/widgets/checkout_dialog.h"
#include "app/widgets/payment_method_dialog.h"
#include "app/features/pos/widgets/pos_content.h"
#include "app/features/pos/widgets/scheduled_order_cancel_dialog.h"
#include "app/features/pos/widgets/scheduled_order_card.h"
#include "app/features/pos/widgets/scheduled_order_complete_dialog.h"
#include "app/features/pos/widgets/scheduled_orders_panel.h"
#include "app/features/pos/widgets/scheduled_orders_till.h"
#include "app/features/pos/widgets/scheduled_time_picker.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/l10n/locale_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <QLineEdit>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Drives a real till page over a database that the base fixture opens, from a filled cart tab to a
// scheduled order and on to its completion or cancellation. The fixture's helpers fill the active
// tab, then find the cards and dialogs that the page creates as its children. The tests press
// their buttons and read the result from three sides: table rows, the panel's badge or list, and
// the snack bar message. Settings and stock go into the database before the page is built on it,
// and the page is destroyed before the database is torn down. The tests on the bare dialogs and
// the time picker use no database.
class ScheduledTillTest : public test::DataServiceFixture {
protected:
    // The day's first sale number of this file's device.
    QString own001() const { return OrderNumbers(*db).deviceCode() + QStringLiteral("-001"); }
    // The base set-up comes first because the steps after it use db. If the page does not load
    // within 30 seconds the assertion fails, and gtest then skips the test body but still runs
    // TearDown.
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        test::applyTheme();
        // The reset is a static call, so what the panel remembers outlives a single page. Clearing
        // it here and again in TearDown keeps one test's panel state out of the next.
        ScheduledOrdersPanel::resetRememberedForTesting();
        warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
        for (const auto& [name, price] : {std::pair{"tea", 4.5}, std::pair{"cake", 5.0}}) {
            const QString id = addProductRow(QString::fromLatin1(name), price, std::nullopt, 10);
            // Ten of each product in the same warehouse that stockOf reads, so the stock expected
            // after a sale is 10 less the quantity sold.
            StockQueries(*db).setDisplayStock(id, warehouse, 10);
        }
        rana = customer();
        // Selling without a cash session, so the checkout opens at once.
        db::SettingsCompanion settings;
        settings.id = 1;
        settings.requirePosSessionBeforeSelling = false;
        SettingsQueries(*db).upsertSettings(settings);
        // Built after the settings row is stored, so the page cannot load without the session
        // requirement switched off.
        page = std::make_unique<TillPage>(*db);
        page->resize(1200, 760);
        page->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 30000));
    }
    void TearDown() override
    {
        // The page was built on *db, so it has to go before the base fixture tears its data down.
        page.reset();
        ScheduledOrdersPanel::resetRememberedForTesting();
        DataServiceFixture::TearDown();
    }
    // The active tab: 2 tea and 1 cake for tomorrow at 18:30.
    void fillTab(bool withCustomer = true)
    {
        // Adds each catalogue product once and tea a second time. With the two products from SetUp
        // that makes 2 tea and 1 cake, or 2 x 4.50 + 5.00 = 14.00 before any tax.
        for (const Product& p : page->catalogue().products()) {
            page->addToCart(p);
            if (p.name == QLatin1String("tea")) page->addToCart(p);
        }
        // Tomorrow rather than a few hours ahead, so the time lies in the future at whatever hour
        // the test runs.
        const QDateTime when(QDate::currentDate().addDays(1), QTime(18, 30));
        page->tabs().editActive([&](CartSession& s) {
            s.scheduledTime = when;
            // Passing false leaves the tab's customer as it is and does not clear it. A test that
            // wants no customer must start from a tab that has none, such as one just emptied by
            // scheduling.
            if (withCustomer) s.customer = rana;
        });
        // The time and customer were written straight into the tab's session and not through the
        // page's widgets, so the page is refreshed before a test acts on it.
        page->refresh();
    }
    // Polls the page's children, at any depth, for a dialog of the given type and returns the
    // first one found. After 30 seconds without one it records a failure and returns null, so
    // callers assert on the pointer before using it. A closed dialog of the same type that still
    // exists would be found too; wait for it to disappear before asking for a second one.
    template <class Dialog>
    Dialog* waitForDialog()
    {
        Dialog* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (found = page->findChild<Dialog*>()) != nullptr; }, 30000));
        return found;
    }
    // Returns the first card of the panel once it is expanded, or null with a recorded failure
    // after 30 seconds. The card list is read afresh at each poll, so the pointer returned comes
    // from the poll that saw the card expanded and not from before the click.
    ScheduledOrderCard* expandFirstCard()
    {
        ScheduledOrdersPanel* panel = page->scheduledPanel();
        // toggle() would close a panel that is already open, as it is when a test asks for a card
        // a second time.
        if (!panel->isOpen()) panel->toggle();
        // Ends any running slide first, so the cards are looked up and clicked with the panel at
        // rest.
        panel->finishAnimations();
        ScheduledOrderCard* card = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const auto cards = panel->findChildren<ScheduledOrderCard*>();
            if (cards.isEmpty()) return false;
            if (!cards.front()->isExpanded()) {
                // Clicks near the card's top left corner; without a position QTest would click its
                // centre.
                QTest::mouseClick(cards.front(), Qt::LeftButton, {}, QPoint(40, 12));
                // Reports "not yet" after the click, so that events are processed and the next
                // poll checks whether the card did expand.
                return false;
            }
            card = cards.front();
            return true;
        }, 30000));
        return card;
    }
    // Reads the quantity in the fixture's warehouse, building the product id from the name: "tea"
    // is looked up as "p-tea".
    qint64 stockOf(const char* name) const
    {
        return StockQueries(*db).getWarehouseStock(QStringLiteral("p-") + QString::fromLatin1(name), warehouse);
    }
    // The message now showing, or an empty string when there is no notification, so a comparison
    // fails with a readable value instead of dereferencing null.
    static QString snack()
    {
        NotificationCard* card = EnhancedSnackBar::current();
        return card ? card->message() : QString();
    }

    QString warehouse;
    Contact rana;
    // Owns the widget tree that the helpers return raw pointers into. Resetting or replacing the
    // page invalidates cards and dialogs obtained from it.
    std::unique_ptr<TillPage> page;
};

TEST_F(ScheduledTillTest, AQuickOrderForLaterIsScheduledAndTheTabEmptied)
{
    fillTab();
    // Keeps a handle on the tab from before the checkout, to tell a tab that was emptied from one
    // that was closed and replaced by a new one.
    const CartTab tab = page->tabs().active();
    page->quickCheckout();
    // Scheduling writes one event and no invoice: the sale is not booked until the order is
    // completed.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM order_events"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 0);
    EXPECT_EQ(page->tabs().active(), tab) << "the tab stays open";
    EXPECT_TRUE(page->tabs().activeCart().empty());
    EXPECT_FALSE(tab->customer || tab->scheduledTime);
    EXPECT_EQ(snack(), (QStringLiteral("POS Order #") + own001() + QStringLiteral(" scheduled for ")) +
                           ScheduledTimePicker::describe(QDateTime(QDate::currentDate().addDays(1), QTime(18, 30))));
    // The expected text above comes from describe() itself, so this fixed wording is what would
    // catch a change in how the time is described.
    EXPECT_TRUE(snack().contains(QStringLiteral("Tomorrow at ")));
    EXPECT_EQ(page->scheduledOrders().orders().totalCount(), 1);
    EXPECT_TRUE(page->scheduledPanel()->badge()->isVisible());
    EXPECT_EQ(page->scheduledPanel()->badge()->text(), QStringLiteral("1"));
    test::grabToPng(page.get(), QStringLiteral("scheduled_till_badge"));

    // Without a customer nothing is scheduled.
    fillTab(false);
    // The tab has a time but no customer, since the first order left it emptied. The order is
    // refused: the event count stays at 1 and the cart keeps its lines, so the cashier can add a
    // customer and try again.
    page->quickCheckout();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM order_events"), 1);
    EXPECT_EQ(snack(), QStringLiteral("Select a customer to schedule this order"));
    EXPECT_FALSE(page->tabs().activeCart().empty());
}

TEST_F(ScheduledTillTest, ShowInCalendarHandsTheScheduledOrderToTheCalendar)
{
    // The spy is attached before the order is placed, so a signal sent too early, while
    // scheduling, would be counted as well.
    QSignalSpy shown(&page->scheduledOrders(), &ScheduledOrdersTill::calendarRequested);
    fillTab();
    page->quickCheckout();
    ASSERT_NE(EnhancedSnackBar::current(), nullptr);
    auto* action = EnhancedSnackBar::current()->findChild<QPushButton*>(QStringLiteral("notificationAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Show in Calendar"));
    EXPECT_EQ(shown.count(), 0) << "nothing is handed over before the tap";
    action->click();
    ASSERT_EQ(shown.count(), 1);
    // The signal carries the order number first and the scheduled time second.
    EXPECT_EQ(shown.at(0).at(0).toString(), own001());
    EXPECT_EQ(shown.at(0).at(1).toDateTime(), QDateTime(QDate::currentDate().addDays(1), QTime(18, 30)));
}

TEST_F(ScheduledTillTest, TheCheckoutConfirmsAScheduledTabForLater)
{
    fillTab();
    page->openCheckout();
    auto* dialog = waitForDialog<CheckoutDialog>();
    ASSERT_NE(dialog, nullptr);
    // With a time set on the tab the same checkout dialog presents itself as scheduling, in its
    // title and on its main button.
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Schedule Order"));
    auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("checkoutComplete"));
    EXPECT_EQ(confirm->text(), QStringLiteral("Confirm"));
    confirm->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM order_events"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 0);
    EXPECT_TRUE(page->tabs().activeCart().empty());
}

TEST_F(ScheduledTillTest, InsideACashSessionTheScheduleShowsTheNumberItIsStoredUnder)
{
    db::SettingsCompanion settings;
    settings.id = 1;
    settings.requirePosSessionBeforeSelling = true;
    // Replaces the settings that SetUp stored under the same id, so selling now requires a cash
    // session.
    SettingsQueries(*db).upsertSettings(settings);
    (void)CashSessionService(*db).openSession(QStringLiteral("test"), 0);
    // A fresh page is needed to start with the new setting and the open session. The assignment
    // destroys SetUp's page after the new one has been constructed.
    page = std::make_unique<TillPage>(*db);
    page->resize(1200, 760);
    page->show();
    // Being loaded is not enough here: the test also waits until the page knows of the open
    // session, since the numbering under test depends on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isLoaded() && page->cashSessions().openSession(); }, 30000));
    fillTab();
    page->openCheckout();
    auto* dialog = waitForDialog<CheckoutDialog>();
    ASSERT_NE(dialog, nullptr);
    // Session sales are numbered "S01-..."; a scheduled order is not.
    auto* title = dialog->findChild<QLabel*>(QStringLiteral("checkoutTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->text().contains(QStringLiteral("#") + own001())) << title->text().toStdString();
    dialog->findChild<QPushButton*>(QStringLiteral("checkoutComplete"))->click();
    EXPECT_TRUE(snack().startsWith(QStringLiteral("POS Order #%1 scheduled").arg(own001()))) << snack().toStdString();
}

TEST_F(ScheduledTillTest, CompletingWithPayLaterStoresAnUnpaidDocumentWithItsStock)
{
    fillTab();
    // Turns the tab into a sales order, the type for which this test expects "Pay Later" among the
    // payment methods.
    page->tabs().editActive([](CartSession& s) { s.orderType = OrderType::salesOrder; });
    page->quickCheckout();
    ASSERT_EQ(page->scheduledOrders().orders().totalCount(), 1);

    ScheduledOrderCard* card = expandFirstCard();
    ASSERT_NE(card, nullptr);
    test::grabToPng(page.get(), QStringLiteral("scheduled_till_panel"));
    card->findChild<QToolButton*>(QStringLiteral("scheduledComplete"))->click();
    auto* methods = waitForDialog<PaymentMethodDialog>();
    ASSERT_NE(methods, nullptr);
    QStringList offered;
    // Gathers all option labels while choosing "Pay Later" on the way, so a missing option shows
    // up in the check below and not as a null pointer.
    for (auto* radio : methods->findChildren<QRadioButton*>(QStringLiteral("paymentMethodOption"))) {
        offered << radio->text();
        if (radio->text() == QLatin1String("Pay Later")) radio->click();
    }
    EXPECT_TRUE(offered.contains(QStringLiteral("Pay Later"))) << "offered for a sales order";
    methods->findChild<QPushButton*>(QStringLiteral("paymentMethodConfirm"))->click();
    auto* confirm = waitForDialog<ScheduledOrderCompleteDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->text().contains(QStringLiteral("scheduled sales order")));
    EXPECT_TRUE(confirm->text().contains(QStringLiteral("decrease inventory")));
    confirm->findChild<QPushButton*>(QStringLiteral("scheduledCompleteConfirm"))->click();

    // Fatal on a wrong count, because front() on the next line needs a row to exist.
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 1);
    const auto invoice = db->invoices().select().front();
    EXPECT_EQ(invoice.orderType, QStringLiteral("salesOrder"));
    EXPECT_EQ(invoice.paymentStatus, QStringLiteral("unpaid"));
    // Nothing has been paid yet, so the invoice names no payment method.
    EXPECT_FALSE(invoice.paymentMethod.has_value());
    // Two lines for three pieces: the tea added twice is one line with quantity 2. Both lines must
    // still point at their product.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = ? AND product_id IS NOT NULL",
                     {invoice.id}),
              2);
    // 10 - 2 tea = 8 and 10 - 1 cake = 9. The stock moves at completion, together with the
    // invoice.
    EXPECT_EQ(stockOf("tea"), 8);
    EXPECT_EQ(stockOf("cake"), 9);
    EXPECT_EQ(snack(), QStringLiteral("Sales Order completed successfully"));
    EXPECT_EQ(page->scheduledOrders().orders().totalCount(), 0);
    EXPECT_FALSE(page->scheduledPanel()->badge()->isVisible());
}

// An order completed from the till's panel is a sale of the cash session the
// till sells in, as its checkout's are; without an open session it joins none.
TEST_F(ScheduledTillTest, AnOrderCompletedFromThePanelJoinsTheOpenCashSession)
{
    // Without a session first: the one opened for the second case stays open.
    for (const bool inSession : {false, true}) {
        SCOPED_TRACE(inSession ? "inside a cash session" : "no cash session");
        // The old page goes before its rows are deleted beneath it; a new one is built below for
        // either case.
        page.reset();
        // Lines go before the invoices they refer to. The second round thereby starts without the
        // first round's invoice, so a count of 1 and front() both mean the order of this round.
        db->connection().execute("DELETE FROM invoice_lines");
        db->connection().execute("DELETE FROM invoices");
        // Stays empty in the round without a session, so the comparison at the end then expects an
        // invoice that has no session id.
        std::optional<QString> session;
        if (inSession) {
            db::SettingsCompanion settings;
            settings.id = 1;
            settings.requirePosSessionBeforeSelling = true;
            SettingsQueries(*db).upsertSettings(settings);
            session = CashSessionService(*db).openSession(QStringLiteral("test"), 0).id;
        }
        page = std::make_unique<TillPage>(*db);
        page->resize(1200, 760);
        page->show();
        // Comparing with inSession covers both rounds: one waits for the session to appear, the
        // other requires that there is none.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return page->isLoaded() && page->cashSessions().openSession().has_value() == inSession; }, 30000));
        fillTab();
        // Schedules the active tab directly, with a given number and time, so this test does not
        // depend on the checkout's own path.
        page->scheduledOrders().scheduleActive(QStringLiteral("001"), QDateTime(QDate::currentDate().addDays(1),
                                                                                 QTime(18, 30)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->scheduledOrders().orders().totalCount() == 1; }, 30000));

        ScheduledOrderCard* card = expandFirstCard();
        ASSERT_NE(card, nullptr);
        card->findChild<QToolButton*>(QStringLiteral("scheduledComplete"))->click();
        auto* methods = waitForDialog<PaymentMethodDialog>();
        ASSERT_NE(methods, nullptr);
        // No radio button is touched, so the order is completed with the method the dialog opens
        // with.
        methods->findChild<QPushButton*>(QStringLiteral("paymentMethodConfirm"))->click();
        auto* confirm = waitForDialog<ScheduledOrderCompleteDialog>();
        ASSERT_NE(confirm, nullptr);
        confirm->findChild<QPushButton*>(QStringLiteral("scheduledCompleteConfirm"))->click();

        ASSERT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 1);
        // Both sides are optional, so this checks the exact session id in one round and its
        // absence in the other.
        EXPECT_EQ(db->invoices().select().front().posSessionId, session);
    }
}

// The completion question in the program's language: its title, what it
// does to the stock, and its three answers as the cashier reads them.
// By keys: Return completes the order, as its filled button says, wherever
// the keys are in the dialog but on another of its buttons; Escape cancels.
TEST(ScheduledOrderCompleteDialogTest, ReturnCompletesAndEscapeCancels)
{
    test::applyTheme();
    using Answer = ScheduledOrderCompleteDialog::Answer;
    // Each row is one key press on a fresh dialog. A null focus name leaves the focus where the
    // dialog itself puts it on opening.
    const struct {
        const char* what;
        const char* focused;  // the button the keys are on, or none
        Qt::Key key;
        Answer answer;
    } cases[] = {
        {"Return as it opens", nullptr, Qt::Key_Return, Answer::complete},
        {"Enter as it opens", nullptr, Qt::Key_Enter, Answer::complete},
        {"Return on Print & Complete", "scheduledCompletePrint", Qt::Key_Return, Answer::printAndComplete},
        {"Return on Cancel", "scheduledCompleteCancel", Qt::Key_Return, Answer::cancelled},
        {"Escape", nullptr, Qt::Key_Escape, Answer::cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScheduledOrderCompleteDialog dialog(QStringLiteral("POS Order #7 - Rana"), OrderType::posOrder, QStringLiteral("Cash"));
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        dialog.activateWindow();
        // Keyboard focus needs an active window; without this wait the key could be sent before
        // the dialog has a focus widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        if (c.focused) dialog.findChild<QPushButton*>(QString::fromLatin1(c.focused))->setFocus(Qt::TabFocusReason);
        // The key goes to the widget that has the focus, as a real key press would, and to the
        // dialog itself if none has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, c.key);
        // Exactly one finished signal shows that the key closed the dialog, and closed it once;
        // the answer is checked separately.
        EXPECT_EQ(finished.count(), 1) << "the key left the dialog open";
        EXPECT_EQ(dialog.result(), c.answer);
    }
}

// By keys: Return on a button of the cancel question presses it (Confirm
// with the reason typed, Cancel without an answer); Return in the reason is a new line.
TEST(ScheduledOrderCancelDialogTest, ReturnPressesTheButtonTheKeysAreOn)
{
    test::applyTheme();
    for (const char* button : {"scheduledCancelConfirm", "scheduledCancelKeep"}) {
        SCOPED_TRACE(button);
        ScheduledOrderCancelDialog dialog(QStringLiteral("POS Order #7 - Rana"));
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.reasonField()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(dialog.reasonField(), QStringLiteral("late"));
        // This Return goes into the text, so the reason is now "late" followed by a line break and
        // the question stays open.
        QTest::keyClick(dialog.reasonField(), Qt::Key_Return);
        EXPECT_EQ(finished.count(), 0) << "Return in the reason closed the question";
        auto* target = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(finished.count(), 1) << "Return on the button did nothing";
        const bool confirming = QLatin1String(button) == QLatin1String("scheduledCancelConfirm");
        // The result is optional: confirming yields the reason, while keeping the order yields no
        // value at all, which differs from an empty reason.
        EXPECT_EQ(dialog.result().has_value(), confirming);
        // Trimmed because the Return pressed in the field left a line break after "late".
        if (confirming && dialog.result()) EXPECT_EQ(dialog.result()->trimmed(), QStringLiteral("late"));
    }
}

// Checks the wording in two languages and both stock directions: a purchase order adds to the
// inventory, a till order takes from it. The Arabic case also expects a right-to-left layout.
TEST(ScheduledOrderCompleteDialogTest, SpeaksTheProgramsLanguage)
{
    test::applyTheme();
    const struct {
        const char* locale;
        OrderType type;
        const char* title;
        const char* stock;
        const char* buttons[3];
        Qt::LayoutDirection direction;
    } cases[] = {
        {"en", OrderType::purchaseOrder, "Complete Scheduled Order", "and increase inventory.",
         {"Cancel", "Print & Complete", "Complete Order"}, Qt::LeftToRight},
        {"ar", OrderType::posOrder, "إكمال الطلب المجدول", "وتقليل المخزون.",
         {"إلغاء", "طباعة وإكمال", "إكمال الطلب"}, Qt::RightToLeft},
    };
    for (const auto& c : cases) {
        // The language is set before the dialog is constructed, so its texts and direction are
        // built in that language.
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        ScheduledOrderCompleteDialog dialog(QStringLiteral("POS Order #7 - Rana"), c.type, QStringLiteral("Cash"));
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_TRUE(dialog.text().contains(QString::fromUtf8(c.stock))) << dialog.text().toStdString();
        EXPECT_EQ(dialog.layoutDirection(), c.direction);
        QStringList shown;
        for (const char* name : {"scheduledCompleteCancel", "scheduledCompletePrint", "scheduledCompleteConfirm"}) {
            auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            // "&&" is drawn as one "&"; a lone "&" marks a shortcut and is not drawn.
            QString text = button->text();
            // The control character holds the place of "&&" while lone ampersands are removed;
            // otherwise the removal would take the visible one too. "Print && Complete" thus
            // becomes "Print & Complete".
            shown << text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(u'\x01', u'&');
        }
        EXPECT_EQ(shown, (QStringList{QString::fromUtf8(c.buttons[0]), QString::fromUtf8(c.buttons[1]),
                                      QString::fromUtf8(c.buttons[2])}));
        dialog.adjustSize();
        test::grabToPng(&dialog, QStringLiteral("scheduled_complete_dialog_") + QLatin1String(c.locale));
    }
    // The locale service is one instance for the whole process, and other tests here compare
    // English texts, so English is restored.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// "Print & Complete" stores the document first, then prints its receipt under
// the number the document got; the message says so only when it printed.
TEST_F(ScheduledTillTest, PrintAndCompletePrintsTheStoredOrdersReceipt)
{
    const struct {
        bool printed;
        const char* message;
    } cases[] = {
        {true, "Receipt printed. POS Order completed successfully"},
        {false, "POS Order completed successfully"},  // the print was cancelled
    };
    // Collects receipts over both rounds, so its size also tells how many orders have been
    // completed so far.
    std::vector<Receipt> printed;
    for (const auto& c : cases) {
        // Stands in for the printer: it records the receipt and answers at once with a finished
        // future, true for printed and false for cancelled.
        page->scheduledOrders().setReceiptPrinter([&printed, answer = c.printed](const Receipt& receipt) {
            printed.push_back(receipt);
            return QtFuture::makeReadyFuture(answer);
        });
        fillTab();
        page->quickCheckout();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->scheduledOrders().orders().totalCount() == 1; }, 30000));
        ScheduledOrderCard* card = expandFirstCard();
        ASSERT_NE(card, nullptr);
        card->findChild<QToolButton*>(QStringLiteral("scheduledComplete"))->click();
        auto* methods = waitForDialog<PaymentMethodDialog>();
        ASSERT_NE(methods, nullptr);
        methods->findChild<QPushButton*>(QStringLiteral("paymentMethodConfirm"))->click();
        auto* confirm = waitForDialog<ScheduledOrderCompleteDialog>();
        ASSERT_NE(confirm, nullptr);
        auto* print = confirm->findChild<QPushButton*>(QStringLiteral("scheduledCompletePrint"));
        ASSERT_NE(print, nullptr);
        // As shown: "&&" is one "&", a lone "&" marks a shortcut and is not drawn.
        QString shown = print->text();
        shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(u'\x01', u'&');
        EXPECT_EQ(shown, QStringLiteral("Print & Complete"));
        test::grabToPng(confirm, QStringLiteral("scheduled_till_complete_dialog"));
        print->click();

        const std::size_t done = printed.size();
        // One invoice per receipt handed over: 1 after the first round, 2 after the second. The
        // second round's print is cancelled, yet its document is stored all the same.
        ASSERT_EQ(scalar("SELECT COUNT(*) FROM invoices"), qint64(done));
        ASSERT_FALSE(printed.empty());
        const Receipt& receipt = printed.back();
        // Two invoices exist in the second round, so the one with the highest id is taken as the
        // one just stored.
        const auto invoice = db->invoices().select(QStringLiteral("ORDER BY id DESC")).front();
        EXPECT_EQ(receipt.receiptNumber, invoice.orderNumber);
        // Two items, as the two teas share one; the receipt also keeps the time the order was
        // scheduled for.
        EXPECT_EQ(receipt.items.size(), 2u);
        EXPECT_EQ(receipt.scheduledTime, QDateTime(QDate::currentDate().addDays(1), QTime(18, 30)));
        // The message depends on the printer's answer, which arrives through a future, so it is
        // waited for and not read at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return snack() == QLatin1String(c.message); }, 30000)) << snack().toStdString();
    }
    EXPECT_EQ(printed.size(), 2u);
}

TEST_F(ScheduledTillTest, CancellingMarksTheOrderCancelledAndDismissingChangesNothing)
{
    fillTab();
    page->quickCheckout();
    ScheduledOrderCard* card = expandFirstCard();
    ASSERT_NE(card, nullptr);
    card->findChild<QToolButton*>(QStringLiteral("scheduledCancel"))->click();
    auto* dialog = waitForDialog<ScheduledOrderCancelDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("scheduledCancelText"))
                    ->text()
                    .contains(QStringLiteral("\"POS Order #%1 - Rana\"").arg(own001())));
    dialog->findChild<QPushButton*>(QStringLiteral("scheduledCancelKeep"))->click();
    // Lets pending events from the closing dialog run before checking that the order is still
    // listed.
    QApplication::processEvents();
    EXPECT_EQ(page->scheduledOrders().orders().totalCount(), 1);

    // The dismissed dialog must be gone first, or waitForDialog below could return it instead of
    // the second one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<ScheduledOrderCancelDialog*>() == nullptr; }, 30000));
    card = expandFirstCard();
    card->findChild<QToolButton*>(QStringLiteral("scheduledCancel"))->click();
    auto* second = waitForDialog<ScheduledOrderCancelDialog>();
    ASSERT_NE(second, nullptr);
    // A reason is not required: confirming with the field left empty still cancels the order.
    second->findChild<QPushButton*>(QStringLiteral("scheduledCancelConfirm"))->click();  // empty reason
    EXPECT_EQ(snack(), QStringLiteral("Order cancelled"));
    // Cancelling keeps the event row and marks it. The order leaves the panel's list and no
    // invoice is written.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM order_events WHERE is_cancelled = 1"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 0);
    EXPECT_EQ(page->scheduledOrders().orders().totalCount(), 0);
}

// The picker's clock takes a time as staff type it: over the whole box (as
// a Tab into it leaves it), from its hours, or into the minutes clicked.
TEST(ScheduledTimePickerTest, TheClockTakesATimeTypedWholeFromItsHoursOrIntoItsMinutes)
{
    struct Case {
        const char* name;
        QDateTimeEdit::Section section;  // NoSection: the whole box selected
        const char* typed;
        QTime expected;
    };
    // The picker opens at 09:00. Typing "45" into the minutes must keep that hour and give 09:45,
    // while the other rows replace hours and minutes; "0815" has to be split into 08:15 without a
    // colon.
    const Case cases[] = {
        {"whole box", QDateTimeEdit::NoSection, "15:30", QTime(15, 30)},
        {"whole box, no colon", QDateTimeEdit::NoSection, "0815", QTime(8, 15)},
        {"hours", QDateTimeEdit::HourSection, "15:30", QTime(15, 30)},
        {"minutes", QDateTimeEdit::MinuteSection, "45", QTime(9, 45)},
    };
    const QDate tomorrow = QDate::currentDate().addDays(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScheduledTimePicker picker(QDateTime(tomorrow, QTime(9, 0)));
        picker.show();
        auto* clock = picker.findChild<QTimeEdit*>(QStringLiteral("scheduledClock"));
        ASSERT_TRUE(clock);
        clock->setFocus();
        // Whatever taking the focus does to the selection happens here, before the test makes its
        // own.
        QCoreApplication::processEvents();
        auto* line = clock->findChild<QLineEdit*>();
        ASSERT_TRUE(line);
        if (c.section == QDateTimeEdit::NoSection) line->selectAll();
        else clock->setSelectedSection(c.section);
        // Typed key by key into the clock, so its own key handling is exercised, which setting the
        // text or time directly would bypass.
        for (const QChar k : QString::fromLatin1(c.typed))
            QTest::keyClick(clock, k.toLatin1());
        // The confirmation reads the clock and leaves either a result or an error text, which the
        // next check prints if the time was refused.
        picker.confirm();
        ASSERT_TRUE(picker.result().has_value()) << picker.errorText().toStdString();
        EXPECT_EQ(*picker.result(), QDateTime(tomorrow, c.expected));
    }
}

// On the Arabic till the picker's clock reads hours first in Western digits,
// as the scheduled orders page's does, and a typed time is stored as typed
// (12:18 showed "١٨:١٢" and a typed 20:30 read "٣٠:٢٠"); its month starts on
// Monday with Western day numbers in both languages.
TEST(ScheduledTimePickerTest, TheArabicClockReadsAndStoresHoursFirst)
{
    const QDate tomorrow = QDate::currentDate().addDays(1);
    // Both languages go through the same expectations, so the clock and the day numbers must not
    // differ between them.
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        ScheduledTimePicker picker(QDateTime(tomorrow, QTime(12, 18)));
        picker.show();
        auto* clock = picker.findChild<QTimeEdit*>(QStringLiteral("scheduledClock"));
        auto* days = picker.findChild<QCalendarWidget*>(QStringLiteral("scheduledDay"));
        ASSERT_TRUE(clock && days);
        EXPECT_EQ(clock->text(), QStringLiteral("12:18"));
        EXPECT_EQ(days->firstDayOfWeek(), Qt::Monday);
        // Formatting 17 with the calendar's own locale shows which digits it uses; Arabic-Indic
        // digits would give a different string.
        EXPECT_EQ(days->locale().toString(17), QStringLiteral("17")) << "Western day numbers";
        clock->setFocus();
        QCoreApplication::processEvents();
        auto* line = clock->findChild<QLineEdit*>();
        ASSERT_TRUE(line);
        line->selectAll();
        for (const QChar k : QStringLiteral("20:30")) QTest::keyClick(clock, k.toLatin1());
        // The display is checked before confirming and the stored time after it, so a swap of
        // hours and minutes is caught in either place.
        EXPECT_EQ(clock->text(), QStringLiteral("20:30"));
        picker.confirm();
        ASSERT_TRUE(picker.result().has_value()) << picker.errorText().toStdString();
        EXPECT_EQ(*picker.result(), QDateTime(tomorrow, QTime(20, 30)));
    }
    // Leaves the shared locale service in English for the tests that run later in the same
    // process.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

}  // namespace
}  // namespace orvo
