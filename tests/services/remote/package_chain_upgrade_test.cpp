// A business's server made as `orvo-server add-business` makes it, set back
// to the release whose triggers booked a package on its first base product
// only, then upgraded by the administrator's step: stock the old rule left on
// a package in the middle of a chain goes to the product the chain ends at.
#include "app/services/remote/schema_migrator.h"

#include "tests/services/remote/remote_test_env.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using orvo::test::RemoteTestEnv;

// The booking function of the earlier release.
constexpr const char* kFirstRelationRule = R"SQL(
CREATE OR REPLACE FUNCTION public.stock_booking_target(
  p_product_id UUID, OUT target_product_id UUID, OUT items_per_unit INTEGER, OUT is_package BOOLEAN)
LANGUAGE plpgsql
AS $$
BEGIN
  SELECT base_product_id, quantity INTO target_product_id, items_per_unit
    FROM public.product_packages
   WHERE package_product_id = p_product_id AND deleted_at IS NULL
   ORDER BY id
   LIMIT 1;
  IF FOUND THEN
    is_package := true;
  ELSE
    target_product_id := p_product_id;
    items_per_unit := 1;
    is_package := false;
  END IF;
END;
$$)SQL";

class PackageChainUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.ready()); }
    // A new business's server, the test's connection its owner's.
    void newServer()
    {
        db = env.newDatabaseName(QStringLiteral("chains"));
        role = env.provisionCurrentAccount(db);
        owner = env.connectAsOwner(db, role);
    }

    std::string value(const std::string& sql) { return orvo::test::queryText(*owner, sql).toStdString(); }
    void run(const std::string& sql) { orvo::test::execute(*owner, sql); }
    static std::string q(const std::string& text) { return "'" + text + "'"; }

    std::string product(const char* name)
    {
        return value(std::string("INSERT INTO products (name) VALUES ('") + name + "') RETURNING id");
    }
    // -1000 when the pair has no row.
    int at(const std::string& w, const std::string& p)
    {
        const std::string v = value("SELECT stock_quantity FROM warehouse_stock WHERE warehouse_id = " + q(w) +
                                    " AND product_id = " + q(p));
        return v.empty() ? -1000 : std::stoi(v);
    }
    int held(const std::string& w, const std::string& p)
    {
        const int v = at(w, p);
        return v == -1000 ? 0 : v;
    }
    std::string document(const char* type, const std::string& w, const char* date)
    {
        return value(std::string("INSERT INTO invoices (order_type, warehouse_id, date) VALUES ('") + type + "', " +
                     q(w) + ", '" + date + "') RETURNING id");
    }
    std::string line(const std::string& invoice, const std::string& p, int quantity)
    {
        return value("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity) VALUES (" + invoice +
                     ", " + q(p) + ", 'x', " + std::to_string(quantity) + ") RETURNING id");
    }
    // The version record of the release before, as its last upgrade left it.
    void recordEarlierRelease() { run("INSERT INTO schema_version (version) VALUES (85)"); }
    void upgrade() { env.maintainAsOwner(db, role); }

    RemoteTestEnv env;
    QString db;
    RemoteTestEnv::Role role;
    std::unique_ptr<pqxx::connection> owner;
};

// Bottles in boxes of 6, boxes in crates of 4.
struct Chain {
    std::string shop, bottle, box, crate;
};

TEST_F(PackageChainUpgradeTest, StockTheOldRuleLeftOnAMiddlePackageMovesToTheChainsProduct)
{
    struct Case {
        const char* name;
        bool oldRule;       // the server's triggers booked by the first relation
        bool countedAfter;  // the bottles were counted (80) after the sale
        bool ownFigure;     // the 100 bottles only in the product's own figure, as releases before rows kept it
        int bottles;        // the bottles' row after the upgrade
        int bottlesAfterUndo;
    };
    const Case cases[] = {
        {"crates sold under the old rule", true, false, false, 100 - 48, 100},
        {"bottles counted after the sale", true, true, false, 80, 80},
        {"a server already on the chain rule", false, false, false, 100 - 48, 100},
        {"the bottles' stock in their own figure", true, false, true, 100 - 48, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newServer();
        Chain k{value("INSERT INTO warehouses (name, code, is_default) VALUES ('Shop', 'S', true) RETURNING id"),
                product("bottle"), product("box"), product("crate")};
        run("INSERT INTO product_packages (package_product_id, base_product_id, quantity) VALUES (" + q(k.box) + ", " +
            q(k.bottle) + ", 6), (" + q(k.crate) + ", " + q(k.box) + ", 4)");
        if (c.ownFigure) {
            run("ALTER TABLE products DISABLE TRIGGER trg_products_stock_is_derived; "
                "UPDATE products SET stock_qty = 100 WHERE id = " + q(k.bottle) +
                "; ALTER TABLE products ENABLE TRIGGER trg_products_stock_is_derived");
        } else {
            run("INSERT INTO warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES (" + q(k.shop) + ", " +
                q(k.bottle) + ", 100)");
        }
        if (c.oldRule) run(kFirstRelationRule);
        const std::string sale = line(document("posOrder", k.shop, "2026-12-01 10:00:00+00"), k.crate, 2);
        if (c.oldRule) {
            ASSERT_EQ(at(k.shop, k.box), -8) << "the old rule put the crates on the box";
            ASSERT_EQ(at(k.shop, k.bottle), c.ownFigure ? -1000 : 100);
        }
        if (c.countedAfter) {
            const std::string count = document("stockAdjustment", k.shop, "2026-12-02 10:00:00+00");
            line(count, k.bottle, -20);
            run("INSERT INTO stock_counts (id, warehouse_id, product_id, counted, seen, document_id) VALUES "
                "(gen_random_uuid(), " + q(k.shop) + ", " + q(k.bottle) + ", 80, 100, " + count + ")");
            ASSERT_EQ(at(k.shop, k.bottle), 80);
        }
        recordEarlierRelease();
        upgrade();
        EXPECT_EQ(value("SELECT max(version) FROM schema_version"),
                  std::to_string(orvo::SchemaMigrator::kTargetVersion));
        EXPECT_EQ(at(k.shop, k.bottle), c.bottles);
        EXPECT_EQ(held(k.shop, k.box), 0) << "nothing stays on the box";
        EXPECT_EQ(value("SELECT stock_qty FROM products WHERE id = " + q(k.bottle)), std::to_string(c.bottles));

        // Undoing the sale now takes back what is there.
        run("UPDATE invoice_lines SET deleted_at = now() WHERE id = " + sale);
        EXPECT_EQ(at(k.shop, k.bottle), c.bottlesAfterUndo);
        EXPECT_EQ(held(k.shop, k.box), 0);

        // A second maintenance moves nothing again.
        upgrade();
        EXPECT_EQ(at(k.shop, k.bottle), c.bottlesAfterUndo);
    }
}

// Transfers of crates between warehouses under the old rule left boxes on
// both sides; after the upgrade the bottles carry them.
TEST_F(PackageChainUpgradeTest, TransfersOfAPackageOfAPackageAreRebookedOnBothSides)
{
    newServer();
    const std::string from = value("INSERT INTO warehouses (name, code) VALUES ('Store', 'A') RETURNING id");
    const std::string to = value("INSERT INTO warehouses (name, code) VALUES ('Shop', 'B') RETURNING id");
    const std::string bottle = product("bottle"), box = product("box"), crate = product("crate");
    run("INSERT INTO product_packages (package_product_id, base_product_id, quantity) VALUES (" + q(box) + ", " +
        q(bottle) + ", 6), (" + q(crate) + ", " + q(box) + ", 4)");
    run("INSERT INTO warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES (" + q(from) + ", " +
        q(bottle) + ", 100)");
    run(kFirstRelationRule);
    const std::string order = value("INSERT INTO transfer_orders (transfer_number, source_warehouse_id, "
                                    "destination_warehouse_id, status) VALUES ('T-1', " + q(from) + ", " + q(to) +
                                    ", 'received') RETURNING id");
    run("INSERT INTO transfer_order_lines (transfer_order_id, product_id, quantity, quantity_shipped, "
        "quantity_received) VALUES (" + q(order) + ", " + q(crate) + ", 3, 3, 2)");
    ASSERT_EQ(at(from, box), -12);
    ASSERT_EQ(at(to, box), 8);
    recordEarlierRelease();
    upgrade();
    EXPECT_EQ(at(from, bottle), 100 - 72);
    EXPECT_EQ(at(to, bottle), 48);
    EXPECT_EQ(at(from, box), 0);
    EXPECT_EQ(at(to, box), 0);

    run("UPDATE transfer_orders SET status = 'cancelled' WHERE id = " + q(order));
    EXPECT_EQ(at(from, bottle), 100);
    EXPECT_EQ(at(to, bottle), 0);
}

}  // namespace
