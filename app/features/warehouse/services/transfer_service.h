// Transfer orders: moving stock from one warehouse to another. Creates orders
// and their lines, numbers them, checks each status change against
// TransferStatusTable and moves the stock the change implies. Every operation
// is one transaction (status, line writes and stock movements commit together
// or not at all) and each movement is one atomic add, so a sale or a sync
// running meanwhile loses nothing. The transfer sync is asked after commit.
// Stateless over the database it is given; used on that database's thread.
// Rule violations throw BusinessRuleError with the message the screens show.
#pragma once

#include "app/data/tables/stock_tables.h"
#include "app/features/warehouse/services/transfer_status_table.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvo {

class AppDatabase;

class TransferService {
public:
    explicit TransferService(AppDatabase& db) : db_(db) {}

    // Needs source and destination; makes the number when none is given.
    [[nodiscard]] QString createTransferOrder(const db::TransferOrdersCompanion& order);
    // An order with all its lines, in one transaction: nothing is stored when a line fails.
    [[nodiscard]] QString createTransferOrderWithLines(const db::TransferOrdersCompanion& order,
                                                       const std::vector<db::TransferOrderLinesCompanion>& lines);
    // Warns (logged) when the source holds less than the line asks; stores it anyway.
    [[nodiscard]] qint64 addTransferOrderLine(const db::TransferOrderLinesCompanion& line);
    bool updateTransferOrderStatus(const QString& orderId, const QString& newStatus);
    // Only "draft", "requested", "approved" and "in_transit" orders; notes gain "Cancelled: " + reason.
    bool cancelTransferOrder(const QString& orderId, const QString& reason);
    // One line moved through to "completed"; the id of the new order.
    [[nodiscard]] QString quickTransfer(const QString& sourceWarehouseId, const QString& destinationWarehouseId,
                                        const QString& productId, qint64 quantity, const QString& reason);
    // Writes exactly the fields the companion carries to the line it names.
    bool updateTransferOrderLine(const db::TransferOrderLinesCompanion& line);
    // Received totals (line id, units) stored and the status set, in one transaction.
    bool receiveTransferOrder(const QString& orderId, const std::vector<std::pair<qint64, qint64>>& receivedByLine,
                              const QString& newStatus);

    [[nodiscard]] std::vector<db::TransferOrder> getTransferHistory() const;
    [[nodiscard]] std::vector<db::TransferOrderLine> getTransferOrderLines(const QString& orderId) const;
    [[nodiscard]] std::optional<db::TransferOrder> getTransferOrderById(const QString& orderId) const;

private:
    [[nodiscard]] QString _generateTransferNumber() const;
    [[nodiscard]] QString insertOrder(const db::TransferOrdersCompanion& order);
    [[nodiscard]] qint64 insertLine(const db::TransferOrderLinesCompanion& line);
    [[nodiscard]] db::TransferOrder requireOrder(const QString& orderId) const;
    // Checks the move, writes the status and applies its stock step; inside the caller's transaction.
    void applyStatus(const db::TransferOrder& order, const QString& newStatus);
    void _decreaseSourceWarehouseStock(const db::TransferOrder& order);
    void _increaseDestinationWarehouseStock(const db::TransferOrder& order, TransferStatusTable::StockStep step);
    void _reverseStockChanges(const db::TransferOrder& order, const QString& oldStatus);
    void setLineFigures(qint64 lineId, std::optional<qint64> shipped, std::optional<qint64> received);

    AppDatabase& db_;
};

}  // namespace orvo
