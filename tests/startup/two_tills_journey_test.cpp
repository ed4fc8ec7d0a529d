// One shop on two tills (each its own file, as on two computers) through the
// program's composition, its till page and its sync worker against the test
// cluster: an order taken for later on till A is on till B after a sync;
// A completes it from its Scheduled panel; after a restart A still shows it
// completed, the server holds it completed under the document's number, B
// shows it completed, and completing it on B is refused naming that number:
// one document of that number on the server. Two counts of one product on
// the two tills, neither having seen the other's: both tills and the server
// end at the count that reached the server last, never at their sum, and the
// other count is a record on the Stock page.
#include "app/core/app_logger.h"
#include "app/core/switch_ids.h"
#include "app/data/app_database.h"
#include "app/data/data_service/product_data_service.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/pos/services/scheduled_order_completion_service.h"
#include "app/features/warehouse/pages/warehouse_stock_page.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/features/core/feature_manager.h"
#include "app/features/kitchen_display/pages/kitchen_display_page.h"
#include "app/features/kitchen_display/services/kitchen_board_controller.h"
#include "app/features/pos/widgets/scheduled_order_card.h"
#include "app/features/pos/widgets/scheduled_order_complete_dialog.h"
#include "app/features/pos/widgets/scheduled_orders_panel.h"
#include "app/features/pos/widgets/scheduled_orders_till.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/models/business_rule_error.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"
#include "app/core/routes.h"
#include "app/services/money/money_settings_loader.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_progress_service.h"
#include "app/startup/composition.h"
#include "app/widgets/navigator.h"
#include "app/widgets/payment_method_dialog.h"
#include "base/sqlite/connection.h"
#include "tests/services/sync/sync_test_env.h"
#include "tests/startup/composed_till.h"
#include "tests/startup/composition_fixture.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <pqxx/pqxx>

namespace orvo {
namespace {

constexpr auto kTillA = "till-a@example.com";
constexpr auto kTillB = "till-b@example.com";
constexpr auto kCroissant = "c0000000-0000-4000-8000-000000000001";
constexpr auto kRana = "c0000000-0000-4000-8000-000000000002";
constexpr auto kServerOrder = "SELECT is_completed::text FROM public.order_events";

class TwoTillsJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(account.env().ready());
        auto server = account.connect();
        pqxx::work tx(*server);
        tx.exec0("TRUNCATE public.order_events, public.invoices, public.invoice_lines, public.stock_counts CASCADE");
        tx.exec0("DO $$ BEGIN IF to_regclass('public.sync_conflicts') IS NOT NULL THEN TRUNCATE public.sync_conflicts; "
                 "END IF; END $$");
        tx.commit();
        preferences = std::make_unique<test::TempPreferences>();
        AppLogger::resetForTesting();
        AppLogger::initialize();
    }
    void TearDown() override
    {
        closeTill();
        AutoSyncService::instance().resetForTesting();
        test::settleCompositionLoads();
        FeatureManager::instance().resetForTesting();
        AppDatabase::closeDatabase();
        AppLogger::resetForTesting();
    }

    // That till's computer started: its own data folder and file, the
    // program's composition and sync worker. `computer` names a folder two
    // users share (one till, two cashiers); by default each till has its own.
    void start(const char* email, const char* computer = nullptr)
    {
        closeTill();
        AutoSyncService::instance().resetForTesting();
        test::settleCompositionLoads();
        localData.reset();
        const QString folder = dir.filePath(QString::fromLatin1(computer ? computer : email));
        ASSERT_TRUE(QDir().mkpath(folder));
        localData = std::make_unique<test::ScopedEnv>("LOCALAPPDATA", folder.toUtf8());
        AppDatabase::reinitializeForUser(QString::fromLatin1(email));
        MoneySettingsLoader::load(AppDatabase::getInstance());  // as the sign-in does
        test::composeOnce();
        FeatureManager::instance().initialize();
        AutoSyncService& sync = AutoSyncService::instance();
        sync.resetForTesting(10);
        sync.setExecutor(test::programSyncExecutor());
        sync.setFeatureGate([](const QString& id) { return FeatureManager::instance().isFeatureEnabled(id); });
    }
    TillPage* openTill()
    {
        home = std::make_unique<HomeController>(&Composition::readHomeFeatureFlags);
        return test::showComposedTill(navigator, *home);
    }
    void closeTill()
    {
        navigator.reset();
        home.reset();
        test::settleCompositionLoads();
    }
    // The shop's croissant and its customer Rana on this till, the till
    // opened with a croissant in its cart.
    void openTillWithACroissant(TillPage*& till)
    {
        c().execute("INSERT INTO products (id, name, price, cost, barcode, updated_at, is_pushed) "
                    "VALUES (?, 'Croissant', 1.5, 0.5, 'CR-1', ?, 0)",
                    {QString::fromLatin1(kCroissant), QDateTime::currentSecsSinceEpoch()});
        c().execute("INSERT INTO contacts (id, name, is_customer, updated_at, is_pushed) VALUES (?, 'Rana', 1, ?, 0)",
                    {QString::fromLatin1(kRana), QDateTime::currentSecsSinceEpoch()});
        till = openTill();
        ASSERT_TRUE(till);
        ASSERT_TRUE(QTest::qWaitFor([&] { return till->catalogue().productById(QString::fromLatin1(kCroissant)).has_value(); }, 30000));
        till->addToCart(*till->catalogue().productById(QString::fromLatin1(kCroissant)));
    }
    // Till A: the shop's product and customer, and an order for tomorrow
    // taken for Rana, on the server and not completed; its till stays open.
    void takeRanasOrderForTomorrow()
    {
        ASSERT_NO_FATAL_FAILURE(start(kTillA));
        TillPage* till = nullptr;
        ASSERT_NO_FATAL_FAILURE(openTillWithACroissant(till));
        Contact rana;
        rana.id = QString::fromLatin1(kRana);
        rana.name = QStringLiteral("Rana");
        till->tabs().editActive([&](CartSession& s) {
            s.customer = rana;
            s.scheduledTime = QDateTime(QDate::currentDate().addDays(1), QTime(10, 0));
        });
        till->quickCheckout();
        ASSERT_TRUE(QTest::qWaitFor([&] { return till->scheduledOrders().orders().totalCount() == 1; }, 30000));
        ASSERT_TRUE(syncUntil([&] { return remote(kServerOrder) == QLatin1String("false"); }));
    }
    static sql::Connection& c() { return AppDatabase::getInstance().connection(); }
    static QString local(const std::string& sql)
    {
        const auto value = c().queryValue(sql);
        return value && !value->isNull() ? (value->type() == sql::SqlValue::Type::integer ? QString::number(value->integer())
                                                                                          : value->text())
                                         : QString();
    }
    QString remote(const std::string& sql) const
    {
        auto server = account.connect();
        pqxx::nontransaction tx(*server);
        const pqxx::result rows = tx.exec(sql);
        return rows.empty() || rows[0][0].is_null() ? QString() : QString::fromStdString(rows[0][0].c_str());
    }
    // The product the count journeys move: till A makes "Tea" with an opening
    // stock of 8 and sends it; till B, started next, has it and stays open.
    void teaOnBothTills(QString& tea)
    {
        const auto serverStock = [&] {
            return remote("SELECT stock_qty::text FROM public.products WHERE id = '" + tea.toStdString() + "'");
        };
        ASSERT_NO_FATAL_FAILURE(start(kTillA));
        Product p;
        p.name = QStringLiteral("Tea");
        p.price = 2;
        p.stockQuantity = 8;
        p.displayStockQuantity = 8;
        tea = ProductDataService(AppDatabase::getInstance()).addProduct(p);
        ASSERT_TRUE(syncUntil([&] { return serverStock() == QLatin1String("8"); })) << serverStock().toStdString();
        ASSERT_NO_FATAL_FAILURE(start(kTillB));
        ASSERT_TRUE(syncUntil([&] {
            return WarehouseStockService(AppDatabase::getInstance()).getProductsWithAggregateStock().value(tea, -1) == 8;
        }));
    }
    // Full sync runs until `done` holds.
    static bool syncUntil(const std::function<bool()>& done)
    {
        // The Sync button's full run, as a cashier asks for it.
        for (int round = 0; round < 4 && !done(); ++round) {
            (void)AutoSyncService::instance().triggerManualSync();
            if (QTest::qWaitFor(done, 30000)) return true;
        }
        return done();
    }
    template <class Dialog>
    static Dialog* waitForDialog(QWidget* in)
    {
        Dialog* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (found = in->findChild<Dialog*>()) != nullptr; }, 30000));
        return found;
    }
    static ScheduledOrderCard* expandFirstCard(TillPage& till)
    {
        ScheduledOrdersPanel* panel = till.scheduledPanel();
        if (!panel->isOpen()) panel->toggle();
        panel->finishAnimations();
        ScheduledOrderCard* card = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const auto cards = panel->findChildren<ScheduledOrderCard*>();
            if (cards.isEmpty()) return false;
            if (!cards.front()->isExpanded()) {
                QTest::mouseClick(cards.front(), Qt::LeftButton, {}, QPoint(40, 12));
                return false;
            }
            card = cards.front();
            return true;
        }, 30000));
        return card;
    }

    test::SyncAccount account;
    QTemporaryDir dir;
    std::unique_ptr<test::ScopedEnv> localData;
    std::unique_ptr<test::TempPreferences> preferences;
    std::unique_ptr<HomeController> home;
    std::unique_ptr<Navigator> navigator;
};

TEST_F(TwoTillsJourney, AnOrderCompletedOnOneTillStaysCompletedOnBothAndIsNotSoldAgain)
{
    ASSERT_NO_FATAL_FAILURE(takeRanasOrderForTomorrow());
    const std::string serverOrder = kServerOrder;

    // Till B pulls it: pending there too.
    ASSERT_NO_FATAL_FAILURE(start(kTillB));
    ASSERT_TRUE(syncUntil([&] { return local("SELECT is_completed FROM order_events") == QLatin1String("0"); }));

    // Till A completes it from its Scheduled panel, paid in cash.
    ASSERT_NO_FATAL_FAILURE(start(kTillA));
    TillPage* till = openTill();
    ASSERT_TRUE(till);
    ASSERT_TRUE(QTest::qWaitFor([&] { return till->scheduledOrders().orders().totalCount() == 1; }, 30000));
    ScheduledOrderCard* card = expandFirstCard(*till);
    ASSERT_NE(card, nullptr);
    card->findChild<QToolButton*>(QStringLiteral("scheduledComplete"))->click();
    auto* methods = waitForDialog<PaymentMethodDialog>(till);
    ASSERT_NE(methods, nullptr);
    methods->findChild<QPushButton*>(QStringLiteral("paymentMethodConfirm"))->click();
    auto* confirm = waitForDialog<ScheduledOrderCompleteDialog>(till);
    ASSERT_NE(confirm, nullptr);
    confirm->findChild<QPushButton*>(QStringLiteral("scheduledCompleteConfirm"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return till->scheduledOrders().orders().totalCount() == 0; }, 30000));
    const QString number = local("SELECT order_number FROM invoices");
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(local("SELECT order_number FROM order_events"), number) << "the order and its document: one number";
    ASSERT_TRUE(syncUntil([&] { return remote(serverOrder) == QLatin1String("true"); }))
        << "the completion never reached the server";

    // A restarted: a pull over the row (another field changed on the server)
    // takes nothing back; the panel shows nothing to complete.
    ASSERT_NO_FATAL_FAILURE(start(kTillA));
    {
        auto server = account.connect();
        pqxx::work tx(*server);
        tx.exec0("UPDATE public.order_events SET notes = 'call first'");
        tx.commit();
    }
    ASSERT_TRUE(syncUntil([&] { return local("SELECT notes FROM order_events") == QLatin1String("call first"); }));
    till = openTill();
    ASSERT_TRUE(till);
    EXPECT_EQ(local("SELECT is_completed FROM order_events"), QStringLiteral("1"));
    EXPECT_EQ(till->scheduledOrders().orders().totalCount(), 0);

    // Till B: completed there too, and not sold again.
    ASSERT_NO_FATAL_FAILURE(start(kTillB));
    ASSERT_TRUE(syncUntil([&] { return local("SELECT is_completed FROM order_events") == QLatin1String("1"); }))
        << "till B never saw the completion";
    till = openTill();
    ASSERT_TRUE(till);
    EXPECT_EQ(till->scheduledOrders().orders().totalCount(), 0);
    const qint64 id = local("SELECT id FROM order_events").toLongLong();
    try {
        (void)ScheduledOrderCompletionService(AppDatabase::getInstance()).complete(id, QStringLiteral("Cash"));
        ADD_FAILURE() << "completed a second time on till B";
    } catch (const BusinessRuleError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("This scheduled order was already completed as ") + number);
    }
    EXPECT_EQ(remote("SELECT count(*)::text FROM public.invoices WHERE order_number = '" + number.toStdString() + "'"),
              QStringLiteral("1"));
}

// Both tills complete the order before either pulled: the server keeps the
// first completion and refuses the second document, naming the number; the
// second till keeps its document (cash was taken there) unsent, with the
// server's answer in its sync result, and reads the order completed.
TEST_F(TwoTillsJourney, TwoTillsCompletingOneOrderBeforeEitherPulledLeaveOneDocumentOnTheServer)
{
    ASSERT_NO_FATAL_FAILURE(takeRanasOrderForTomorrow());
    const std::string serverOrder = kServerOrder;
    closeTill();
    ASSERT_NO_FATAL_FAILURE(start(kTillB));
    ASSERT_TRUE(syncUntil([&] { return local("SELECT count(*) FROM products") == QLatin1String("1") &&
                                       local("SELECT is_completed FROM order_events") == QLatin1String("0"); }));

    // B completes it (the till restarts before its sync), then A, which goes up
    // first; the order was taken the day before, as orders for later are.
    const auto completeHere = [&] {
        const qint64 id = local("SELECT id FROM order_events").toLongLong();
        c().execute("UPDATE order_events SET created_at = ? WHERE id = ?",
                    {QDateTime::currentDateTime().addDays(-1).toSecsSinceEpoch(), id});
        return ScheduledOrderCompletionService(AppDatabase::getInstance()).complete(id, QStringLiteral("Cash")).orderNumber;
    };
    const QString onB = completeHere();
    ASSERT_NO_FATAL_FAILURE(start(kTillA));
    const QString number = completeHere();
    ASSERT_EQ(onB, number) << "both tills complete it under the number the customer was given";
    ASSERT_TRUE(syncUntil([&] { return remote(serverOrder) == QLatin1String("true") &&
                                       remote("SELECT count(*)::text FROM public.invoices") == QLatin1String("1"); }));

    // B's sync: its document is refused with the number, its order reads completed.
    ASSERT_NO_FATAL_FAILURE(start(kTillB));
    const auto refusedHere = [] {
        const auto result = SyncProgressService::instance().lastResult();
        if (!result) return QString();
        for (const SyncRefusal& r : result->refusals) {
            if (r.entity == QLatin1String("invoices")) return r.reason;
        }
        return QString();
    };
    ASSERT_TRUE(syncUntil([&] { return refusedHere().contains(QStringLiteral("already completed as ") + number); }))
        << refusedHere().toStdString();
    EXPECT_EQ(remote("SELECT count(*)::text FROM public.invoices WHERE order_number = '" + number.toStdString() + "'"),
              QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT is_completed::text || ' ' || order_number FROM public.order_events"),
              QStringLiteral("true ") + number);
    EXPECT_EQ(local("SELECT is_completed || ' ' || order_number FROM order_events"), QStringLiteral("1 ") + number);
    EXPECT_EQ(local("SELECT count(*) FROM invoices WHERE is_pushed = 0"), QStringLiteral("1"))
        << "the refused document stays on till B, unsent";
}

// The business's kitchen display is on: an order taken on till A for a
// little later, with "Kitchen" on, is on till B's order display (the page
// the program registers) from its time, not before, under its number.
TEST_F(TwoTillsJourney, AKitchenOrderTakenForLaterIsOnTheOtherTillsDisplayAtItsTime)
{
    const auto kitchenSwitch = [&](bool on) {
        auto server = account.connect();
        pqxx::work tx(*server);
        tx.exec0("DELETE FROM public.schema_features WHERE feature_name = 'kitchen_display'");
        if (on) tx.exec0("INSERT INTO public.schema_features (feature_name, is_enabled, enabled_at) "
                         "VALUES ('kitchen_display', true, now())");
        tx.commit();
    };
    kitchenSwitch(true);
    const struct SwitchedOff {
        std::function<void()> off;
        ~SwitchedOff() { off(); }
    } switchedOff{[&] { kitchenSwitch(false); }};
    const auto displayOn = [] {
        return local("SELECT is_enabled FROM schema_features WHERE feature_name = 'kitchen_display'") == QLatin1String("1");
    };
    ASSERT_NO_FATAL_FAILURE(start(kTillA));
    ASSERT_TRUE(syncUntil(displayOn));
    const auto readSwitches = [] {
        FeatureManager::instance().refreshAfterSync();  // as the program does after a sync
        return FeatureManager::instance().isFeatureEnabled(switches::kitchenDisplay.name());
    };
    ASSERT_TRUE(readSwitches());
    TillPage* till = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTillWithACroissant(till));
    Contact rana;
    rana.id = QString::fromLatin1(kRana);
    rana.name = QStringLiteral("Rana");
    // Due in 40 s: time for A to send it and B to fetch it first.
    const QDateTime due = QDateTime::currentDateTime().addSecs(40);
    till->tabs().editActive([&](CartSession& s) {
        s.customer = rana;
        s.scheduledTime = due;
        s.sendToKitchenDisplay = true;
    });
    till->quickCheckout();
    ASSERT_TRUE(QTest::qWaitFor([&] { return till->scheduledOrders().orders().totalCount() == 1; }, 30000));
    const QString number = local("SELECT order_number FROM order_events");
    ASSERT_FALSE(number.isEmpty());
    ASSERT_EQ(local("SELECT json_extract(details, '$.kitchen') FROM order_events"), QStringLiteral("1"))
        << "not marked for the kitchen: " << local("SELECT details FROM order_events").toStdString();
    ASSERT_TRUE(syncUntil([&] { return remote("SELECT count(*)::text FROM public.order_events") == QLatin1String("1"); }));
    closeTill();

    ASSERT_NO_FATAL_FAILURE(start(kTillB));
    ASSERT_TRUE(syncUntil([&] { return displayOn() && local("SELECT count(*) FROM order_events") == QLatin1String("1"); }));
    ASSERT_TRUE(readSwitches());
    std::unique_ptr<QWidget> page(PageRegistry::create(routes::kitchenDisplay));
    auto* display = qobject_cast<KitchenDisplayPage*>(page.get());
    ASSERT_TRUE(display);
    display->show();
    const auto shown = [&] {
        for (const KitchenOrder& order : display->controller().orders())
            if (order.orderNumber == number) return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->controller().state() == KitchenBoardController::BoardState::ready; },
                                30000));
    if (QDateTime::currentDateTime() < due.addSecs(-2)) EXPECT_FALSE(shown()) << "on the display before its time";
    ASSERT_TRUE(QTest::qWaitFor(shown, 90000))
        << "the kitchen never got the order: " << local("SELECT details FROM order_events").toStdString();
    EXPECT_GE(QDateTime::currentDateTime().toSecsSinceEpoch(), due.toSecsSinceEpoch());
    page.reset();
    test::settleCompositionLoads();
}

// One till, two cashiers of the business: a sale cashier A made and left
// unsent when A signed out goes up with cashier B's sync on that till, under
// B's sign-in, once; A's own next sync sends nothing more.
TEST_F(TwoTillsJourney, ASaleASignedOutCashierLeftUnsentGoesUpWithTheNextCashiersSync)
{
    ASSERT_NO_FATAL_FAILURE(start(kTillA, "shared-till"));
    c().execute("INSERT INTO products (id, name, price, cost, barcode, updated_at, is_pushed) "
                "VALUES (?, 'Croissant', 1.5, 0.5, 'CR-1', ?, 0)",
                {QString::fromLatin1(kCroissant), QDateTime::currentSecsSinceEpoch()});
    ASSERT_TRUE(syncUntil([&] { return remote("SELECT count(*)::text FROM public.products") == QLatin1String("1"); }));
    // The sale is made with no sync to follow it (A signs out before one runs).
    AutoSyncService::instance().resetForTesting(3600000);
    TillPage* till = openTill();
    ASSERT_TRUE(till);
    ASSERT_TRUE(QTest::qWaitFor([&] { return till->catalogue().productById(QString::fromLatin1(kCroissant)).has_value(); }, 30000));
    till->addToCart(*till->catalogue().productById(QString::fromLatin1(kCroissant)));
    till->quickCheckout();
    const QString number = local("SELECT order_number FROM invoices");
    ASSERT_FALSE(number.isEmpty()) << "no sale stored";
    closeTill();
    ASSERT_EQ(local("SELECT is_pushed FROM invoices"), QStringLiteral("0"));
    const std::string onServer =
        "SELECT count(*)::text FROM public.invoices WHERE order_number = '" + number.toStdString() + "'";
    ASSERT_EQ(remote(onServer), QStringLiteral("0"));

    // B signs in on the same till: B's sync sends A's sale.
    ASSERT_NO_FATAL_FAILURE(start(kTillB, "shared-till"));
    ASSERT_TRUE(syncUntil([&] { return remote(onServer) == QLatin1String("1"); })) << "A's sale stayed off the server";
    EXPECT_TRUE(syncUntil([&] {
        return local("SELECT count(*) FROM invoices WHERE order_number = '" + number.toStdString() + "'") ==
               QLatin1String("1");
    })) << "B's own file never pulled it as the business's sale";

    // A again: the sale is held as sent, and nothing goes up twice.
    ASSERT_NO_FATAL_FAILURE(start(kTillA, "shared-till"));
    EXPECT_EQ(local("SELECT is_pushed FROM invoices"), QStringLiteral("1"));
    ASSERT_TRUE(syncUntil([&] { return local("SELECT count(*) FROM invoices WHERE is_pushed = 0") == QLatin1String("0"); }));
    EXPECT_EQ(remote(onServer), QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT count(*)::text FROM public.invoices"), QStringLiteral("1"));
}

TEST_F(TwoTillsJourney, CountsOnTwoTillsEndAtTheLaterCountWithTheOtherOnTheStockPage)
{
    QString tea;
    const auto shelf = [&] {
        return WarehouseStockService(AppDatabase::getInstance()).getProductsWithAggregateStock().value(tea, -1);
    };
    const auto count = [&](qint64 total) {
        AppDatabase& db = AppDatabase::getInstance();
        (void)WarehouseStockService(db).adjustStockToCount(tea, WarehouseQueries(db).getDefaultWarehouse().id, total,
                                                           QStringLiteral("Stocktake"));
    };
    const auto serverStock = [&] {
        return remote("SELECT stock_qty::text FROM public.products WHERE id = '" + tea.toStdString() + "'");
    };
    ASSERT_NO_FATAL_FAILURE(teaOnBothTills(tea));

    // B counts 27 and A, which has not seen it, 30; A's count goes up first, then B's.
    count(27);
    ASSERT_NO_FATAL_FAILURE(start(kTillA));
    count(30);
    // Its document first, then its record: both up before the till is left.
    ASSERT_TRUE(syncUntil([&] {
        return serverStock() == QLatin1String("30") &&
               remote("SELECT count(*)::text FROM public.stock_counts") == QLatin1String("1");
    })) << serverStock().toStdString();
    ASSERT_NO_FATAL_FAILURE(start(kTillB));
    ASSERT_TRUE(syncUntil([&] { return remote("SELECT count(*)::text FROM public.stock_counts") == QLatin1String("2"); }));
    const auto last = remote("SELECT counted::text FROM public.stock_counts ORDER BY mark DESC LIMIT 1");
    ASSERT_EQ(last, QStringLiteral("27")) << "B's count reached the server last";
    ASSERT_TRUE(syncUntil([&] { return serverStock() == last && shelf() == 27; }))
        << "the server holds " << serverStock().toStdString() << ", till B " << shelf();
    ASSERT_NO_FATAL_FAILURE(start(kTillA));
    ASSERT_TRUE(syncUntil([&] { return shelf() == 27; })) << "till A reads " << shelf();

    // A's Stock page names its count that was replaced, in words.
    home = std::make_unique<HomeController>(&Composition::readHomeFeatureFlags);
    const auto factory = PageRegistry::logicalPage(pageKeys::warehouseStock.name());
    ASSERT_TRUE(factory);
    std::unique_ptr<QWidget> page(factory->factory(*home));
    auto* stock = qobject_cast<WarehouseStockPage*>(page.get());
    ASSERT_TRUE(stock);
    stock->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stock->countNoticeText().isEmpty(); }, 30000));
    QString notice = stock->countNoticeText();
    notice.remove(QChar(0x2068));
    notice.remove(QChar(0x2069));
    const QString other = last == QLatin1String("27") ? QStringLiteral("30") : QStringLiteral("27");
    EXPECT_TRUE(notice.contains(QStringLiteral("Tea: ") + last + QStringLiteral(" counted on"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("the count of ") + other)) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("Both counted from 8"))) << notice.toStdString();
    page.reset();
    test::settleCompositionLoads();
}

// A count says what was on the shelf when it was made: a move another till
// made before it is in it, pulled or not; one made after it adds on.
TEST_F(TwoTillsJourney, ACountOverAMoveItsTillHadNotPulledEndsAtTheCountAndLaterMovesAddOn)
{
    QString tea;
    const auto shelf = [&] {
        return WarehouseStockService(AppDatabase::getInstance()).getProductsWithAggregateStock().value(tea, -1);
    };
    const auto defaultWarehouse = [] {
        AppDatabase& db = AppDatabase::getInstance();
        return WarehouseQueries(db).getDefaultWarehouse().id;
    };
    const auto serverStock = [&] {
        return remote("SELECT stock_qty::text FROM public.products WHERE id = '" + tea.toStdString() + "'");
    };
    ASSERT_NO_FATAL_FAILURE(teaOnBothTills(tea));
    // B takes one back and sends it; A, which has not pulled it, counts 30.
    WarehouseStockService(AppDatabase::getInstance()).adjustStock(tea, defaultWarehouse(), 1, QStringLiteral("Returned"));
    ASSERT_TRUE(syncUntil([&] { return serverStock() == QLatin1String("9"); })) << serverStock().toStdString();
    ASSERT_NO_FATAL_FAILURE(start(kTillA));
    ASSERT_EQ(shelf(), 8) << "A counts before it pulls B's move";
    (void)WarehouseStockService(AppDatabase::getInstance())
        .adjustStockToCount(tea, defaultWarehouse(), 30, QStringLiteral("Stocktake"));
    ASSERT_TRUE(syncUntil([&] {
        return remote("SELECT count(*)::text FROM public.stock_counts") == QLatin1String("1") && shelf() == 30;
    })) << "the server holds " << serverStock().toStdString() << ", till A " << shelf();
    EXPECT_EQ(serverStock(), QStringLiteral("30"));
    // B sells two after the count: they come off the count on both tills.
    ASSERT_NO_FATAL_FAILURE(start(kTillB));
    WarehouseStockService(AppDatabase::getInstance()).adjustStock(tea, defaultWarehouse(), -2, QStringLiteral("Sold"));
    ASSERT_TRUE(syncUntil([&] { return serverStock() == QLatin1String("28") && shelf() == 28; }))
        << "the server holds " << serverStock().toStdString() << ", till B " << shelf();
    ASSERT_NO_FATAL_FAILURE(start(kTillA));
    ASSERT_TRUE(syncUntil([&] { return shelf() == 28; })) << "till A reads " << shelf();
}

}  // namespace
}  // namespace orvo
