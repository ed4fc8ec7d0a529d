// Stock per warehouse and product: reads, movements and counted adjustments.
// A movement is one atomic statement (see StockQueries), so movements from
// several threads or processes never lose one another. Stateless over the
// database it is given (the open per-user one by default).
#pragma once

#include "app/features/warehouse/services/warehouse_stock_info.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class WarehouseStockService {
public:
    explicit WarehouseStockService(AppDatabase& db) : db_(db) {}

    // The server keeps stock figures and document quantities as 32-bit
    // integers: a larger one is stored here but could never be sent.
    static constexpr qint64 kLargestFigure = std::numeric_limits<qint32>::max();
    [[nodiscard]] static bool fitsServer(qint64 figure) { return figure >= -kLargestFigure && figure <= kLargestFigure; }

    [[nodiscard]] qint64 getWarehouseStock(const QString& productId, const QString& warehouseId) const;
    void ensureWarehouseStockRow(const QString& warehouseId, const QString& productId);
    void updateDisplayStockQuantity(const QString& productId, const QString& warehouseId, qint64 quantity);
    // Adds `delta` (signed) to the quantity on hand in one statement.
    void addToDisplayStock(const QString& productId, const QString& warehouseId, qint64 delta);
    [[nodiscard]] QHash<QString, qint64> getProductsByWarehouse(const QString& warehouseId) const;
    [[nodiscard]] QHash<QString, qint64> getProductsWithAggregateStock() const;
    // Every active warehouse in storage order with the figures it counts
    // (StockQueries::WarehouseFigures), zeros where it counts none.
    [[nodiscard]] std::vector<WarehouseStockInfo> getWarehouseStockBreakdown(const QString& productId) const;
    // A stockAdjustment document (one line of the signed change, the reason
    // as its note), the move it makes here, in one transaction. Throws
    // BusinessRuleError "Product <id> not found" for a missing product, and
    // "The stock in this warehouse would be too large" when the change or
    // the figure it leaves does not fit the server (kLargestFigure).
    void adjustStock(const QString& productId, const QString& warehouseId, qint64 change, const QString& reason);
    // A count: the stock becomes `countedTotal`. The change is worked out
    // against the stock inside the transaction, so a sale between reading and
    // confirming is not undone; the line records that change, which is returned.
    // The count is also recorded for the server (StockAdjustmentRecorder).
    qint64 adjustStockToCount(const QString& productId, const QString& warehouseId, qint64 countedTotal,
                              const QString& reason);
    // The breakdowns of several products (as getWarehouseStockBreakdown) from one query.
    [[nodiscard]] QHash<QString, std::vector<WarehouseStockInfo>> getWarehouseStockBreakdowns(
        const QStringList& productIds) const;

private:
    // A signed `change`, or a count of `counted` (the change worked out against the figure now).
    qint64 recordAdjustment(const QString& productId, const QString& warehouseId, const QString& reason,
                            const std::optional<qint64>& change, const std::optional<qint64>& counted);

    AppDatabase& db_;
};

}  // namespace orvo
