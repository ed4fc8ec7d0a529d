// Package relations between two devices of one account on the test cluster:
// named by the products' shared ids both ways, a missing product fetched
// first, a relation deleted here and made again on the server brought back,
// a newer local change kept, and the single-relation writer of line pushes.
#include "app/data/data_service/product_data_service.h"
#include "app/data/queries/stock_queries.h"
#include "app/features/pos/services/cart_service.h"
#include "app/services/sync/order_sync_services.h"
#include "app/services/sync/sync_connection.h"
#include "tests/services/sync/stock_test_support.h"

namespace orvo::test {
namespace {

// Exercises the sync step for package relations, with several local databases standing for devices
// and one test account as their server. The tests seed unsent local rows, run the step on one
// device or the other, and compare short texts read from both ends. Those texts hold the quantity
// and a live flag, and the local one also says whether the row was sent. The account is shared by
// the suite and reset before each test, so a test builds its devices and relations itself. The
// last test goes on to the cart and the stock figures, which follow relations through more than
// one level.
class ProductPackagesSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { account_ = new StockAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override
    {
        account_->resetStock();
        for (const QString& id : {box_, bottle_})
            account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(id) + ", " + q(id) + ")");
    }
    void products(const Device& d) const
    {
        addLocalProduct(d, box_, QStringLiteral("Box"));
        addLocalProduct(d, bottle_, QStringLiteral("Bottle"));
    }
    // Acts as a fresh edit on the device: the conflict clause keeps one row per pair, lifts an
    // earlier deletion and marks the row unsent. Passing a shifted time places the edit before or
    // after the server's own row.
    void relate(const Device& d, int quantity, qint64 at = nowSecs()) const
    {
        localExec(d, "INSERT INTO product_packages (package_product_id, base_product_id, quantity, updated_at, is_pushed) "
                     "VALUES (?, ?, ?, ?, 0) ON CONFLICT (package_product_id, base_product_id) DO UPDATE SET "
                     "quantity = excluded.quantity, updated_at = excluded.updated_at, deleted_at = NULL, is_pushed = 0",
                  {box_, bottle_, quantity, sql::SqlValue(at)});
    }
    // Reads as quantity/live/sent, so "12/0/1" is a relation of 12 that is deleted here and
    // already sent. SQLite gives 1 or 0 for the live test, where the server's text has true or
    // false.
    QString local(const Device& d) const
    {
        return localText(d, "SELECT quantity || '/' || (deleted_at IS NULL) || '/' || is_pushed FROM product_packages "
                            "WHERE package_product_id = ? AND base_product_id = ?",
                         {box_, bottle_});
    }
    QString remote() const
    {
        return account_->remote("SELECT coalesce(string_agg(quantity || '/' || (deleted_at IS NULL), ','), '<none>') "
                                "FROM public.product_packages WHERE package_product_id = " + q(box_) +
                                " AND base_product_id = " + q(bottle_));
    }

    // GoogleTest builds a new fixture object for each test, so these ids differ from test to test,
    // while the static account stays.
    QString box_ = newUuid();
    QString bottle_ = newUuid();
    static StockAccount* account_;
};

StockAccount* ProductPackagesSyncTest::account_ = nullptr;

TEST_F(ProductPackagesSyncTest, ARelationTravelsByTheProductsIdsAndFetchesMissingProducts)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    products(a);
    relate(a, 12);
    runStep(a, "product_packages");
    EXPECT_EQ(remote(), QStringLiteral("12/true"));
    EXPECT_EQ(local(a), QStringLiteral("12/1/1"));
    // B has neither product: both are fetched, then the relation is stored.
    runStep(b, "product_packages");
    EXPECT_EQ(local(b), QStringLiteral("12/1/1"));
    EXPECT_EQ(localText(b, "SELECT count(*) FROM products"), QStringLiteral("2"));
    // A deletion on B reaches A.
    localExec(b, "UPDATE product_packages SET deleted_at = ?, updated_at = ?, is_pushed = 0",
              {sql::SqlValue(nowSecs() + 1), sql::SqlValue(nowSecs() + 1)});
    // The deletion was stamped one second ahead because times are whole seconds: an edit made
    // within the same second as the first would otherwise not be newer. The row stays on the
    // server with its quantity and only stops being live.
    runStep(b, "product_packages");
    EXPECT_EQ(remote(), QStringLiteral("12/false"));
    runStep(a, "product_packages");
    EXPECT_EQ(local(a), QStringLiteral("12/0/1"));
}

TEST_F(ProductPackagesSyncTest, APulledRelationMeetsTheLocalOne)
{
    struct Case {
        const char* what;
        bool localDeleted;
        qint64 localShift;  // local change time against the server's
        bool localPushed;
        const char* after;
        const char* remoteAfter;
    };
    const Case cases[] = {
        {"deleted here, made again on the server: brought back", true, -3600, true, "6/1/1", "6/true"},
        {"a newer local change not sent yet is kept and sent", false, 3600, false, "4/1/1", "4/true"},
        {"an older local change gives way", false, -3600, false, "6/1/1", "6/true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        account_->remoteExec("TRUNCATE public.product_packages");
        const Device d = account_->newDevice();
        products(d);
        relate(d, 4, nowSecs() + c.localShift);
        // Must follow relate(), which clears the deletion and the sent flag. Without an ELSE the
        // CASE yields NULL, so a case that is not deleted stays live; a deleted one gets the
        // shifted time as its deletion time.
        localExec(d, "UPDATE product_packages SET deleted_at = CASE WHEN ? THEN updated_at END, is_pushed = ?",
                  {sql::SqlValue(c.localDeleted), sql::SqlValue(c.localPushed)});
        // The server's 6 against the local 4 shows in the first figure which side won. No time is
        // given here, so the row gets it from the server.
        account_->remoteExec("INSERT INTO public.product_packages (package_product_id, base_product_id, quantity) VALUES (" +
                             q(box_) + ", " + q(bottle_) + ", 6)");
        // The pull settles the two versions before the push runs, so one run is enough for the
        // kept local 4 to replace the server's 6.
        d.run([](AppDatabase& db) {
            const SyncRun run(&db, {});
            ProductPackageSyncService(db).pullThenPush();
        });
        EXPECT_EQ(local(d), QLatin1String(c.after));
        EXPECT_EQ(remote(), QLatin1String(c.remoteAfter));
        // The pulled relation has to land on the row already stored for the pair, not beside it.
        EXPECT_EQ(localText(d, "SELECT count(*) FROM product_packages"), QStringLiteral("1"));
    }
}

TEST_F(ProductPackagesSyncTest, TheSingleRelationWriterWritesOnlyWhatTheServerLacks)
{
    const Device d = account_->newDevice();
    products(d);
    relate(d, 12);
    const auto ensure = [&] {
        d.run([&](AppDatabase& db) {
            const auto remote = SyncConnection::open();
            ProductPackageSyncService::ensurePackagePushed(db, *remote, box_);
            ProductPackageSyncService::ensurePackagePushed(db, *remote, bottle_);  // no package: nothing
        });
    };
    ensure();
    EXPECT_EQ(remote(), QStringLiteral("12/true"));
    // xmin is the transaction that wrote this version of the row. PostgreSQL changes it even when
    // an update stores equal values, so an unchanged stamp proves that the second call wrote
    // nothing.
    const QString stamp = account_->remote("SELECT xmin::text FROM public.product_packages");
    ensure();
    EXPECT_EQ(account_->remote("SELECT xmin::text FROM public.product_packages"), stamp);
    // Gone from the server: written again under its new id.
    account_->remoteExec("DELETE FROM public.product_packages");
    ensure();
    EXPECT_EQ(remote(), QStringLiteral("12/true"));
    // The row written again has another id on the server, and the local row must point to that one
    // instead of the deleted one.
    EXPECT_EQ(localText(d, "SELECT remote_id FROM product_packages"),
              account_->remote("SELECT id FROM public.product_packages"));
}


// A crate of four six-packs of bottles, its relation made before the
// six-pack's: on A, and on B after a pull, a crate sold takes 24 bottles and
// the crate's stock is counted from the bottles'.
TEST_F(ProductPackagesSyncTest, APackageOfAPackageSellsAndCountsItsBaseUnitsOnBothDevices)
{
    const QString crate = newUuid();
    account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(crate) + ", 'Crate')");
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    products(a);
    addLocalProduct(a, crate, QStringLiteral("Crate"));
    // The crate made of boxes first, then the box a six-pack of bottles.
    localExec(a, "INSERT INTO product_packages (package_product_id, base_product_id, quantity, updated_at, is_pushed) "
                 "VALUES (?, ?, 4, ?, 0)",
              {crate, box_, sql::SqlValue(nowSecs())});
    relate(a, 6);
    runStep(a, "product_packages");
    runStep(b, "product_packages");
    // Ordering by local id shows the order of storing: 4 is the crate's relation and 6 the box's.
    // The checks below need this order, since the crate then arrives before the relation it builds
    // on.
    ASSERT_EQ(localText(b, "SELECT group_concat(quantity, ',') FROM (SELECT quantity FROM product_packages ORDER BY id)"),
              QStringLiteral("4,6"))
        << "B stored the crate's relation first";

    for (const Device* d : {&a, &b}) {
        SCOPED_TRACE(d == &a ? "the device that made it" : "the device that pulled it");
        d->run([&](AppDatabase& db) {
            const std::vector<Product> all = ProductDataService(db).loadProducts();
            const auto found = std::find_if(all.begin(), all.end(), [&](const Product& p) { return p.id == crate; });
            ASSERT_NE(found, all.end());
            CartLines cart;
            EXPECT_TRUE(CartService::addToCartWithPackageHandling(cart, *found, all, {}, CartService::packageLookup(db)));
            ASSERT_EQ(cart.size(), 1u);
            EXPECT_EQ(cart[0]->product.id, bottle_) << "sold from the bottles, not from the six-packs";
            // One crate is 4 boxes of 6 bottles, 4 * 6 = 24. The line holds the bottle as its
            // product and remembers the crate it was sold as.
            EXPECT_EQ(cart[0]->quantity, 24);
            EXPECT_EQ(cart[0]->packageProductId, crate);

            QHash<QString, qint64> stock{{bottle_, 50}, {box_, 0}, {crate, 0}};
            StockQueries(db).applyPackageFigures(stock);
            // 50 bottles fill 8 boxes of 6 with 2 left over, and 2 crates of 24 with 2 left over.
            // A crate counted from the box's seeded 0 would come out as 0.
            EXPECT_EQ(stock.value(box_), 8);
            EXPECT_EQ(stock.value(crate), 2) << "counted from the bottles, whatever the order the relations came in";
        });
    }
}

}  // namespace
}  // namespace orvo::test
