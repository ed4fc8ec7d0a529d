// Upgrade step 181 on a file whose two stock figures disagree, as earlier
// builds left them: what every screen showed is what stays, once.
#include "app/data/app_database.h"
#include "app/data/upgrade/stock_figures_repair.h"
#include "base/sqlite/connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo {
namespace {

class StockFiguresRepairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = AppDatabase::open(dir_.filePath(QStringLiteral("shop.db")));
        c().exec("INSERT INTO warehouses (id, name, code, is_default) VALUES ('def', 'Shop', 'DEFAULT_WAREHOUSE', 1), "
                 "('back', 'Back Room', 'BACK', 0)");
    }
    sql::Connection& c() { return db_->connection(); }
    void product(const char* id, qint64 own)
    {
        c().execute("INSERT INTO products (id, name, price, cost, stock_qty, display_stock_qty) VALUES (?, ?, 1, 1, ?, ?)",
                    {QString::fromLatin1(id), QString::fromLatin1(id), own, own});
    }
    void row(const char* warehouse, const char* id, qint64 shown, bool countedByHand = false)
    {
        c().execute("INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity, "
                    "stock_manually_adjusted) VALUES (?, ?, ?, ?, ?, ?)",
                    {QString::fromLatin1(warehouse) + QString::fromLatin1(id), QString::fromLatin1(warehouse),
                     QString::fromLatin1(id), shown, shown, sql::SqlValue(countedByHand)});
    }
    std::string figures(const char* id)
    {
        const auto own = c().queryValue("SELECT stock_qty || '/' || display_stock_qty FROM products WHERE id = ?",
                                        {QString::fromLatin1(id)});
        const auto rows = c().queryValue("SELECT group_concat(warehouse_id || '=' || display_stock_quantity, ',') FROM "
                                         "(SELECT * FROM warehouse_stock WHERE product_id = ? ORDER BY warehouse_id)",
                                         {QString::fromLatin1(id)});
        return own->text().toStdString() + " " + (rows->isNull() ? std::string("-") : rows->text().toStdString());
    }

    QTemporaryDir dir_;
    std::unique_ptr<AppDatabase> db_;
};

TEST_F(StockFiguresRepairTest, WhatEveryScreenShowedStaysAndTheProductsFiguresBecomeTheSumOfItsRows)
{
    // Opening stock that never became a row: the default warehouse showed it.
    product("opening", 10);
    // A count mended the row and was added to the product's figure again (32 -> 72).
    product("counted", 72);
    row("def", "counted", 32, true);
    // Sold once from both figures: the rows read -1, the product 9.
    product("sold", 9);
    row("def", "sold", -1);
    // Stock only in another warehouse: the default warehouse counted the own figure beside it.
    product("elsewhere", 4);
    row("back", "elsewhere", 6);
    c().exec("INSERT INTO sync_states (entity, last_pulled_at) VALUES ('warehouse_stock', 'cursor:99'), "
             "('products', 'cursor:99')");

    StockFiguresRepair::run(c());

    EXPECT_EQ(figures("opening"), "10/10 def=10");
    EXPECT_EQ(figures("counted"), "32/32 def=32");
    EXPECT_EQ(figures("sold"), "-1/-1 def=-1");
    EXPECT_EQ(figures("elsewhere"), "10/10 back=6,def=4");
    EXPECT_EQ(c().queryValue("SELECT count(*) FROM warehouse_stock WHERE stock_manually_adjusted = 1")->integer(), 0);
    // The stock is read from the server again; the other tables keep their place.
    EXPECT_TRUE(c().queryValue("SELECT last_pulled_at FROM sync_states WHERE entity = 'warehouse_stock'")->isNull());
    EXPECT_EQ(c().queryValue("SELECT last_pulled_at FROM sync_states WHERE entity = 'products'")->text(),
              QStringLiteral("cursor:99"));
    // Once is enough: a second run changes nothing.
    StockFiguresRepair::run(c());
    EXPECT_EQ(figures("elsewhere"), "10/10 back=6,def=4");
    EXPECT_EQ(c().queryValue("SELECT count(*) FROM warehouse_stock")->integer(), 5);
}

}  // namespace
}  // namespace orvo
