/*
 * Reads stock figures and service plans for the products view. The stock map comes from one of
 * three sources, then passes through the package step whichever source was used. A failure in the
 * first read reaches the caller; one in the package step is only logged.
 */
#include "app/features/inventory/services/inventory_stock_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/settings_queries.h"
#include "app/data/queries/stock_queries.h"
#include "app/features/recurring/services/recurrence_period.h"

namespace orvo {

QHash<QString, qint64> InventoryStockService::loadStockMap(const std::optional<QString>& chosenWarehouseId) const
{
    StockQueries stock(db_);
    QHash<QString, qint64> map;
    // Only an absent choice falls back to the settings; a default warehouse that is missing or
    // empty leads on to the aggregate.
    if (chosenWarehouseId) {
        map = stock.productsByWarehouse(*chosenWarehouseId);
        AppLogger::i(QStringLiteral("Inventory: Loaded stock for warehouse %1: %2 products")
                         .arg(*chosenWarehouseId)
                         .arg(map.size()));
    } else {
        const auto settings = SettingsQueries(db_).getSettings();
        const std::optional<QString> defaultId =
            settings.empty() ? std::nullopt : settings.front().defaultWarehouseId;
        if (defaultId && !defaultId->isEmpty()) {
            map = stock.productsByWarehouse(*defaultId);
            AppLogger::i(QStringLiteral("Inventory: Loaded stock for default warehouse %1: %2 products")
                             .arg(*defaultId)
                             .arg(map.size()));
        } else {
            map = stock.productsWithAggregateStock();
            AppLogger::i(QStringLiteral("Inventory: Loaded aggregate stock: %1 products").arg(map.size()));
        }
    }
    applyPackageFigures(map);
    return map;
}

// Changes the map in place, so figures already written before an exception stay in it.
void InventoryStockService::applyPackageFigures(QHash<QString, qint64>& stock) const
{
    try {
        StockQueries(db_).applyPackageFigures(stock);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Inventory: Error calculating package quantities for warehouse"), error);
    }
}

QHash<QString, ServicePlanSummary> InventoryStockService::loadServicePlans() const
{
    QHash<QString, ServicePlanSummary> plans;
    const auto rows = db_.connection().query(
        "SELECT r.product_id, CAST(r.price AS REAL) AS price, CAST(r.period_value AS INTEGER) AS period_value, "
        "r.period_unit FROM recurring_prices r "
        "JOIN products p ON p.id = r.product_id "
        "WHERE r.is_active = 1 AND r.deleted_at IS NULL AND lower(p.type) = 'service' "
        "ORDER BY r.product_id, r.period_value, r.period_unit, r.price_list");
    for (const auto& row : rows) {
        ServicePlanSummary& plan = plans[row.value(QStringLiteral("product_id")).text()];
        // The query's order decides which plan is shown: the first row of a product fills in price
        // and period, later ones only raise the count. Rows of 1 month, 1 year and 3 months give
        // the 1-month plan with a count of 3. A service without an active plan has no entry.
        if (plan.planCount++ > 0) continue;
        plan.price = row.value(QStringLiteral("price")).real();
        plan.periodText = RecurrencePeriod::formatPeriod(row.value(QStringLiteral("period_value")).integer(),
                                                         row.value(QStringLiteral("period_unit")).text());
    }
    return plans;
}

}  // namespace orvo
