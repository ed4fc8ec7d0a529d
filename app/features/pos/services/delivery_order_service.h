// The two delivery status changes the sales documents list offers: packed and
// delivered, over the delivery data service, which writes the status, marks
// the row for sync, asks for an invoice sync and takes the document's lines
// off the shelf once. The write runs on the caller's thread (the file's) before
// the call returns; the future carries its outcome, a failure included.
#pragma once

#include "app/models/delivery_order.h"

#include <QFuture>

namespace orvo {

class AppDatabase;

class DeliveryOrderService {
public:
    explicit DeliveryOrderService(AppDatabase& db) : db_(db) {}

    [[nodiscard]] QFuture<void> markAsPacked(qint64 invoiceId);
    [[nodiscard]] QFuture<void> markAsDelivered(qint64 invoiceId);

private:
    // A document without a live delivery row fails: the status would be
    // written nowhere while the caller is told it changed.
    [[nodiscard]] QFuture<void> changeStatus(qint64 invoiceId, DeliveryStatus status);

    AppDatabase& db_;
};

}  // namespace orvo
