// Turns a cart tab of the till into a stored document and closes the tab.
//
// From the tab's point of view a completion is one step: the document, its
// lines and stock moves, its kitchen status, its table binding and the
// product stock figures are written in one transaction; only once that is
// committed is the tab closed (and its draft removed). A failure before the
// commit leaves nothing stored and the tab as it was, with the error to show.
// Once the document is committed the tab is closed whatever happens next: a
// later failure is reported with the stored document's number and never
// leads to a second document. A tab that is being completed, or was already,
// is not completed again.
//
// A tab that edits a stored document rewrites that document in place.
// UI thread; owned by the till beside its CartTabs, which it must not outlive.
#pragma once

#include "app/features/pos/models/cart_session.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/checkout_rules.h"
#include "app/features/pos/services/order_stock_update_service.h"
#include "app/models/delivery_order.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

struct CompletionRequest {
    // The number the checkout showed. The stored one is taken when the
    // document is written and may differ when another sale took this one.
    QString orderNumber;
    QDateTime orderTime;  // becomes the document's date
    bool requireReceivingBeforeStocking = false;
    // A new delivery order's details and payment method, from the delivery dialog.
    std::optional<DeliveryOrder> delivery;
    std::optional<QString> deliveryPaymentMethod;
    // The checkout's payment step, for a new POS or sales order: the method
    // paying it, and a part payment (none: the whole total). `payLater`
    // stores it unpaid. With neither, a POS order is paid in full and any
    // other order unpaid, without a method.
    std::optional<QString> paymentMethod;
    std::optional<double> amountPaid;
    bool payLater = false;
};

struct CompletionResult {
    enum class Status {
        completed,          // stored and the tab closed (see laterFailure)
        nothingToComplete,  // an empty tab, or one already completed or being completed
        refused,            // a rule refused it; nothing stored, the tab unchanged
        failed,             // nothing stored, the tab unchanged
    };
    Status status = Status::nothingToComplete;
    std::optional<qint64> invoiceId;
    // The number stored on a new document (what its receipt must print).
    QString orderNumber;
    bool edited = false;
    QString message;  // what the till shows
    // An edit saved over lines another till (or window) changed after the tab
    // loaded them: what of theirs was kept ("Coffee × 2"), in the till's language.
    QString mergeNote;
    std::optional<CheckoutRefusal> refusal;
    // The document is stored and the tab closed, but a step after the commit failed.
    std::optional<QString> laterFailure;
    // New product figures for the till's catalogue (OrderStockUpdateService::applyTo).
    std::vector<ProductStockFigures> stock;
    // Finishes once the tab's draft removal is committed.
    QFuture<void> draftRemoved;
    // Finishes once the stored document is on the disk (survives a power
    // cut); fails when the disk refused the flush.
    QFuture<void> durable;
};

class OrderCompletionService : public QObject {
    Q_OBJECT
public:
    enum class Stage { documentWritten, committed };

    // `ticketsOn`: whether the preparation printers are switched on, asked at
    // each completion (none: no tickets).
    OrderCompletionService(AppDatabase& db, CartTabs& tabs, std::function<bool()> ticketsOn, QObject* parent = nullptr);

    // "POS Order", "Sales Order", "Purchase Order", ...
    [[nodiscard]] static QString orderTypeLabel(OrderType type);

    // Completes `tab`, which must be one of the till's tabs.
    CompletionResult completeOrder(const CartTab& tab, const CompletionRequest& request, const TillState& till);

    // Tests: called at each stage; what it throws is handled as a failure of that stage.
    void setStageHookForTesting(std::function<void(Stage)> hook) { stageHook_ = std::move(hook); }

signals:
    // A document was stored or rewritten and its tab closed: the document
    // list reloads, preparation tickets print.
    void orderCompleted(qint64 invoiceId, OrderType type, bool edited);

private:
    struct Written {
        qint64 invoiceId = 0;
        QString orderNumber;
        std::vector<ProductStockFigures> stock;
        QString mergeNote;  // an edit saved over lines changed elsewhere meanwhile
    };
    [[nodiscard]] std::optional<CheckoutRefusal> deliveryRefusal(const CartSession& tab,
                                                                 const CompletionRequest& request) const;
    Written write(const CartSession& tab, const CompletionRequest& request, const TillState& till);
    // The edited tab's lines over what the file holds of its document now.
    void keepChangesMadeElsewhere(CartSession& saved, Written& written) const;
    qint64 storeNew(const CartSession& tab, const CompletionRequest& request, const TillState& till);
    void bindTable(qint64 invoiceId, const QString& tableId);
    // Withdraws the document's table orders, freeing the tables left with no
    // open bill and no other tab of the till seated there.
    void unbindTables(qint64 invoiceId, const CartSession& tab);
    void stage(Stage s) const;

    AppDatabase& db_;
    CartTabs& tabs_;
    std::function<bool()> ticketsOn_;
    QSet<const CartSession*> inFlight_;
    std::function<void(Stage)> stageHook_;
};

}  // namespace orvo
