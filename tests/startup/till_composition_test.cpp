// The till as the program's own composition makes it, over a signed-in
// user's real business file: its switches and settings come from the
// feature switches, the restaurant settings and the POS settings; a dine-in
// order without a table is refused on both ways of placing it; returns,
// product details, purchase costs and the embedded tables view are reached
// from it; a product saved elsewhere reaches its open lines.
#include "app/data/data_service.h"
#include "app/features/pos/services/invoice_editing.h"
#include "app/core/app_logger.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/data_service/product_data_service.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/settings_tables.h"
#include "app/features/core/feature_manager.h"
#include "app/features/calendar/pages/calendar_page.h"
#include "app/features/documents/pages/invoice_details_page.h"
#include "app/features/documents/widgets/original_invoice_search_dialog.h"
#include "app/features/documents/widgets/return_refund_dialog.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/cash_session_service.h"
#include "app/features/pos/widgets/cart_sidebar.h"
#include "app/features/pos/widgets/checkout_dialog.h"
#include "app/features/pos/widgets/delivery_order_details_dialog.h"
#include "app/features/pos/widgets/pos_content.h"
#include "app/features/pos/widgets/scheduled_orders_till.h"
#include "app/features/pos/widgets/table_dialogs.h"
#include "app/features/pos/widgets/table_selector.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/features/restaurant/pages/tables_management_content.h"
#include "app/features/restaurant/pages/till_tables_link.h"
#include "app/data/tables/restaurant_tables.h"
#include "app/features/restaurant/services/restaurant_table_settings_service.h"
#include "app/features/settings/pages/pos_settings_page_state.h"
#include "app/l10n/locale_service.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"
#include "app/providers/auth_provider.h"
#include "app/services/layout/sidebar_settings_service.h"
#include "app/services/kitchen/kitchen_display_launcher.h"
#include "app/services/money/currency_service.h"
#include "app/services/money/pos_display_settings.h"
#include "app/services/startup/injection_container.h"
#include "app/startup/composition.h"
#include "app/startup/till_composition.h"
#include "app/startup/till_table_order.h"
#include "app/theme/theme_manager.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/info_tile.h"
#include "app/widgets/navigator.h"
#include "app/widgets/notification_card.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "tests/startup/composed_till.h"
#include "tests/startup/composition_fixture.h"
#include "tests/support/temp_env.h"
#include "tests/support/try_wait.h"
#include "tests/support/temp_preferences.h"
#include "tests/support/try_wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>

namespace orvo {
namespace {

QString tillSnack()
{
    NotificationCard* card = EnhancedSnackBar::current();
    return card ? card->message() : QString();
}

class TillCompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        localData = std::make_unique<test::ScopedEnv>("LOCALAPPDATA", dir.path().toUtf8());
        AppLogger::resetForTesting();
        AppLogger::initialize();
        // As a sign-in opens the user's file: money and display settings read from it.
        reinitializeDatabaseForUser(QStringLiteral("cashier"));
        CurrencyService::updateSettings(QStringLiteral("USD"), 89500);
        test::composeOnce();
        auto tea = db::ProductsCompanion::insert(kTea, QStringLiteral("Saffron Tea"), 4, 1);
        tea.stockQty = 10;
        tea.displayStockQty = 10;
        tea.barcode = QStringLiteral("7001");
        (void)db().products().insert(tea);
        // The settings row the POS settings page keeps.
        PosSettingsPageState settings([]() -> AppDatabase& { return AppDatabase::getInstance(); });
        ASSERT_TRUE(settings.load());
        ASSERT_TRUE(settings.save().saved);
        // Selling without a cash session, as the cases here do.
        db().connection().execute("UPDATE settings SET require_pos_session_before_selling = 0", {});
    }
    void TearDown() override
    {
        delete holder.release();
        test::settleCompositionLoads();
        AppDatabase::closeDatabase();
        MoneySettings::resetForTesting();
        AppLogger::resetForTesting();
        localData.reset();
    }

    static AppDatabase& db() { return AppDatabase::getInstance(); }
    static qint64 count(const char* sql)
    {
        const auto value = db().connection().queryValue(sql, {});
        return value ? value->integer() : -1;
    }

    static void setSwitch(const char* feature, bool on)
    {
        db().connection().execute("DELETE FROM schema_features WHERE feature_name = ?", {QString::fromLatin1(feature)});
        auto row = db::SchemaFeaturesCompanion::insert(QString::fromLatin1(feature));
        row.isEnabled = on;
        (void)db().schemaFeatures().insert(row);
        FeatureManager::instance().initialize();
        FeatureManager::instance().refreshAllFeatureStates();
    }
    static void setReturns(bool returns, bool unreferenced)
    {
        db().connection().execute("UPDATE settings SET enable_pos_returns = ?, allow_unreferenced_returns = ?",
                                  {returns, unreferenced});
    }

    // The till the main window's "pos" key makes, shown and loaded.
    TillPage* makeTill() { return test::showComposedTill(holder, home); }
    static Product tea(TillPage& till) { return *till.catalogue().productById(QString::fromLatin1(kTea)); }
    static CartSidebar& sidebarOf(TillPage& till) { return *till.findChild<CartSidebar*>(); }

    static constexpr char kTea[] = "product-tea";

    QTemporaryDir dir;
    test::TempPreferences preferences;
    std::unique_ptr<test::ScopedEnv> localData;
    HomeController home{&Composition::readHomeFeatureFlags};
    std::unique_ptr<Navigator> holder;
};

// "Show in Calendar" after scheduling hands the order and its day to the
// calendar page the main window makes, showing orders only.
TEST_F(TillCompositionTest, ShowInCalendarHandsTheScheduledOrderToTheCalendarPage)
{
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    const QDateTime when(QDate::currentDate().addDays(1), QTime(18, 30));
    emit till->scheduledOrders().calendarRequested(QStringLiteral("order-7"), when);
    const auto factory = PageRegistry::logicalPage(pageKeys::calendar.name());
    ASSERT_TRUE(factory);
    std::unique_ptr<QWidget> made(factory->factory(home));
    auto* calendar = qobject_cast<CalendarPage*>(made.get());
    ASSERT_TRUE(calendar);
    calendar->show();
    ORVO_TRY_COMPARE(calendar->controller().highlightOrderId(), std::optional<QString>(QStringLiteral("order-7")));
    EXPECT_TRUE(calendar->controller().selection().ordersOnly);
    EXPECT_EQ(calendar->controller().selectedDay(), when.date());
    calendar->controller().clearHighlight();
}

// Its main window closing (the window or a sign-out) stores the till's
// drafts while the user's file is still open; another window closing does not.
TEST_F(TillCompositionTest, TheTillStoresItsDraftsWhenItsOwnWindowCloses)
{
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    QSignalSpy saves(&till->tabs(), &CartTabs::saveStarted);
    HomeController otherWindow{&Composition::readHomeFeatureFlags};
    otherWindow.announceClosing();
    EXPECT_EQ(saves.count(), 0);
    home.announceClosing();
    EXPECT_EQ(saves.count(), 1);
}

TEST_F(TillCompositionTest, TheTillsSwitchesComeFromTheProgramsSettings)
{
    struct Case {
        const char* name;
        bool kitchen, tables, requireTable, returns, unreferenced, tickets;
        TillSettings expected;
    };
    const Case cases[] = {
        {"all off", false, false, false, false, false, false, {}},
        {"kitchen display", true, false, false, false, false, false, {true, false, false, false}},
        {"table required", false, true, true, false, false, false,
         {false, true, false, false, false, /*tables*/ true, false}},
        {"returns", false, false, false, true, false, false, {false, false, true, false}},
        {"returns without original", true, true, true, true, true, false,
         {true, true, true, true, false, /*tables*/ true, false}},
        {"preparation tickets", false, false, false, false, false, true,
         {false, false, false, false, false, false, /*tickets*/ true}},
        // Stored by an older program or a sync: not a return kind of its own.
        {"unreferenced without returns", false, false, false, false, true, false, {}},
    };
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSwitch("kitchen_display", c.kitchen);
        setSwitch("tables_management", c.tables);
        setSwitch("preparation_printer", c.tickets);
        RestaurantTableSettingsService().setRequireTableForDineIn(c.requireTable);
        setReturns(c.returns, c.unreferenced);
        EXPECT_TRUE(till->settings() == c.expected);
        // Off means hidden: the order-type menu offers no return.
        till->refresh();
        EXPECT_EQ(sidebarOf(*till).inputs().enablePosReturns, c.expected.enablePosReturns);
        EXPECT_EQ(bool(sidebarOf(*till).inputs().onOpenReturnFromPos), c.expected.enablePosReturns);
    }
}

// The scheduled orders page stores a completed order as a sale of the cash
// session the composition reads: the signed-in user's open one, whether or
// not the business requires one before selling.
TEST_F(TillCompositionTest, TheOpenCashSessionIsTheSignedInUsersWhateverTheRule)
{
    const auto rule = [](bool on) {
        db().connection().execute("UPDATE settings SET require_pos_session_before_selling = ?", {on});
    };
    rule(true);
    EXPECT_EQ(TillComposition::openCashSessionId(), std::nullopt) << "none open yet";
    const auto user = UserSession::current();
    const std::optional<QString> name = user ? std::optional<QString>(user->username()) : std::nullopt;
    const db::PosSession opened = CashSessionService(db()).openSession(name, 50.0);
    EXPECT_EQ(TillComposition::openCashSessionId(), std::optional<QString>(opened.id));
    rule(false);
    EXPECT_EQ(TillComposition::openCashSessionId(), std::optional<QString>(opened.id)) << "the open drawer stays the till's";
}

TEST_F(TillCompositionTest, ADineInOrderWithoutATableIsRefusedOnBothWaysAndAKitchenOrderWaitsOnTheBoard)
{
    setSwitch("tables_management", true);
    setSwitch("kitchen_display", true);
    RestaurantTableSettingsService().setRequireTableForDineIn(true);
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    till->addToCart(tea(*till));

    till->quickCheckout();
    EXPECT_EQ(tillSnack(), QStringLiteral("Please select a table for this dine-in order."));
    till->openCheckout();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(till->findChildren<CheckoutDialog*>().isEmpty()) << "the checkout did not open";
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), 0);
    EXPECT_EQ(till->tabs().activeCart().size(), 1u) << "the cart is kept";

    // Without the requirement the same order goes through; a counter sale
    // without a table is no kitchen order, unless the cashier sends it.
    RestaurantTableSettingsService().setRequireTableForDineIn(false);
    till->quickCheckout();
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE preparation_status IS NOT NULL"), 0);
    till->addToCart(tea(*till));
    till->tabs().editActive([](CartSession& s) { s.sendToKitchenDisplay = true; });
    till->quickCheckout();
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE preparation_status = 'new'"), 1);
}

// A kitchen display shows one user's orders: the sign-out that ends the
// user's session ends the display started for them.
TEST_F(TillCompositionTest, ASignOutEndsTheKitchenDisplayOfTheUser)
{
    const QString program = dir.filePath(QStringLiteral("kitchen-window"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 600\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(KitchenDisplayLauncher::tryCreateKitchenDisplayWindow(program));
    const auto pid = KitchenDisplayLauncher::runningProcessId(QStringLiteral("cashier"));
    ASSERT_TRUE(pid.has_value());

    emit test::compositionServices().auth->signedOut();
    EXPECT_FALSE(KitchenDisplayLauncher::runningProcessId(QStringLiteral("cashier")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(pid_t(*pid), 0) != 0; }, 10000)) << *pid << " still runs";
}

// What a sync pulls reaches the open till: a customer made on another
// device is offered, and a product archived there marks the cart line; the
// quick order then asks before anything is stored, and "Sell as Custom
// Lines" sells it by name and price without moving stock.
TEST_F(TillCompositionTest, APulledCustomerIsOfferedAndAPulledArchiveIsCaughtAtCheckout)
{
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    till->addToCart(tea(*till));
    {
        // As the sync worker writes on its own connection, then announces on the window's.
        sql::Connection worker(db().connection().path());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        worker.execute("INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES ('contact-nadia', 'Nadia', ?, 1)", {now});
        worker.execute("UPDATE products SET deleted_at = ? WHERE id = ?", {now, QString::fromLatin1(kTea)});
    }
    {
        sql::Transaction announce(db().connection(), sql::Transaction::Mode::deferred);
        db().connection().markChanged(QStringLiteral("contacts"));
        db().connection().markChanged(QStringLiteral("products"));
        announce.commit();
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& contacts = till->customers();
            return std::any_of(contacts.begin(), contacts.end(), [](const Contact& c) { return c.name == QLatin1String("Nadia"); });
        },
        10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return till->tabs().activeCart().front()->productUnavailable; }, 10000));

    till->quickCheckout();
    QPointer<QMessageBox> prompt;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            prompt = till->window()->findChild<QMessageBox*>(QStringLiteral("unavailableLinesPrompt"));
            return prompt && prompt->isVisible();
        },
        10000));
    EXPECT_TRUE(prompt->text().contains(QStringLiteral("Saffron Tea")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), 0) << "nothing stored before the cashier chose";
    auto* custom = prompt->findChild<QPushButton*>(QStringLiteral("sellUnavailableAsCustom"));
    ASSERT_TRUE(custom);
    custom->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return count("SELECT COUNT(*) FROM invoices") == 1; }, 10000));
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoice_lines WHERE product_id IS NULL AND product_name = 'Saffron Tea'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoice_lines WHERE product_id IS NOT NULL"), 0);
    EXPECT_EQ(count("SELECT stock_qty FROM products WHERE id = 'product-tea'"), 10) << "no stock moved";
}

// An order for later that a sync pulls (taken on another till) is on the
// open till's Scheduled panel without a restart, and leaves it once a pull
// brings its completion there: another till's panel had kept showing it
// open, and the order taken there never showed until the program restarted.
TEST_F(TillCompositionTest, OrdersForLaterPulledOrCompletedElsewhereReachTheOpenTillsPanel)
{
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !till->scheduledOrders().isLoading(); }, 10000));
    ASSERT_EQ(till->scheduledOrders().orders().totalCount(), 0);
    const auto pulled = [&](const char* sql) {
        // As the sync worker writes on its own connection, then announces on the window's.
        {
            sql::Connection worker(db().connection().path());
            worker.execute(sql, {QDateTime::currentSecsSinceEpoch()});
        }
        sql::Transaction announce(db().connection(), sql::Transaction::Mode::deferred);
        db().connection().markChanged(QStringLiteral("order_events"));
        announce.commit();
    };
    pulled("INSERT INTO order_events (title, event_date_time, total, items, updated_at, is_pushed) "
           "VALUES ('Cake for Rana', strftime('%s', 'now') + 86400, 12.5, '[]', ?, 1)");
    EXPECT_TRUE(QTest::qWaitFor([&] { return till->scheduledOrders().orders().totalCount() == 1; }, 10000))
        << "the pulled order is not on the panel";
    pulled("UPDATE order_events SET is_completed = 1, order_number = 'AB-001', updated_at = ?");
    EXPECT_TRUE(QTest::qWaitFor([&] { return till->scheduledOrders().orders().totalCount() == 0; }, 10000))
        << "the order completed elsewhere is still offered";
}

// Answers the first return dialog that opens: one unit of the tea, then "Create".
void returnOneTeaOnceAsked(const QString& productId)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, productId] {
        auto* dialog = qobject_cast<ReturnRefundDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->returnableQuantities().isEmpty()) return;
        poll->stop();
        poll->deleteLater();
        if (!dialog->allowedReturnTypes().empty()) dialog->selectReturnType(dialog->allowedReturnTypes().front());
        dialog->setReturnQuantity(productId, 1);
        dialog->createButton()->click();
        // A dialog that refused is closed so the test reads what it said.
        QTimer::singleShot(5000, dialog, [dialog] { dialog->reject(); });
    });
    poll->start();
}

TEST_F(TillCompositionTest, AReturnStartedAtTheTillStoresTheReturnAndPutsTheStockBack)
{
    setReturns(true, false);
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    till->addToCart(tea(*till));
    till->addToCart(tea(*till));
    const qint64 before = 10;  // the product's own count, taken by its warehouse row
    till->quickCheckout();
    ASSERT_EQ(count("SELECT COUNT(*) FROM invoices"), 1);
    const char* stock = "SELECT COALESCE(SUM(display_stock_quantity), 0) FROM warehouse_stock WHERE product_id = 'product-tea'";
    const qint64 sold = count(stock);
    EXPECT_EQ(sold, before - 2);

    till->refresh();
    ASSERT_TRUE(sidebarOf(*till).inputs().onOpenReturnFromPos);
    sidebarOf(*till).inputs().onOpenReturnFromPos();
    OriginalInvoiceSearchDialog* search = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (search = till->findChild<OriginalInvoiceSearchDialog*>()) && !search->isLoading(); }, 30000));
    EXPECT_EQ(search->unreferencedButton() != nullptr && search->unreferencedButton()->isVisibleTo(search), false)
        << "returns without an original are off";
    ASSERT_EQ(search->filteredInvoices().size(), 1u);
    returnOneTeaOnceAsked(QString::fromLatin1(kTea));
    search->selectInvoice(0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE order_type = 'salesReturn'"), 1);
    EXPECT_EQ(count(stock), sold + 1) << "one unit back in the till's warehouse";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !till->findChild<OriginalInvoiceSearchDialog*>(); }, 10000))
        << "the search closes once the return is stored";
}

// Delivery orders come with the online shop's switch: the till offers the
// type only while it is on, and completing one for a customer with an
// address asks the delivery details before anything is stored; the answer is
// stored with the sale.
TEST_F(TillCompositionTest, ADeliveryOrderComesWithTheOnlineShopAndItsDetailsAreStoredWithTheSale)
{
    setSwitch("ecommerce", false);
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    EXPECT_FALSE(sidebarOf(*till).inputs().offerDeliveryOrders);
    setSwitch("ecommerce", true);
    till->refresh();
    ASSERT_TRUE(sidebarOf(*till).inputs().offerDeliveryOrders);

    Contact buyer;
    buyer.id = QStringLiteral("contact-rana");
    buyer.name = QStringLiteral("Rana Haddad");
    buyer.address = QStringLiteral("12 Palm Street");
    buyer.isCustomer = true;
    (void)ContactDataService(db()).addContact(buyer);
    till->addToCart(tea(*till));
    till->tabs().editActive([&](CartSession& s) { s.customer = buyer; });
    sidebarOf(*till).inputs().onOrderTypeChanged(OrderType::deliveryOrder);
    ASSERT_EQ(till->tabs().active()->orderType, OrderType::deliveryOrder);

    till->quickCheckout();
    DeliveryOrderDetailsDialog* form = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (form = till->findChild<DeliveryOrderDetailsDialog*>()) && form->isVisible(); },
                                10000));
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), 0) << "nothing is stored while the details are asked";
    form->findChild<QPushButton*>(QStringLiteral("deliveryTypeFast"))->click();
    form->findChild<QPushButton*>(QStringLiteral("deliveryCreate"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("SELECT COUNT(*) FROM delivery_orders") == 1; }, 10000));
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE order_type = 'deliveryOrder' AND customer_id = 'contact-rana'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM delivery_orders d JOIN invoices i ON i.id = d.invoice_id "
                    "WHERE d.delivery_type = 'Fast' AND d.number_of_bags = 1 AND i.payment_method = 'COD'"),
              1);
    EXPECT_TRUE(till->tabs().activeCart().empty()) << "a fresh tab takes the sold one's place";
}

TEST_F(TillCompositionTest, APurchaseCostSavedAtTheTillIsTheProductsCostAndASavedProductReachesOpenLines)
{
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    till->tabs().editActive([](CartSession& tab) { tab.orderType = OrderType::purchaseOrder; });
    till->addToCart(tea(*till));
    till->refresh();
    CartSidebar& sidebar = sidebarOf(*till);
    sidebar.inputs().onChangeItemPrice(till->tabs().activeCart().front(), 2.5);
    auto* saveAll = sidebar.findChild<QToolButton*>(QStringLiteral("cartSaveAllCosts"));
    ASSERT_TRUE(saveAll);
    ASSERT_TRUE(saveAll->isVisibleTo(&sidebar)) << "the line's cost differs from the product's";
    saveAll->click();
    const auto stored = db().products().findByKey(QString::fromLatin1(kTea));
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->cost, 2.5);
    // Said once the disk confirmed the write.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tillSnack() == QStringLiteral("Cost updated for Saffron Tea"); }, 10000))
        << tillSnack().toStdString();
    const CartLine line = till->tabs().activeCart().front();
    EXPECT_DOUBLE_EQ(line->product.cost, 2.5);
    EXPECT_EQ(line->overridePrice, 2.5) << "the line keeps its cost";

    // The line editor's own save stores the next cost.
    sidebar.inputs().onChangeItemPrice(till->tabs().activeCart().front(), 3.0);
    sidebar.toggleLine(till->tabs().activeCart().front());
    auto* saveOne = sidebar.findChild<QToolButton*>(QStringLiteral("cartLineSaveCost"));
    ASSERT_TRUE(saveOne);
    ASSERT_TRUE(saveOne->isVisibleTo(&sidebar));
    saveOne->click();
    EXPECT_DOUBLE_EQ(db().products().findByKey(QString::fromLatin1(kTea))->cost, 3.0);

    // The product page saves a new name and price: the open line follows, its quantity and cost kept.
    Product renamed = tea(*till);
    renamed.name = QStringLiteral("Saffron Tea 250 g");
    renamed.price = 5;
    ProductDataService(db()).updateProduct(renamed, false);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return till->tabs().activeCart().front()->product.name == QLatin1String("Saffron Tea 250 g"); }, 10000));
    EXPECT_DOUBLE_EQ(till->tabs().activeCart().front()->product.price, 5);
    EXPECT_EQ(till->tabs().activeCart().front()->quantity, 1);
    EXPECT_EQ(till->tabs().activeCart().front()->overridePrice, 3.0);
}

TEST_F(TillCompositionTest, ProductDetailsOpenFromTheGridThroughTheRegistry)
{
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    ASSERT_TRUE(till->content()->inputs().onEditProduct);
    till->content()->inputs().onEditProduct(tea(*till));
    auto* details = qobject_cast<ProductDetailsPage*>(holder->currentPage());
    ASSERT_TRUE(details);
    EXPECT_EQ(details->options().product.id, QLatin1String(kTea));
    test::settleCompositionLoads();
}

// On a screen shorter than the information tab the program's product page
// scrolls the tab: the price tile keeps its height and shows the stored price.
TEST_F(TillCompositionTest, ProductDetailsInAShortWindowShowTheStoredPrice)
{
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    till->content()->inputs().onEditProduct(tea(*till));
    auto* details = qobject_cast<ProductDetailsPage*>(holder->currentPage());
    ASSERT_TRUE(details);
    holder->resize(1000, 560);
    ASSERT_TRUE(QTest::qWaitFor([&] { return holder->height() == 560 && details->height() <= 560; }, 5000));
    auto* price = details->findChild<QLineEdit*>(QStringLiteral("product_price"));
    ASSERT_TRUE(price);
    InfoTile* tile = nullptr;
    for (QWidget* up = price->parentWidget(); !tile && up; up = up->parentWidget()) tile = qobject_cast<InfoTile*>(up);
    ASSERT_TRUE(tile);
    EXPECT_GE(tile->height(), tile->minimumSizeHint().height());
    EXPECT_EQ(tile->shownValue(), QStringLiteral("$4.00")) << "the stored price in the main currency";
    test::settleCompositionLoads();
}

TEST_F(TillCompositionTest, ATabWithLinesAsksBeforeItIsDiscarded)
{
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    till->tabs().createNewSession();  // an empty second tab
    till->tabs().setActiveIndex(0);
    till->addToCart(tea(*till));
    ASSERT_EQ(till->tabs().sessions().size(), 2u);

    struct Case {
        const char* button;
        size_t tabsAfter;
    };
    for (const Case& c : {Case{"Cancel", 2u}, Case{"Discard", 1u}}) {
        SCOPED_TRACE(c.button);
        till->closeTab(0);
        auto* box = till->findChild<QMessageBox*>(QStringLiteral("discardTabDialog"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Discard Order"));
        EXPECT_EQ(box->text(), QStringLiteral("This order has items. Discard it?"));
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QLatin1String(c.button)) button->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(till->tabs().sessions().size(), c.tabsAfter);
    }
    // An empty tab closes without a question.
    till->tabs().createNewSession();
    till->closeTab(1);
    EXPECT_EQ(till->tabs().sessions().size(), 1u);
    EXPECT_FALSE(till->findChild<QMessageBox*>(QStringLiteral("discardTabDialog")));
}

TEST_F(TillCompositionTest, TheTablesViewOpensBesideTheGridOrAloneAndIsHiddenWithTheModuleOff)
{
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    EXPECT_FALSE(till->content()->tablesButton()->isVisibleTo(till)) << "the tables module is off";
    setSwitch("tables_management", true);
    holder.reset();
    till = makeTill();
    ASSERT_TRUE(till);
    POSContent& content = *till->content();
    ASSERT_TRUE(content.tablesButton()->isVisibleTo(till));
    content.tablesButton()->click();
    auto* view = qobject_cast<TablesManagementContent*>(content.tablesView());
    ASSERT_TRUE(view) << "the restaurant's own tables screen, embedded";
    QCoreApplication::processEvents();
    EXPECT_TRUE(content.productPane()->isVisibleTo(till));
    EXPECT_NEAR(view->width(), content.productPane()->width(), 1);
    content.inputs().tables.view.onToggleExpand();
    EXPECT_FALSE(content.productPane()->isVisibleTo(till)) << "expanded, the view has the whole pane";
    content.inputs().tables.view.onClose();
    EXPECT_EQ(content.tablesView(), nullptr);
    EXPECT_TRUE(content.productPane()->isVisibleTo(till));
    test::settleCompositionLoads();
}

// "View order" on a table opens the documents' own details page through its
// route, over the order the table holds.
TEST_F(TillCompositionTest, ATablesViewOrderOpensTheDocumentsDetailsOfItsOrder)
{
    setSwitch("tables_management", true);
    auto& c = db().connection();
    const QString walkIn = *DataService(db()).contacts().getOrCreateWalkInCustomer().id;
    c.execute("INSERT INTO floors (id, name, updated_at) VALUES ('ground', 'Ground', 0)");
    c.execute("INSERT INTO sections (id, floor_id, name, updated_at) VALUES ('hall', 'ground', 'Hall', 0)");
    c.execute("INSERT INTO restaurant_tables (id, section_id, name, updated_at) VALUES ('t1', 'hall', 'T1', 0)");
    c.execute("INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, payment_status) "
              "VALUES (41, 0, ?, 10, 0, 10, 'unpaid')",
              {walkIn});
    c.execute("INSERT INTO table_orders (id, table_id, invoice_id, updated_at) VALUES ('o1', 't1', 41, 0)");
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    till->content()->tablesButton()->click();
    auto* view = qobject_cast<TablesManagementContent*>(till->content()->tablesView());
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->controller().hasLoaded(); }, 10000));
    view->showTableDetailPanel(*db().restaurantTables().findByKey(QStringLiteral("t1")));
    ASSERT_TRUE(view->openPanel());
    view->runAction(TableDetailPanel::Action::viewOrder);
    InvoiceDetailsPage* details = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* page = qobject_cast<InvoiceDetailsPage*>(w); page && page->isVisible()) details = page;
    ASSERT_TRUE(details) << "the details page shows";
    EXPECT_EQ(details->currentInvoice().id, std::optional<qint64>(41));
    // Over the till's window, as its own dialog, with the way back: a window
    // of its own went behind the main window and had nothing to close it.
    auto* host = qobject_cast<QDialog*>(static_cast<QWidget*>(details)->window());
    ASSERT_TRUE(host) << "the page stands alone";
    EXPECT_EQ(host->parentWidget(), view->window());
    EXPECT_TRUE(host->isVisible());
    EXPECT_NE(host->windowModality(), Qt::NonModal) << "the window under it waits for it";
    auto* back = host->findChild<QAbstractButton*>(QStringLiteral("tableOrderDetailsBack"));
    ASSERT_TRUE(back);
    QPointer<QDialog> alive(host);
    back->click();
    EXPECT_TRUE(QTest::qWaitFor([&alive] { return !alive || !alive->isVisible(); }, 5000)) << "Back closes the page";
    test::settleCompositionLoads();
}

// The tables page's ports to the till, as the program binds them: the till
// the main window makes offers "Manage" in its table picker, which shows the
// tables page, and the tables page counts the till's open tabs per table,
// then the stored ones once the till is gone.
TEST_F(TillCompositionTest, TheTillsTablePickerManagesTheTablesAndTheTablesPageCountsItsTabs)
{
    setSwitch("tables_management", true);
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    TablePickerDialog* picker = till->tables().showPicker();
    ASSERT_TRUE(picker);
    auto* manage = picker->findChild<QPushButton*>(QStringLiteral("tablePickerManageFloors"));
    ASSERT_TRUE(manage) << "the tables page is registered: the picker offers it";
    manage->click();
    ORVO_TRY_COMPARE(home.currentPage(), QStringLiteral("tables"));

    const TablesTillPorts ports = tablesTillPorts();
    till->tabs().editActive([](CartSession& tab) { tab.selectedTableId = QStringLiteral("t1"); });
    till->addToCart(tea(*till));
    EXPECT_EQ(ports.tabCounts().value(QStringLiteral("t1")), 1) << "the till's open tab";
    holder.reset();
    test::settleCompositionLoads();
    EXPECT_EQ(ports.tabCounts().value(QStringLiteral("t1")), 1) << "the tab the till stored";
}

TEST_F(TillCompositionTest, AnAddItemsEditOfATablesOrderKeepsTheTableAndStoredTabsCountOnTheTablesPage)
{
    setSwitch("tables_management", true);
    (void)db().floors().insert(db::FloorsCompanion::insert(QStringLiteral("f1"), QStringLiteral("Ground")));
    (void)db().sections().insert(db::SectionsCompanion::insert(QStringLiteral("s1"), QStringLiteral("f1"), QStringLiteral("Hall")));
    (void)db().restaurantTables().insert(
        db::RestaurantTablesCompanion::insert(QStringLiteral("t1"), QStringLiteral("s1"), QStringLiteral("T1")));
    const char* bound = "SELECT COUNT(*) FROM table_orders WHERE table_id = 't1' AND deleted_at IS NULL";
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    till->tabs().editActive([](CartSession& tab) { tab.selectedTableId = QStringLiteral("t1"); });
    till->addToCart(tea(*till));
    till->quickCheckout();
    ASSERT_EQ(count(bound), 1);
    const qint64 invoiceId = count("SELECT MAX(id) FROM invoices");

    // "Add items" on the table's order, one more tea, and the edit completed.
    till->addItemsToTableOrder(QStringLiteral("t1"), invoiceId);
    ASSERT_TRUE(till->tabs().active()->isEditTab());
    EXPECT_EQ(till->tabs().active()->selectedTableId, QStringLiteral("t1"));
    till->addToCart(tea(*till));
    // "Add items" again from another tab before that edit is completed: back
    // to the tab that edits the order, with what was added there, never a
    // second tab writing its own lines over the first's.
    const CartTab editing = till->tabs().active();
    const auto teas = [&] {
        int n = 0;
        for (const auto& line : editing->cart) n += line->quantity;
        return n;
    };
    const int added = teas();
    till->tabs().createNewSession();
    till->addItemsToTableOrder(QStringLiteral("t1"), invoiceId);
    EXPECT_EQ(till->tabs().active(), editing);
    EXPECT_EQ(teas(), added);
    EXPECT_EQ(std::count_if(till->tabs().sessions().begin(), till->tabs().sessions().end(),
                            [&](const CartTab& tab) { return tab->editingInvoiceId == invoiceId; }),
              1);
    till->quickCheckout();
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), 1) << "the order was rewritten";
    EXPECT_EQ(count(bound), 1) << "the order is still open on its table";

    // Two tabs left on the table, the till then gone (another page in the main window).
    for (int i = 0; i < 2; ++i) {
        till->tabs().createNewSession();
        till->tabs().editActive([](CartSession& tab) { tab.selectedTableId = QStringLiteral("t1"); });
        till->addToCart(tea(*till));
    }
    holder.reset();
    test::settleCompositionLoads();
    EXPECT_EQ(TillTablesLink::storedTabCounts(db()).value(QStringLiteral("t1")), 2);
}

// An edited quotation, completed at the till as the program composes it,
// leads back to the documents: the main window is asked for Sales.
TEST_F(TillCompositionTest, ACompletedEditOfAQuotationShowsSalesAgain)
{
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    till->tabs().editActive([](CartSession& tab) { tab.orderType = OrderType::quotation; });
    till->addToCart(tea(*till));
    till->quickCheckout();
    const qint64 quotation = count("SELECT MAX(id) FROM invoices");
    ASSERT_GT(quotation, 0);
    const auto stored = DataService(db()).documentReader().loadInvoiceWithPayments(quotation);
    ASSERT_TRUE(stored);
    (void)InvoiceEditing::loadIntoActiveTab(till->tabs(), *stored, till->catalogue().products());
    till->addToCart(tea(*till));
    QSignalSpy shown(&home, &HomeController::currentPageChanged);
    till->quickCheckout();
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), 1) << "rewritten, not added";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000)) << "the till stays shown";
    EXPECT_EQ(shown.last().at(0).toString(), QStringLiteral("sales"));
    // Told once the rewrite is on the disk, which a thread of its own confirms.
    EXPECT_TRUE(QTest::qWaitFor([] { return tillSnack().contains(QStringLiteral("updated successfully")); }, 10000))
        << tillSnack().toStdString();
}

TEST_F(TillCompositionTest, EachUsersGridLookComesBackAfterARestartAndIsNotTheNextUsers)
{
    struct Look {
        QString tile;
        bool price, stock, slim;
        bool operator==(const Look&) const = default;
    };
    const auto shown = [] {
        return Look{PosDisplaySettings::productTileStyle, PosDisplaySettings::showPriceInGrid,
                    PosDisplaySettings::showStockInGrid, PosDisplaySettings::slimCartStyle};
    };
    const auto choose = [](const Look& look) {
        PosSettingsPageState page([]() -> AppDatabase& { return AppDatabase::getInstance(); });
        ASSERT_TRUE(page.load());
        page.values().productTileStyle = look.tile;
        page.values().showPriceInGrid = look.price;
        page.values().showStockInGrid = look.stock;
        page.values().slimCartStyle = look.slim;
        ASSERT_TRUE(page.save().saved);
    };
    const Look defaults{QStringLiteral("classic"), true, true, false};
    const Look cashiers{QStringLiteral("overlay"), false, true, true};
    const Look bobs{QStringLiteral("classic"), true, false, false};
    choose(cashiers);
    EXPECT_TRUE(shown() == cashiers) << "a save shows at once";

    struct Step {
        const char* user;
        std::optional<Look> choice;  // chosen after the sign-in
        Look expected;
    };
    const Step steps[] = {
        {"bob", std::nullopt, defaults},  // nothing of the cashier's carries over
        {"bob", bobs, bobs},
        {"cashier", std::nullopt, cashiers},  // a new process, or after bob in this one
        {"bob", std::nullopt, bobs},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.user);
        // A restart begins from the start values.
        PosDisplaySettings::productTileStyle = QStringLiteral("classic");
        PosDisplaySettings::showPriceInGrid = PosDisplaySettings::showStockInGrid = true;
        PosDisplaySettings::slimCartStyle = false;
        // Or, in the same process, what the user before left behind.
        if (std::string(step.user) == "bob") PosDisplaySettings::productTileStyle = QStringLiteral("overlay");
        reinitializeDatabaseForUser(QString::fromLatin1(step.user));
        if (step.choice) choose(*step.choice);
        EXPECT_TRUE(shown() == step.expected);
    }
}

}  // namespace
}  // namespace orvo
