// What a sync pulls reaches the screens already open: the program's own
// composition and main window, split between the till and the inventory, a
// signed-in account on the test cluster and the program's sync worker. A
// product added on the server shows on both after one run, on the same
// pages, with the till's cart as the user left it; a contact shows on the
// contacts page and in the till, read off the UI thread.
#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "base/sqlite/connection.h"
#include "app/features/contacts/pages/contact_list_model.h"
#include "app/features/contacts/pages/contacts_page.h"
#include "app/features/inventory/pages/inventory_content.h"
#include "app/features/inventory/pages/inventory_page.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/services/startup/injection_container.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/features/core/feature_manager.h"
#include "app/services/layout/split_view_service.h"
#include "app/features/restaurant/pages/tables_management_content.h"
#include "app/data/tables/settings_tables.h"
#include "app/l10n/locale_service.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"
#include "app/pages/pos_home_page.h"
#include "app/core/routes.h"
#include "app/providers/auth_provider.h"
#include "app/services/layout/sidebar_settings_service.h"
#include "app/services/money/currency_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_status_service.h"
#include "app/startup/composition.h"
#include "app/theme/theme_manager.h"
#include "app/widgets/navigator.h"
#include "app/features/inventory/services/product_editor_service.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "tests/features/inventory/widgets/scripted_prompts.h"
#include "tests/services/sync/sync_test_env.h"
#include "tests/startup/composition_fixture.h"
#include "app/services/remote/pg_connection_settings.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QLineEdit>
#include <QTest>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUuid>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace orvo {
namespace {

// A signed-in account on the test cluster over its own business file, the
// composition built once.
class SyncRefresh : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(account.env().ready());
        localData = std::make_unique<test::ScopedEnv>("LOCALAPPDATA", dir.path().toUtf8());
        preferences = std::make_unique<test::TempPreferences>();
        AppDatabase::reinitializeForUser(QStringLiteral("syncer"));
        CurrencyService::updateSettings(QStringLiteral("USD"), 89500);
        test::composeOnce();
    }
    void TearDown() override
    {
        AppDatabase::closeDatabase();
        MoneySettings::resetForTesting();
    }

    // The main window's home shown in `root`, or null.
    static POSHomePage* showHome(Navigator& root, int width)
    {
        QWidget* home = PageRegistry::create(routes::home);
        if (!home) return nullptr;
        root.push(home);
        root.resize(width, 900);
        root.show();
        if (!QTest::qWaitForWindowExposed(&root)) return nullptr;
        return qobject_cast<POSHomePage*>(home);
    }
    // The sync worker stopped and the pages' loads ended before they go.
    static void stopSync(AutoSyncService& sync)
    {
        sync.resetForTesting();
        test::settleCompositionLoads();
    }

    test::SyncAccount account;  // signed in as "syncer" on the test cluster
    QTemporaryDir dir;
    std::unique_ptr<test::ScopedEnv> localData;
    std::unique_ptr<test::TempPreferences> preferences;
};

bool inventoryLists(InventoryPage& page, const QString& id)
{
    if (!page.content()) return false;
    for (const Product& p : page.content()->products())
        if (p.id == id) return true;
    return false;
}

TEST_F(SyncRefresh, AnOpenTillAndInventoryShowAProductPulledFromTheServerWithinOneRun)
{
    {
        Navigator root;
        POSHomePage* frame = showHome(root, 1600);
        ASSERT_TRUE(frame);
        frame->controller()->navigate(QStringLiteral("pos"), HomeController::Source::drawer);
        frame->controller()->startSplit(Qt::Horizontal, QStringLiteral("inventory"));
        TillPage* till = nullptr;
        InventoryPage* inventory = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                till = root.findChild<TillPage*>();
                inventory = root.findChild<InventoryPage*>();
                return till && till->isLoaded() && inventory && !inventory->isLoadingProducts();
            },
            60000));
        const int tabsBefore = static_cast<int>(till->tabs().sessions().size());

        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            auto server = account.connect();
            pqxx::work tx(*server);
            tx.exec_params("INSERT INTO public.products (id, name, price, cost, barcode, updated_at) "
                           "VALUES ($1::uuid, 'Cardamom Coffee', 3.5, 1.0, '8801', now())",
                           id.toStdString());
            tx.commit();
        }
        AutoSyncService& sync = AutoSyncService::instance();
        sync.resetForTesting(10);
        sync.setExecutor(test::programSyncExecutor());
        sync.requestFollowUp(SyncRequestType::productChange);
        EXPECT_TRUE(QTest::qWaitFor([&] { return till->catalogue().productById(id).has_value(); }, 60000))
            << "the open till never showed the pulled product";
        EXPECT_TRUE(QTest::qWaitFor([&] { return inventoryLists(*inventory, id); }, 60000))
            << "the open inventory never showed the pulled product";
        EXPECT_EQ(root.findChild<TillPage*>(), till) << "the same page, not a rebuilt one";
        EXPECT_EQ(root.findChild<InventoryPage*>(), inventory);
        EXPECT_EQ(static_cast<int>(till->tabs().sessions().size()), tabsBefore) << "the till's tabs are kept";
        stopSync(sync);
    }
}

// Every read of the contacts' whole list on one connection, as SQLite traces
// its statements, from the moment it is made until it goes.
class ContactListReads {
public:
    explicit ContactListReads(sql::Connection& connection) : connection_(connection)
    {
        sqlite3_trace_v2(connection_.handle(), SQLITE_TRACE_STMT, &ContactListReads::seen, this);
    }
    ~ContactListReads() { sqlite3_trace_v2(connection_.handle(), 0, nullptr, nullptr); }
    ContactListReads(const ContactListReads&) = delete;
    ContactListReads& operator=(const ContactListReads&) = delete;

    [[nodiscard]] int count() const { return count_; }

private:
    static int seen(unsigned, void* context, void* statement, void*)
    {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && std::strstr(sql, " FROM \"contacts\" WHERE deleted_at IS NULL"))
            ++static_cast<ContactListReads*>(context)->count_;
        return 0;
    }

    sql::Connection& connection_;
    std::atomic<int> count_{0};
};

bool listsContact(const std::vector<Contact>& contacts, const QString& id)
{
    return std::any_of(contacts.begin(), contacts.end(), [&](const Contact& c) { return c.id == id; });
}

// A customer added on another device shows on the open contacts page and in
// the till's customers, split on one screen, after one run, both lists read
// again on workers: the pull announces each of its commits, and both read
// every contact on the UI thread's connection after each.
TEST_F(SyncRefresh, AContactPulledFromTheServerReachesTheContactsPageAndTheTillReadOffTheUiThread)
{
    Navigator root;
    POSHomePage* frame = showHome(root, 1600);
    ASSERT_TRUE(frame);
    frame->controller()->navigate(QStringLiteral("pos"), HomeController::Source::drawer);
    frame->controller()->startSplit(Qt::Horizontal, QStringLiteral("contacts"));
    TillPage* till = nullptr;
    ContactsPage* page = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            till = root.findChild<TillPage*>();
            page = root.findChild<ContactsPage*>();
            return till && till->isLoaded() && page;
        },
        60000));
    ContactListReads uiReads(AppDatabase::getInstance().connection());
    // The trace sees the list's read when the UI thread makes it.
    (void)ContactDataService(AppDatabase::getInstance()).loadContacts();
    ASSERT_EQ(uiReads.count(), 1);

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        auto server = account.connect();
        pqxx::work tx(*server);
        tx.exec_params("INSERT INTO public.contacts (id, name, phone_number, is_customer, updated_at) "
                       "VALUES ($1::uuid, 'Nour Haddad', '+961 3 123456', true, now())",
                       id.toStdString());
        tx.commit();
    }
    AutoSyncService& sync = AutoSyncService::instance();
    sync.resetForTesting(10);
    sync.setExecutor(test::programSyncExecutor());
    sync.requestFollowUp(SyncRequestType::contactChange);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listsContact(page->model().source(), id); }, 60000))
        << "the open contacts page never listed the pulled contact";
    EXPECT_TRUE(QTest::qWaitFor([&] { return listsContact(till->customers(), id); }, 60000))
        << "the till never offered the pulled contact";
    EXPECT_EQ(root.findChild<ContactsPage*>(), page) << "the same pages, not rebuilt ones";
    EXPECT_EQ(root.findChild<TillPage*>(), till);
    stopSync(sync);
    EXPECT_EQ(uiReads.count(), 1) << "a page read the whole list on the UI thread's connection";
    SplitViewService::instance().resetForTesting();
}

// A waiter's table order taken on another device: the sync worker writes it
// on its own connection, and the tables screen already open shows the table
// occupied, without being built again. How soon the run announces what it
// wrote is table_change_relay_test's; the screen's debounce, its controller's.
TEST_F(SyncRefresh, AnOpenTablesScreenShowsATableOrderPulledFromTheServer)
{
    {
        auto module = db::SchemaFeaturesCompanion::insert(QStringLiteral("tables_management"));
        module.isEnabled = true;
        (void)AppDatabase::getInstance().schemaFeatures().insert(module);
        FeatureManager::instance().initialize();
        FeatureManager::instance().refreshAllFeatureStates();
    }
    // One screen, not the split the other case left.
    SplitViewService::instance().resetForTesting();
    const QString floor = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString section = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString table = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        Navigator root;
        POSHomePage* frame = showHome(root, 1400);
        ASSERT_TRUE(frame);
        frame->controller()->navigate(QStringLiteral("tables"), HomeController::Source::drawer);
        TablesManagementContent* tables = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (tables = root.findChild<TablesManagementContent*>()) && tables->controller().hasLoaded(); },
            60000));

        {
            auto server = account.connect();
            pqxx::work tx(*server);
            tx.exec_params("INSERT INTO public.floors (id, name) VALUES ($1::uuid, 'Terrace')", floor.toStdString());
            tx.exec_params("INSERT INTO public.sections (id, floor_id, name) VALUES ($1::uuid, $2::uuid, 'Garden')",
                           section.toStdString(), floor.toStdString());
            tx.exec_params("INSERT INTO public.restaurant_tables (id, section_id, name) VALUES ($1::uuid, $2::uuid, 'G1')",
                           table.toStdString(), section.toStdString());
            const auto invoice = tx.exec1("INSERT INTO public.invoices (order_type, payment_status) "
                                          "VALUES ('posOrder', 'unpaid') RETURNING id")[0].as<long long>();
            tx.exec_params("INSERT INTO public.table_orders (id, table_id, invoice_id) VALUES ($1::uuid, $2::uuid, $3)",
                           QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(), table.toStdString(), invoice);
            tx.commit();
        }
        AutoSyncService& sync = AutoSyncService::instance();
        sync.resetForTesting(10);
        sync.setFeatureGate([](const QString& id) { return FeatureManager::instance().isFeatureEnabled(id); });
        sync.setExecutor(test::programSyncExecutor());
        ASSERT_TRUE(sync.triggerManualSync());
        // The moment the worker's write is in the file, read on the UI thread's connection.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto row = AppDatabase::getInstance().connection().queryValue(
                    "SELECT COUNT(*) FROM table_orders WHERE table_id = ? AND deleted_at IS NULL", {table});
                return row && row->integer() == 1;
            },
            120000))
            << "the sync never wrote the table order";
        EXPECT_TRUE(QTest::qWaitFor([&] { return tables->controller().plan().hasOpenOrder(table); }, 60000))
            << "the open tables screen did not show the order";
        EXPECT_EQ(root.findChild<TablesManagementContent*>(), tables) << "the same screen, not a rebuilt one";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sync.isProcessingQueue(); }, 120000));
        stopSync(sync);
    }
}

// Two tills of one business: a name edit here and a price edit on the other
// device, both made before either reached the server. Once both have synced,
// each device holds both edits; the product page left open here shows the
// other device's price, and a save of an unrelated field keeps it.
// A write of the shown file reaches the server by itself, long before the
// next periodic run: the file's announcement of the tables it touched asks
// the program's sync worker for a run; what that run pulled asks for nothing.
TEST_F(SyncRefresh, ALocalWriteGoesUpWithinSecondsWithoutAnyTriggerOrPeriodicRun)
{
    AutoSyncService& sync = AutoSyncService::instance();
    sync.resetForTesting(10, 10 * 60 * 1000);
    sync.setExecutor(test::programSyncExecutor());
    SyncStatusService::instance().watchCurrentFile();  // as the main window's sync button does
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    AppDatabase::getInstance().connection().execute(
        "INSERT INTO products (id, name, price, cost, stock_qty, display_stock_qty, updated_at, is_pushed) "
        "VALUES (?, 'Mint', 2.5, 1.0, 0, 0, ?, 0)",
        {id, sql::SqlValue(QDateTime::currentSecsSinceEpoch())});
    const auto onServer = [&] {
        auto server = account.connect();
        pqxx::read_transaction tx(*server);
        return !tx.exec_params("SELECT 1 FROM public.products WHERE id = $1::uuid", id.toStdString()).empty();
    };
    EXPECT_TRUE(QTest::qWaitFor(onServer, 120000)) << "the write waited for a periodic run";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync.isProcessingQueue(); }, 60000));
    EXPECT_FALSE(sync.isWriteSyncPending()) << "the run's own pulled rows asked for another run";
    stopSync(sync);
}

// A sale stored at the till goes up within seconds from the sign-in on: no
// sync screen was shown (which used to be what started watching the file),
// no trigger sends the sales and no periodic run falls due. The worker is the
// one the composition binds.
TEST_F(SyncRefresh, ASaleStoredAtTheTillGoesUpWithinSecondsFromTheSignIn)
{
    AutoSyncService& sync = AutoSyncService::instance();
    sync.resetForTesting(10, 10 * 60 * 1000);
    sync.initialize();
    Composition::bindServicePorts();  // as the program binds them at its start
    reinitializeDatabaseForUser(QStringLiteral("syncer"));  // the sign-in opens the file
    AppDatabase& db = AppDatabase::getInstance();
    Product tea;
    tea.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    tea.name = QStringLiteral("Mint tea");
    tea.price = 2.5;
    db.connection().execute("INSERT INTO products (id, name, price, cost, stock_qty, display_stock_qty, updated_at, "
                            "is_pushed) VALUES (?, 'Mint tea', 2.5, 1.0, 0, 0, ?, 0)",
                            {tea.id, sql::SqlValue(QDateTime::currentSecsSinceEpoch())});
    const auto serverSales = [&] {
        auto server = account.connect();
        pqxx::read_transaction tx(*server);
        return tx.exec1("SELECT count(*) FROM public.invoices")[0].as<long long>();
    };
    // The product's own write goes up first, and the worker is idle again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync.isWriteSyncPending() && !sync.isProcessingQueue(); }, 120000));
    const long long before = serverSales();

    DraftCartService drafts(db.connection().path());
    CartTabs tabs(drafts);
    const CartTab tab = tabs.createNewSession();
    tab->cart.push_back(CartItem::make(tea, 1));
    tab->orderType = OrderType::posOrder;
    OrderCompletionService completion(db, tabs, nullptr);
    CompletionRequest request;
    request.orderNumber = QStringLiteral("1");
    request.orderTime = QDateTime::currentDateTime();
    ASSERT_EQ(completion.completeOrder(tab, request, {}).status, CompletionResult::Status::completed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return serverSales() == before + 1; }, 60000))
        << "the sale waited for a periodic run";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync.isProcessingQueue(); }, 60000));
    stopSync(sync);
}

TEST_F(SyncRefresh, EditsOfTwoDevicesToOneProductAreBothKeptAndAnOpenPageShowsThem)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    AutoSyncService& sync = AutoSyncService::instance();
    sync.resetForTesting(10);
    sync.setExecutor(test::programSyncExecutor());
    AppDatabase& here = AppDatabase::getInstance();
    here.connection().execute("INSERT INTO products (id, name, price, cost, stock_qty, display_stock_qty, updated_at, "
                              "is_pushed) VALUES (?, 'Tea', 1.5, 1.0, 0, 0, ?, 0)",
                              {id, sql::SqlValue(QDateTime::currentSecsSinceEpoch() - 60)});
    const auto onServer = [&]() -> QString {
        auto server = account.connect();
        pqxx::read_transaction tx(*server);
        const auto r = tx.exec_params("SELECT name || '|' || trim_scale(price) FROM public.products WHERE id = $1::uuid",
                                      id.toStdString());
        return r.empty() ? QString() : QString::fromStdString(r[0][0].as<std::string>());
    };
    sync.requestFollowUp(SyncRequestType::productChange);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onServer() == QStringLiteral("Tea|1.5"); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync.isProcessingQueue(); }, 60000));

    const test::Device other = account.newDevice();
    const auto syncOther = [&] {
        other.run([](AppDatabase& db) { CatalogueSyncServices(db, {}).products().pullThenPush({}, {}); });
    };
    syncOther();
    {
        // Offline: this device's worker runs nothing until it is given back its executor.
        sync.resetForTesting(10);
        auto prompts = std::make_shared<test::ScriptedPrompts>();
        ProductDetailsOptions options;
        options.product = *ProductEditorService(here).loadProduct(id);
        ProductDetailsPage page(here, options, prompts);
        page.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.state().isLoadingVendors_ && !page.state().isLoadingCustomFields_; }, 30000));
        const auto type = [&](const char* field, const QString& text) {
            auto* edit = page.findChild<QLineEdit*>(QString::fromLatin1(field));
            ASSERT_TRUE(edit) << field;
            edit->selectAll();
            QTest::keyClicks(edit, text);
        };
        page.handleSaveOrEdit();
        type("product_name_textfield", QStringLiteral("Green tea"));
        page.handleSaveOrEdit();
        other.run([&](AppDatabase& db) {
            db.connection().execute("UPDATE products SET price = 2.5, updated_at = ?, is_pushed = 0 WHERE id = ?",
                                    {sql::SqlValue(QDateTime::currentSecsSinceEpoch()), id});
        });
        syncOther();
        EXPECT_EQ(onServer(), QStringLiteral("Tea|2.5"));

        // Back online.
        sync.setExecutor(test::programSyncExecutor());
        sync.requestFollowUp(SyncRequestType::productChange);
        EXPECT_TRUE(QTest::qWaitFor([&] { return onServer() == QStringLiteral("Green tea|2.5"); }, 60000))
            << onServer().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return page.state().texts_.price == QStringLiteral("2.50"); }, 60000))
            << "the open page never showed the other device's price";
        EXPECT_EQ(page.state().texts_.name, QStringLiteral("Green tea"));
        syncOther();
        other.run([&](AppDatabase& db) {
            const auto v = db.connection().queryValue("SELECT name || '|' || printf('%g', price) FROM products WHERE id = ?", {id});
            EXPECT_EQ(v ? v->text() : QString(), QStringLiteral("Green tea|2.5")) << "the other device";
        });

        page.handleSaveOrEdit();
        type("product_cost", QStringLiteral("0.8"));
        page.handleSaveOrEdit();
        EXPECT_FALSE(prompts->asked.contains(QStringLiteral("Changed on another device")));
        const Product saved = *ProductEditorService(here).loadProduct(id);
        EXPECT_EQ(saved.name, QStringLiteral("Green tea"));
        EXPECT_DOUBLE_EQ(saved.price, 2.5) << "a save of another field keeps the pulled price";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sync.isProcessingQueue(); }, 60000));
        test::settleCompositionLoads();
    }
    stopSync(sync);
}

// A full run reaches the account's database over one server session, its
// version check included: through a pooler every extra session is a client
// connection, and straight to the server a backend started and ended.
TEST_F(SyncRefresh, AFullRunOpensOneServerSessionItsVersionCheckIncluded)
{
    AutoSyncService& sync = AutoSyncService::instance();
    sync.resetForTesting(10);
    sync.setExecutor(test::programSyncExecutor());
    bool idle = false;
    const auto watch = QObject::connect(&sync, &AutoSyncService::queueIdle, [&idle] { idle = true; });
    test::LogCapture log;
    const long long before = PgConnectionSettings::sessionsStarted();
    ASSERT_TRUE(sync.triggerManualSync());
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle; }, 120000)) << "the run never ended";
    QObject::disconnect(watch);
    EXPECT_EQ(PgConnectionSettings::sessionsStarted() - before, 1);
    EXPECT_TRUE(log.text().contains(QStringLiteral("App version sync completed successfully"))) << log.text().toStdString();
    stopSync(sync);
}

}  // namespace
}  // namespace orvo
