/*
 * Both public calls go through one routine that looks for the delivery row and writes the status
 * inside a single transaction, turning a thrown error into the future's exception. The future is
 * already finished when it is returned, so nothing is left running afterwards.
 */
#include "app/features/pos/services/delivery_order_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/delivery_data_service.h"
#include "base/sqlite/transaction.h"
#include "app/models/business_rule_error.h"

#include <QPromise>

#include <exception>

namespace orvo {

QFuture<void> DeliveryOrderService::markAsPacked(qint64 invoiceId)
{
    return changeStatus(invoiceId, DeliveryStatus::packed);
}

QFuture<void> DeliveryOrderService::markAsDelivered(qint64 invoiceId)
{
    return changeStatus(invoiceId, DeliveryStatus::delivered);
}

QFuture<void> DeliveryOrderService::changeStatus(qint64 invoiceId, DeliveryStatus status)
{
    QPromise<void> promise;
    promise.start();
    try {
        // Immediate mode takes SQLite's write lock before the lookup, so no other connection can
        // change or remove the row between the check and the update.
        sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
        DeliveryDataService deliveries(db_);
        if (!deliveries.getDeliveryOrder(invoiceId)) {
            const BusinessRuleError missing(QStringLiteral("Delivery order not found for invoice: %1").arg(invoiceId));
            AppLogger::e(QStringLiteral("Error updating delivery status"), missing);
            throw missing;
        }
        // The data service logs its own failures.
        deliveries.updateDeliveryStatus(invoiceId, status);
        tx.commit();
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
    return promise.future();
}

}  // namespace orvo
