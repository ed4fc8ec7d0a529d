// The stock a warehouse counts: the default warehouse counts a product's own
// figures until it has a live row for it. Every read and every movement must
// agree, or the till sells from one figure while the catalogue shows another.
#include "tests/data/data_service/data_service_fixture.h"

#include "app/data/queries/stock_queries.h"

#include <optional>

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

class StockQueriesTest : public DataServiceFixture {
protected:
    [[nodiscard]] std::optional<qint64> listed(const QHash<QString, qint64>& map, const QString& id) const
    {
        return map.contains(id) ? std::optional<qint64>(map.value(id)) : std::nullopt;
    }
};

// The product's own figures are stock 40, on the shelf 50 unless a case says otherwise.
struct CountedStockCase {
    const char* name;
    const char* setup;  // SQL over the product 'p-Tea', the default warehouse 'def' and 'back'
    std::optional<qint64> inDefault;
    std::optional<qint64> inBack;
    std::optional<qint64> total;
    std::pair<qint64, qint64> defaultBreakdown;  // stock, on the shelf
    qint64 afterSaleOf12;                        // the default warehouse's row after a sale
};

TEST_F(StockQueriesTest, TheDefaultWarehouseCountsTheProductsOwnFiguresUntilItHasALiveRow)
{
    db->connection().exec("INSERT INTO warehouses (id, name, code) VALUES ('def', 'Main', 'MAIN'), "
                          "('back', 'Back room', 'BACK')");
    const QString tea = addProductRow(QStringLiteral("Tea"), 2.0);

    const CountedStockCase cases[] = {
        {"no row anywhere", "", 50, std::nullopt, 50, {40, 50}, 38},
        {"a live row in the default warehouse",
         "INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity) "
         "VALUES ('r', 'def', 'p-Tea', 6, 7)",
         7, std::nullopt, 7, {6, 7}, -5},
        {"a soft-deleted row in the default warehouse",
         "INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity, "
         "deleted_at) VALUES ('r', 'def', 'p-Tea', 6, 7, 1)",
         50, std::nullopt, 50, {40, 50}, 38},
        // The product's own figures mirror its rows: beside one they count nowhere.
        {"a row in another warehouse only",
         "INSERT INTO warehouse_stock (id, warehouse_id, product_id, display_stock_quantity) "
         "VALUES ('r', 'back', 'p-Tea', 5)",
         std::nullopt, 5, 5, {0, 0}, -12},
        {"own figure on the shelf 0", "UPDATE products SET display_stock_qty = 0", std::nullopt, std::nullopt,
         std::nullopt, {40, 0}, -12},
        {"an archived product keeps its stock", "UPDATE products SET deleted_at = 1", 50, std::nullopt, 50, {40, 50},
         38},
        {"no live default warehouse", "UPDATE warehouses SET is_default = 0", std::nullopt, std::nullopt,
         std::nullopt, {0, 0}, -12},
        {"the default warehouse deleted", "UPDATE warehouses SET deleted_at = 1 WHERE id = 'def'", std::nullopt,
         std::nullopt, std::nullopt, {0, 0}, -12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->connection().exec("DELETE FROM warehouse_stock");
        db->connection().exec("UPDATE warehouses SET is_default = (id = 'def'), deleted_at = NULL");
        db->connection().exec("UPDATE products SET stock_qty = 40, display_stock_qty = 50, deleted_at = NULL");
        if (*c.setup) db->connection().exec(c.setup);

        StockQueries stock(*db);
        EXPECT_EQ(listed(stock.productsByWarehouse(QStringLiteral("def")), tea), c.inDefault);
        EXPECT_EQ(listed(stock.productsByWarehouse(QStringLiteral("back")), tea), c.inBack);
        EXPECT_EQ(listed(stock.productsWithAggregateStock(), tea), c.total);
        std::pair<qint64, qint64> breakdown{0, 0};
        for (const auto& f : stock.figuresOfProduct(tea))
            if (f.warehouseId == QStringLiteral("def")) breakdown = {f.stockQuantity, f.displayStockQuantity};
        EXPECT_EQ(breakdown, c.defaultBreakdown);

        stock.addDisplayStock(tea, QStringLiteral("def"), -12);
        EXPECT_EQ(stock.getWarehouseStock(tea, QStringLiteral("def")), c.afterSaleOf12);
        stock.addDisplayStock(tea, QStringLiteral("back"), 3);
        EXPECT_EQ(stock.getWarehouseStock(tea, QStringLiteral("back")), c.inBack.value_or(0) + 3)
            << "another warehouse never counts the own figures";
    }
}

}  // namespace
