// A customer's subscription to a recurring service product, as every caller
// sees it, with its derived state. Immutable once read; the predicates take
// "now" from RecurringClock unless given one.
#pragma once

#include "app/features/recurring/services/recurring_price.h"
#include "app/models/contact.h"
#include "app/models/product.h"
#include "app/models/student.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvo {

struct Subscription {
    qint64 id = 0;
    std::optional<qint64> remoteId;
    QString customerId;
    QString productId;
    std::optional<QString> recurringPriceId;
    std::optional<qint64> studentId;
    QDateTime startDate;
    std::optional<QDateTime> endDate;
    bool isActive = true;
    std::optional<QDateTime> pausedAt;
    std::optional<QDateTime> cancelledAt;
    std::optional<QDateTime> lastInvoiceDate;
    std::optional<QDateTime> nextInvoiceDate;
    qint64 quantity = 1;
    std::optional<QString> notes;
    std::optional<qint64> sessionLimitOverride;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    // Flagged active, not cancelled nor deleted, started, end not passed.
    [[nodiscard]] bool isCurrentlyActive(const QDateTime& now) const;
    [[nodiscard]] bool isCurrentlyActive() const;
    [[nodiscard]] bool isScheduled(const QDateTime& now) const;
    [[nodiscard]] bool isExpired(const QDateTime& now) const;
    [[nodiscard]] bool isPaused() const { return pausedAt.has_value() && isActive; }
    // Invoiced, and no next date because the last invoice already covers the
    // time up to the end date: nothing is left to bill.
    [[nodiscard]] bool isCoveredToEnd() const { return !nextInvoiceDate && lastInvoiceDate.has_value(); }
    // Currently active, not paused, not covered to its end, and the next
    // invoice date reached (or never invoiced at all).
    [[nodiscard]] bool isDueForInvoicing(const QDateTime& now) const;
    [[nodiscard]] bool isDueForInvoicing() const;
    // "deleted", "cancelled", "expired", "paused", "scheduled", "active" or "inactive".
    [[nodiscard]] QString status(const QDateTime& now) const;
    [[nodiscard]] QString status() const;

    bool operator==(const Subscription&) const = default;
};

// A subscription with what the screens show of it. Customer and product are
// placeholders when theirs cannot be found; plan and student may be absent.
struct SubscriptionWithDetails {
    Subscription subscription;
    Contact customer;
    Product product;
    std::optional<RecurringPrice> recurringPrice;
    std::optional<Student> student;
};

}  // namespace orvo
