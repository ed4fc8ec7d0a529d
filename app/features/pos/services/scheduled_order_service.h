// The till's scheduled orders: a cart tab whose time lies ahead is stored as
// a scheduled order instead of a document, and a pending scheduled order is
// later completed into a document or cancelled.
//
// Scheduling stores the order (and drops the tab's draft) in one
// transaction, then empties the tab, which stays open. Completing stores the
// document with its lines, stock moves and product figures, the order's
// completed mark and its payment status in one transaction, through the
// completion the scheduled orders page shares (ScheduledOrderCompletionService).
// UI thread; owned by the till beside its CartTabs, which it must not outlive.
#pragma once

#include "app/features/pos/services/order_event.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/order_stock_update_service.h"
#include "app/features/pos/services/receipt.h"
#include "app/models/money_settings.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class ScheduledOrderService {
public:
    static constexpr char kPayLater[] = "Pay Later";

    struct Scheduled {
        qint64 id = 0;
        QString orderNumber;  // the number the order is stored under
        QString title;
    };
    struct Completed {
        qint64 invoiceId = 0;
        QString orderNumber;
        OrderType type = OrderType::posOrder;
        // New product figures for the till's catalogue (OrderStockUpdateService::applyTo).
        std::vector<ProductStockFigures> stock;
    };

    ScheduledOrderService(AppDatabase& db, CartTabs& tabs) : db_(db), tabs_(tabs) {}

    // "<type label> #<number> - <customer or Walk-in Customer>".
    [[nodiscard]] static QString titleFor(OrderType type, const QString& number, const std::optional<Contact>& customer);
    // The order `tab` would be stored as: its lines, customer (the walk-in
    // customer when none), note and discount, its total in USD.
    [[nodiscard]] OrderEvent orderFor(const CartSession& tab, const QString& number, const QDateTime& when,
                                      const MoneySettings& money);

    // Stores `tab`'s order for `when` under the number drawn for it, then
    // empties the tab: no lines, customer, discount, note or time, order type
    // POS order. nullopt for an empty tab (nothing stored). Throws when
    // nothing could be stored; the tab is then unchanged. `forKitchen`: the
    // order goes to the kitchen display at its time.
    std::optional<Scheduled> scheduleTab(const CartTab& tab, const QString& drawnNumber, const QDateTime& when,
                                         bool forKitchen = false);

    // Completes pending order `id` into a document of its stored type (read
    // from its title for older orders), "Pay Later" (any case) storing it
    // unpaid without method, any other method paid in full. Throws
    // BusinessRuleError "Cannot complete order with no items", or when the
    // order is gone or no longer pending; nothing is stored then. The
    // document joins cash session `posSessionId` when one is open.
    Completed complete(qint64 id, const std::optional<QString>& paymentMethod,
                       const std::optional<QString>& posSessionId);

    // Marks pending order `id` cancelled; the reason joins its history.
    // Throws when the order is gone or no longer pending.
    void cancel(qint64 id, const QString& reason);

    [[nodiscard]] static bool isPayLater(const std::optional<QString>& method);

    // The customer receipt of `order` under `number` with `total`, headed and
    // switched by the business settings, showing the order's scheduled time.
    [[nodiscard]] static Receipt receiptFor(AppDatabase& db, const OrderEvent& order, const QString& number,
                                            double total);

private:
    AppDatabase& db_;
    CartTabs& tabs_;
};

}  // namespace orvo
