// The till's side of scheduled orders: the list of pending ones its panel
// shows, scheduling the active tab for later, and completing (payment method,
// then confirmation) or cancelling (with a reason) an order from the panel,
// each reported in the snackbar, whose "Show in Calendar" hands the
// scheduled order to the calendar page. A load never overlaps another and keeps the
// previous list when it fails.
// UI thread; owned by the till page, whose file and tabs outlive it.
#pragma once

#include "app/features/pos/services/scheduled_orders_grouped.h"
#include "app/features/pos/services/scheduled_order_service.h"
#include "app/utils/required.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <QFuture>

#include <functional>

class QWidget;

namespace orvo {

class AppDatabase;
class CartTabs;

class ScheduledOrdersTill : public QObject {
    Q_OBJECT
public:
    // `page`: where dialogs and snackbars open. `openSessionId`: the till's
    // open cash session at the moment of a completion, which the document joins.
    ScheduledOrdersTill(AppDatabase& db, CartTabs& tabs, QWidget* page,
                        Required<std::optional<QString>()> openSessionId);

    [[nodiscard]] const ScheduledOrdersGrouped& orders() const { return orders_; }
    [[nodiscard]] bool isLoading() const { return loading_; }

    void load();
    // Stores the active tab for `when` under the number drawn for it and
    // empties the tab; an empty tab, or one without a customer, stores nothing.
    // `forKitchen`: it reaches the kitchen display at its time.
    void scheduleActive(const QString& drawnNumber, const QDateTime& when, bool forKitchen = false);
    void cancel(const OrderEvent& order);
    void complete(const OrderEvent& order);

    // "POS Order #004 scheduled for Today at 6:30 PM".
    // Prints the receipt of "Print & Complete"; by default as the till prints its receipts.
    using ReceiptPrinter = std::function<QFuture<bool>(const Receipt&)>;
    void setReceiptPrinter(ReceiptPrinter printer) { printer_ = std::move(printer); }

    [[nodiscard]] static QString scheduledMessage(OrderType type, const QString& number, const QDateTime& when,
                                                  const QDateTime& now = QDateTime::currentDateTime());

signals:
    // The list or the loading flag changed: the panel redraws.
    void changed();
    // A document was stored: the till reloads its stock and products.
    void documentStored(const ScheduledOrderService::Completed& completed);
    // "Show in Calendar" on the scheduled snackbar, for the order stored
    // under `orderId` for `date`: the main window hands the calendar its
    // highlight and shows the calendar page.
    void calendarRequested(const QString& orderId, const QDateTime& date);

private:
    void finishCompletion(const OrderEvent& order, const QString& method, bool print);

    AppDatabase& db_;
    CartTabs& tabs_;
    ScheduledOrderService service_;
    Required<std::optional<QString>()> openSessionId_;
    QPointer<QWidget> page_;
    ScheduledOrdersGrouped orders_;
    bool loading_ = false;
    ReceiptPrinter printer_;
};

}  // namespace orvo
