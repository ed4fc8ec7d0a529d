// Completing and cancelling a pending scheduled order, shared by the till's
// scheduled panel and the scheduled orders page.
//
// Completing stores the document (lines, stock moves, product figures), the
// order's completed mark and its payment status in one transaction; the mark
// is a conditional update of a pending row, so a second click, or the till
// and the page at once, can never complete one order twice. Cancelling marks
// the order (and, when asked, stores its cancelled document) the same way.
// Stateless over the database it is given; used on that database's thread.
#pragma once

#include "app/features/pos/services/order_event.h"
#include "app/features/pos/services/order_stock_update_service.h"
#include "app/models/invoice.h"
#include "app/models/money_settings.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class ScheduledOrderCompletionService {
public:
    static constexpr char kPayLater[] = "Pay Later";

    struct Completed {
        qint64 invoiceId = 0;
        QString orderNumber;  // the number stored on the document
        OrderType type = OrderType::posOrder;
        // New product figures for the till's catalogue (OrderStockUpdateService::applyTo).
        std::vector<ProductStockFigures> stock;
    };

    explicit ScheduledOrderCompletionService(AppDatabase& db) : db_(db) {}

    // Completes pending order `id` into a document of its stored type (read
    // from its title for older orders): "Pay Later" (any case) stores it
    // unpaid without method, any other method paid in full. Items are
    // invoiced at the price stored with the order. Throws BusinessRuleError
    // "Cannot complete order with no items", or when the order is gone or no
    // longer pending ("... already completed as <number>"); nothing is stored
    // then. The order takes the document's number, and its completion goes up
    // with the next sync as this device's change.
    Completed complete(qint64 id, const std::optional<QString>& paymentMethod,
                       const std::optional<QString>& posSessionId = std::nullopt);

    // Marks pending order `id` cancelled (the reason joins its history) and,
    // with `storeDocument`, stores its cancelled document (no stock moves) in
    // the same transaction; answers that document's id. Throws when the
    // order is gone or no longer pending (a completed sale is not cancelled
    // beside its document); nothing is stored then.
    std::optional<qint64> cancel(qint64 id, const QString& reason, bool storeDocument);

    [[nodiscard]] static bool isPayLater(const std::optional<QString>& method);

private:
    [[nodiscard]] OrderEvent pendingOrder(qint64 id) const;
    // The refusal of an order no longer pending, naming its document's number.
    [[nodiscard]] static QString notPendingMessage(const OrderEvent& order);
    // The number of a stored sale that completed `order` (another till's, pulled before the order was).
    [[nodiscard]] std::optional<QString> documentOf(const OrderEvent& order) const;
    [[nodiscard]] CartLines linesOf(qint64 id, const MoneySettings& money, OrderType type) const;
    [[nodiscard]] Contact customerOf(const OrderEvent& order);
    [[nodiscard]] QString documentNumber(const OrderEvent& order, qint64 id,
                                         const std::optional<QString>& posSessionId) const;
    // Marks the row, which must still be pending, under the document's
    // `number` (kept when empty), and throws when another writer got there first.
    void claimPending(qint64 id, bool completed, const QString& number);

    AppDatabase& db_;
};

}  // namespace orvo
