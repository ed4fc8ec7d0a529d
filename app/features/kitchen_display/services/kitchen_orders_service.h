// The board's reads of the open kitchen orders (their lines, table and
// customer) and its status writes, on one connection to the user's file.
// Lives on the thread that owns the connection; throws on failure after
// logging it.
#pragma once

#include "app/features/kitchen_display/services/kitchen_order.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvo::sql {
class Connection;
}

namespace orvo {

class KitchenOrdersService {
public:
    static constexpr int kMaxOrders = 50;

    explicit KitchenOrdersService(sql::Connection& connection) : connection_(connection) {}

    // Open kitchen orders by date, at most kMaxOrders, without their details:
    // the documents marked for the kitchen, and the pending scheduled orders
    // marked for it whose time (`nowSecs`, Unix seconds) has come, under the
    // negated id of their row.
    [[nodiscard]] std::vector<KitchenOrder> openOrders(bool ascending) const;
    [[nodiscard]] std::vector<KitchenOrder> openOrders(bool ascending, qint64 nowSecs) const;
    // When the next scheduled order marked for the kitchen is due, after `nowSecs`.
    [[nodiscard]] std::optional<qint64> nextScheduledAt(qint64 nowSecs) const;
    // A short text per order that changes when its live lines do (added,
    // removed, quantity or stamp changed): one query for all orders.
    [[nodiscard]] QHash<qint64, QString> lineStamps(const std::vector<KitchenOrder>& orders) const;
    // Likewise for the tables an order is bound to (moved to another table,
    // table renamed, binding removed): one query for all orders.
    [[nodiscard]] QHash<qint64, QString> tableStamps(const std::vector<KitchenOrder>& orders) const;
    // Fills lines (live ones only), table and customer of every order.
    void loadDetails(std::vector<KitchenOrder>& orders) const;

    // Sets the status with updated_at and marks the documents for push; a
    // bulk change is one transaction, so it happens whole or not at all.
    // Orders that left the board (completed, deleted) are not written; a
    // single change only moves an order forward (a bulk one may move it
    // back). Answers how many orders were written.
    int setStatus(qint64 orderId, const QString& status) const;
    int setStatusBulk(const QList<qint64>& orderIds, const QString& status) const;

    // The user's file for a kitchen process: only an existing file at this
    // program's schema version, never created, upgraded or repaired.
    [[nodiscard]] static std::unique_ptr<sql::Connection> openUserFile(const QString& path);

private:
    // Logs "<step> failed" and rethrows when the query fails.
    [[nodiscard]] QHash<qint64, QString> stampsOf(const std::vector<KitchenOrder>& orders,
                                                  const char* groupedQuery, const char* step) const;
    int write(const QList<qint64>& orderIds, const QString& status, bool forwardOnly) const;
    void loadScheduledDetails(KitchenOrder& order) const;

    sql::Connection& connection_;
};

}  // namespace orvo
