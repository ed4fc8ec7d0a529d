// The one place that reads and writes scheduled orders (order_events), and
// the order numbers of sales and scheduled orders. Every write marks the row
// for synchronisation (updated_at now, not pushed) and happens whole in one
// transaction (a savepoint inside the caller's), so a caller can put it in
// the same transaction as the document it stores. Completing, cancelling and
// rescheduling put a history line in front of the order's description.
// Stateless over the database it is given; used on that database's thread.
#pragma once

#include "app/features/pos/services/order_event.h"
#include "app/features/pos/services/scheduled_orders_grouped.h"
#include "app/data/tables/sales_tables.h"
#include "app/models/money_settings.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class CalendarService {
public:
    struct Stored {
        qint64 id = 0;
        QString orderNumber;
    };

    explicit CalendarService(AppDatabase& db) : db_(db) {}

    // Stores a new pending order under the day's next number (taken inside
    // the write, so no sale can take it meanwhile). When the title names the
    // number the caller drew ("#<event.id>") and the stored one differs, the
    // title names the stored one. `event.items` are written in the main
    // currency of `money`, converted to USD.
    Stored addOrderEvent(const OrderEvent& event, const MoneySettings& money = MoneySettings::current());

    // Every row not marked deleted, latest dateTime first; completed,
    // cancelled and moved ones too.
    [[nodiscard]] std::vector<OrderEvent> getAllOrderEvents() const;
    [[nodiscard]] ScheduledOrdersGrouped getAllPendingOrdersGrouped(
        const QDateTime& now = QDateTime::currentDateTime()) const;
    [[nodiscard]] std::optional<OrderEvent> getOrderEvent(qint64 id) const;

    // Each throws BusinessRuleError "Scheduled order not found: <id>" and
    // writes nothing when no row has the id.
    void markOrderAsCompleted(qint64 id);
    // The reason, when given, follows the history line.
    void markOrderAsCancelled(qint64 id, const QString& reason = {});
    void updatePaymentStatus(qint64 id, const QString& paymentStatus);
    // Moves the order to `when`: within its day in place (one more history
    // entry; answers the id), to another day by ending this row (completed
    // and postponed) and storing its follow-up under the same number in the
    // same transaction (answers the move marker "<id>_POSTPONED_<ms>").
    QString postponeOrderEvent(qint64 id, const QDateTime& when);
    // The order that stands for `movedId` since it was moved to another day.
    [[nodiscard]] std::optional<qint64> followUpOf(qint64 movedId) const;
    // Reschedules in place, appending " - Postponed to <plain date-time>".
    void updateOrderEventDateTime(qint64 id, const QDateTime& when);
    // The order's note; none (or blank) clears it. The details stay as stored.
    void updateOrderNotes(qint64 id, const std::optional<QString>& notes);
    // The note of item `index`; an index outside the items changes no item
    // but still marks the row. Throws JsonTypeError on an unreadable items text.
    void updateItemNotes(qint64 id, int index, const std::optional<QString>& notes);

    // What the next sale would be numbered: the day form without a session,
    // the session form with one. Reserves nothing.
    [[nodiscard]] QString generateOrderId(const std::optional<QString>& posSessionId = std::nullopt) const;

    // A stored row as an order; never fails (an unreadable items text gives
    // no lines and is logged, an unreadable details text is the description).
    [[nodiscard]] static OrderEvent convertDbEventToOrderEvent(const db::OrderEvent& row);
    // The details text of a new order.
    [[nodiscard]] static QString detailsText(const OrderEvent& event);
    // "Mar 5, 2:07 PM", in English whatever the language.
    [[nodiscard]] static QString historyTimestamp(const QDateTime& moment = QDateTime::currentDateTime());
    // "2025-03-05 14:30:00.000" and "2025-03-05T14:30:00.000" (local, no zone).
    [[nodiscard]] static QString plainDateTime(const QDateTime& moment);
    [[nodiscard]] static QString isoDateTime(const QDateTime& moment);

private:
    struct Details {
        QJsonObject object;  // the stored object, its other keys kept on rewrite
        QString description;
    };
    [[nodiscard]] static Details readDetails(const std::optional<QString>& text);
    // The row, unless it is gone or marked deleted (BusinessRuleError).
    [[nodiscard]] db::OrderEvent requireRow(qint64 id) const;
    // Writes the present columns of `columns`, marked for synchronisation.
    void writeRow(qint64 id, db::OrderEventsCompanion columns);
    [[nodiscard]] static QString detailsJson(const QJsonObject& details);
    // Reads the row, writes its details with the new description and the
    // columns `change` sets, marked for synchronisation.
    void rewrite(qint64 id, const std::function<QString(const QString&)>& description,
                 const std::function<void(db::OrderEventsCompanion&)>& change);

    AppDatabase& db_;
};

}  // namespace orvo
