// Stock as moves between two devices of one account on the test cluster,
// through the real stock services and the real sync steps: moves made on both
// devices are both counted and both devices end on the server's figure; a
// pull never takes back a move not sent yet; of two counts of one pair the
// later sets the figure and the other is a conflict record; a new product's opening stock and a transfer reach the
// server and the other device as moves into warehouses; and a product made in
// the inventory with an opening stock and sold once at the till reads the
// same on every screen's reading, on the other device and on the server;
// stock brought in by the data import moves like any other device's stock;
// a service billed by subscription invoices holds no stock anywhere.
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/data_service/product_data_service.h"
#include "app/features/inventory/services/inventory_stock_service.h"
#include "app/features/inventory/services/product_editor_service.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/features/pos/services/till_catalogue.h"
#include "app/features/recurring/services/recurring_price_service.h"
#include "app/features/recurring/services/subscription_service.h"
#include "app/features/table_export/services/table_import.h"
#include "app/features/warehouse/services/transfer_service.h"
#include "app/services/money/money_settings_loader.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/services/sync/sync_conflict_store.h"
#include "tests/services/sync/stock_test_support.h"

namespace orvo::test {
namespace {

class StockMovesSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { account_ = new StockAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override
    {
        account_->resetCatalogue();
        account_->resetStock();
        account_->remoteExec("TRUNCATE public.invoices, public.invoice_lines CASCADE");
        account_->remoteExec("DO $$ BEGIN IF to_regclass('public.sync_conflicts') IS NOT NULL THEN "
                             "TRUNCATE public.sync_conflicts; END IF; END $$");
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code, is_default) VALUES (" + q(warehouse_) +
                             ", 'Shop', 'DEFAULT_WAREHOUSE', true)");
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES (" + q(backRoom_) +
                             ", 'Back Room', 'BACK')");
        account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(product_) + ", 'Soap')");
        account_->remoteExec("INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES (" +
                             q(warehouse_) + ", " + q(product_) + ", 30)");
    }
    // A device that has pulled everything once.
    static Device ready()
    {
        Device d = account_->newDevice();
        sync(d);
        return d;
    }
    // One run of the steps stock depends on, in the chain's order.
    static void sync(const Device& d)
    {
        for (const char* key :
             {"warehouses", "contacts", "products", "warehouse_stock", "invoices", "transfer_orders", "warehouse_stock"})
            runStep(d, key);
    }
    static std::string shelf(const Device& d, const QString& product, const QString& warehouse)
    {
        std::string out;
        d.run([&](AppDatabase& db) {
            out = std::to_string(WarehouseStockService(db).getWarehouseStock(product, warehouse)) + "/" +
                  std::to_string(WarehouseStockService(db).getProductsWithAggregateStock().value(product));
        });
        return out;
    }
    std::string shelf(const Device& d) const { return shelf(d, product_, warehouse_); }
    // The server's figure of the pair and the product's total.
    static std::string server(const QString& product, const QString& warehouse)
    {
        return account_->remote("SELECT coalesce((SELECT stock_quantity::text FROM public.warehouse_stock WHERE "
                                "warehouse_id = " + q(warehouse) + " AND product_id = " + q(product) +
                                "), '<none>') || '/' || coalesce((SELECT stock_qty::text FROM public.products "
                                "WHERE id = " + q(product) + "), '<none>')")
            .toStdString();
    }
    std::string server() const { return server(product_, warehouse_); }
    std::string conflicts(const Device& d) const
    {
        QStringList out;
        d.run([&](AppDatabase& db) {
            for (const SyncConflict& c : SyncConflictStore(db.connection()).all())
                if (c.table == QLatin1String("warehouse_stock") && c.rowId == product_)
                    out << c.keptValue + QLatin1Char('>') + c.lostValue;
        });
        out.sort();
        return out.join(QLatin1Char(',')).toStdString();
    }
    void adjust(const Device& d, qint64 change) const
    {
        d.run([&](AppDatabase& db) { WarehouseStockService(db).adjustStock(product_, warehouse_, change, "Broken"); });
    }
    void count(const Device& d, qint64 total) const
    {
        d.run([&](AppDatabase& db) {
            (void)WarehouseStockService(db).adjustStockToCount(product_, warehouse_, total, "Stocktake");
        });
    }

    QString warehouse_ = newUuid();
    QString backRoom_ = newUuid();
    QString product_ = newUuid();
    static StockAccount* account_;
};

StockAccount* StockMovesSyncTest::account_ = nullptr;

TEST_F(StockMovesSyncTest, MovesOnBothDevicesAreBothCountedAndBothDevicesShowTheServersFigure)
{
    const Device a = ready();
    const Device b = ready();
    ASSERT_EQ(shelf(a), "30/30");
    adjust(a, -2);
    adjust(b, -3);
    EXPECT_EQ(shelf(a), "28/28");
    for (const Device* d : {&a, &b, &a}) sync(*d);
    EXPECT_EQ(server(), "25/25");
    EXPECT_EQ(shelf(a), "25/25");
    EXPECT_EQ(shelf(b), "25/25");
    EXPECT_EQ(conflicts(a) + conflicts(b), "");
    // Nothing left waiting: the sync page may say everything is on the server.
    for (const Device* d : {&a, &b})
        EXPECT_EQ(localText(*d, "SELECT count(*) FROM sync_unbooked_stock"), QStringLiteral("0"));
}

TEST_F(StockMovesSyncTest, APullNeverTakesBackAMoveNotSentYet)
{
    const Device a = ready();
    const Device b = ready();
    adjust(b, -3);
    sync(b);
    ASSERT_EQ(server(), "27/27");
    adjust(a, 10);
    // Only the stock comes down: the move waits here and still counts.
    runStockSteps(a);
    EXPECT_EQ(shelf(a), "37/37");
    sync(a);
    sync(b);
    EXPECT_EQ(server(), "37/37");
    EXPECT_EQ(shelf(a), "37/37");
    EXPECT_EQ(shelf(b), "37/37");
}

// Counts that did not see each other: the later to reach the server sets the
// figure, moves that are not counts still add up, and each replaced count is a
// record on every device. Nothing adds counts together.
TEST_F(StockMovesSyncTest, OfCountsThatDidNotSeeEachOtherTheLaterSetsTheFigure)
{
    struct Case {
        const char* label;
        qint64 opening;
        std::vector<qint64> counts;  // one device each, all offline, sent in this order
        qint64 soldAfter;            // sold on the last counting device after its count
        std::string figure;
        std::string records;         // on every device, kept>replaced, sorted
    };
    const Case cases[] = {
        {"two counts", 8, {30, 27}, 0, "27/27", "counted 27 (from 8)>counted 30 (from 8)"},
        {"a sale after the later count", 30, {28, 27}, 2, "25/25", "counted 27 (from 30)>counted 28 (from 30)"},
        {"three counts", 8, {30, 27, 25}, 0, "25/25",
         "counted 25 (from 8)>counted 27 (from 8),counted 25 (from 8)>counted 30 (from 8),"
         "counted 27 (from 8)>counted 30 (from 8)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        account_->remoteExec("UPDATE public.warehouse_stock SET stock_quantity = " + std::to_string(c.opening));
        std::vector<Device> devices;
        for (std::size_t i = 0; i < c.counts.size(); ++i) devices.push_back(ready());
        for (std::size_t i = 0; i < c.counts.size(); ++i) count(devices[i], c.counts[i]);
        if (c.soldAfter) adjust(devices.back(), -c.soldAfter);
        for (const Device& d : devices) sync(d);
        for (const Device& d : devices) sync(d);
        EXPECT_EQ(server(), c.figure);
        for (const Device& d : devices) {
            EXPECT_EQ(shelf(d), c.figure);
            EXPECT_EQ(conflicts(d), c.records);
        }
    }
    // A count made after the other device's count was seen meets nothing.
    SetUp();
    const Device a = ready();
    const Device b = ready();
    count(a, 20);
    for (const Device* d : {&a, &b}) sync(*d);
    count(b, 18);
    for (const Device* d : {&b, &a}) sync(*d);
    EXPECT_EQ(server(), "18/18");
    EXPECT_EQ(shelf(a), "18/18");
    EXPECT_EQ(conflicts(a), "");
}

TEST_F(StockMovesSyncTest, ANewProductsOpeningStockIsAMoveThatReachesTheServerAndTheOtherDevice)
{
    const Device a = ready();
    const Device b = ready();
    QString tea;
    a.run([&](AppDatabase& db) {
        Product p;
        p.name = QStringLiteral("Tea");
        p.price = 2;
        p.stockQuantity = 10;
        p.displayStockQuantity = 10;
        tea = ProductDataService(db).addProduct(p);
    });
    EXPECT_EQ(shelf(a, tea, warehouse_), "10/10");
    sync(a);
    EXPECT_EQ(server(tea, warehouse_), "10/10");
    sync(b);
    EXPECT_EQ(shelf(b, tea, warehouse_), "10/10");
}

TEST_F(StockMovesSyncTest, ATransferMovesStockBetweenWarehousesOnTheServerAndTheOtherDevice)
{
    const Device a = ready();
    const Device b = ready();
    a.run([&](AppDatabase& db) {
        TransferService transfers(db);
        (void)transfers.quickTransfer(warehouse_, backRoom_, product_, 12, QStringLiteral("Shelf"));
    });
    adjust(b, -1);
    for (const Device* d : {&a, &b, &a}) sync(*d);
    EXPECT_EQ(server(), "17/29");
    EXPECT_EQ(server(product_, backRoom_), "12/29");
    for (const Device* d : {&a, &b}) {
        EXPECT_EQ(shelf(*d), "17/29");
        EXPECT_EQ(shelf(*d, product_, backRoom_), "12/29");
    }
}

// The import's stock is a move: a new product's stock is its opening stock
// and a product already there moves by the difference from the total the
// file replaces, so another device's move made meanwhile still counts. Before,
// the import set the figures on this device only, and neither the server
// nor the other device saw them.
TEST_F(StockMovesSyncTest, ImportedStockReachesTheServerAndTheOtherDeviceAsMoves)
{
    const Device a = ready();
    const Device b = ready();
    const QList<QStringList> rows{{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("price"),
                                   QStringLiteral("cost"), QStringLiteral("stockqty")},
                                  {product_, QStringLiteral("Soap"), QStringLiteral("1"), QStringLiteral("1"),
                                   QStringLiteral("35")},
                                  {QString(), QStringLiteral("Rice"), QStringLiteral("2"), QStringLiteral("1"),
                                   QStringLiteral("12")}};
    a.run([&](AppDatabase& db) {
        qsizetype at = 1;
        const ImportReport report = TableImport::importRows(
            db, ImportKind::products, rows[0], ColumnMapping::preselect(rows[0], ColumnMapping::fields(ImportKind::products)),
            [&](QStringList& row) {
                if (at >= rows.size()) return false;
                row = rows[at++];
                return true;
            });
        ASSERT_TRUE(report.refused.isEmpty()) << report.refused.value(0).reason.toStdString();
        ASSERT_EQ(report.imported, 1);
        ASSERT_EQ(report.updated, 1);
    });
    const QString rice = localText(a, "SELECT id FROM products WHERE name = 'Rice'");
    EXPECT_EQ(shelf(a), "35/35");
    EXPECT_EQ(shelf(a, rice, warehouse_), "12/12");
    adjust(b, -3);
    for (const Device* d : {&a, &b, &a}) sync(*d);
    EXPECT_EQ(server(), "32/32");
    EXPECT_EQ(server(rice, warehouse_), "12/12");
    for (const Device* d : {&a, &b}) {
        EXPECT_EQ(shelf(*d), "32/32");
        EXPECT_EQ(shelf(*d, rice, warehouse_), "12/12");
        EXPECT_EQ(localText(*d, "SELECT count(*) FROM sync_unbooked_stock"), QStringLiteral("0"));
    }
}

// What each screen reads for one product: the till's tiles, the inventory's
// list, the stock page (the warehouse and all), the product's warehouse chip.
std::string screens(AppDatabase& db, const QString& product, const QString& warehouse)
{
    WarehouseStockService stock(db);
    qint64 chip = -999;
    for (const WarehouseStockInfo& w : stock.getWarehouseStockBreakdown(product))
        if (w.warehouseId == warehouse) chip = w.displayStockQuantity;
    return "till " + std::to_string(TillCatalogue::loadPosWarehouseStock(db).stock.value(product, -999)) +
           ", inventory " + std::to_string(InventoryStockService(db).loadStockMap(std::nullopt).value(product, -999)) +
           ", stock page " + std::to_string(stock.getProductsByWarehouse(warehouse).value(product, -999)) + "/" +
           std::to_string(stock.getProductsWithAggregateStock().value(product, -999)) + ", chip " +
           std::to_string(chip);
}

TEST_F(StockMovesSyncTest, AProductMadeWithOpeningStockAndSoldOnceReadsTheSameEverywhere)
{
    const Device a = ready();
    const Device b = ready();
    QString tea;
    {
        // The till's own thread and file, and the signed-in session, as the program has them.
        const SignedIn signedIn(a, QStringLiteral("till"));
        AppDatabase* db = signedIn.db.get();
        Product form;
        form.name = QStringLiteral("Tea");
        form.price = 2;
        form.stockQuantity = 10;  // the form's "Opening Stock"
        form.displayStockQuantity = 10;
        const Product made = ProductEditorService(*db).save(form, true, std::nullopt);
        tea = made.id;
        ASSERT_EQ(screens(*db, tea, warehouse_), "till 10, inventory 10, stock page 10/10, chip 10");
        DraftCartService drafts(a.path());
        CartTabs tabs(drafts);
        const CartTab tab = tabs.active() ? tabs.active() : tabs.createNewSession();
        tab->cart.push_back(CartItem::make(made, 1));
        tab->orderType = OrderType::posOrder;
        CompletionRequest request;
        request.orderTime = QDateTime::currentDateTime();
        const CompletionResult sold = OrderCompletionService(*db, tabs, nullptr).completeOrder(tab, request, {});
        ASSERT_EQ(sold.status, CompletionResult::Status::completed) << sold.message.toStdString();
        EXPECT_EQ(screens(*db, tea, warehouse_), "till 9, inventory 9, stock page 9/9, chip 9");
    }
    sync(a);
    EXPECT_EQ(server(tea, warehouse_), "9/9");
    sync(b);
    for (const Device* d : {&a, &b}) {
        std::string seen;
        d->run([&](AppDatabase& db) { seen = screens(db, tea, warehouse_); });
        EXPECT_EQ(seen, "till 9, inventory 9, stock page 9/9, chip 9");
    }
}

// A service keeps no stock, and the server books none for a subscription
// invoice: the device that made the invoices once took a unit for each, and
// since the server's figure of the pair never changed after the first, no
// pull set it back: that device read -1 where the other read 0.
TEST_F(StockMovesSyncTest, SubscriptionInvoicesOfAServiceMoveNoStockOnAnyDevice)
{
    const auto withPlans = [](const Device& d) {
        for (const char* key : {"warehouses", "contacts", "products", "subscriptions",
                                "warehouse_stock", "invoices", "transfer_orders", "warehouse_stock"})
            runStep(d, key);
    };
    QString lessons;
    const Device a = ready();
    const Device b = ready();
    {
        const SignedIn signedIn(a, QStringLiteral("office"));
        AppDatabase* db = signedIn.db.get();
        Product form;
        form.type = ProductType::service;
        form.isRecurring = true;
        form.name = QStringLiteral("Piano lessons");
        form.price = 40;
        const Product made = ProductEditorService(*db).save(form, false, std::nullopt);
        lessons = made.id;
        const Contact customer = ContactDataService(*db).getOrCreateWalkInCustomer();
        NewSubscription request;
        request.customerId = *customer.id;
        request.productId = lessons;
        request.recurringPriceId = RecurringPriceService(*db).addRecurringPrice(lessons, 1, QStringLiteral("months"),
                                                                                QStringLiteral("Default"), 40.0);
        request.startDate = QDateTime::currentDateTime();
        SubscriptionService subscriptions(*db);
        const qint64 subscription = subscriptions.createSubscription(request);
        withPlans(a);  // the first invoice goes up before the renewal is made
        (void)subscriptions.renewSubscription(subscription);
    }
    for (const Device* d : {&a, &b, &a}) withPlans(*d);
    ASSERT_EQ(account_->remote("SELECT count(*) FROM public.invoices"), QStringLiteral("2"));
    const std::string onServer = server(lessons, warehouse_);
    EXPECT_TRUE(onServer == "0/0" || onServer == "<none>/0") << onServer;
    EXPECT_EQ(shelf(a, lessons, warehouse_), "0/0");
    EXPECT_EQ(shelf(b, lessons, warehouse_), "0/0");
}

}  // namespace
}  // namespace orvo::test
