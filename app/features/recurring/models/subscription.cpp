/*
 * Derives a subscription's state from its stored dates and flags, changing none of them. The
 * overloads without an argument pass on RecurringClock::now(), and both invoicing and status build
 * on the active check.
 */
#include "app/features/recurring/models/subscription.h"

#include "app/features/recurring/services/recurring_clock.h"

namespace orvo {

bool Subscription::isCurrentlyActive(const QDateTime& now) const
{
    // Both ends count: at exactly startDate or endDate it is active, and isExpired() turns true
    // only after endDate.
    return isActive && !cancelledAt && !deletedAt && now >= startDate && (!endDate || now <= *endDate);
}

bool Subscription::isCurrentlyActive() const { return isCurrentlyActive(RecurringClock::now()); }

bool Subscription::isScheduled(const QDateTime& now) const { return isActive && now < startDate; }

bool Subscription::isExpired(const QDateTime& now) const { return endDate && now > *endDate; }

bool Subscription::isDueForInvoicing(const QDateTime& now) const
{
    if (!isCurrentlyActive(now) || isPaused() || isCoveredToEnd()) return false;
    // Without a next date it is due at once; the covered case, which has none either, has already
    // returned.
    return !nextInvoiceDate || now >= *nextInvoiceDate;
}

bool Subscription::isDueForInvoicing() const { return isDueForInvoicing(RecurringClock::now()); }

QString Subscription::status(const QDateTime& now) const
{
    // The first match wins: a paused subscription whose end has passed reads "expired".
    if (deletedAt) return QStringLiteral("deleted");
    if (cancelledAt) return QStringLiteral("cancelled");
    if (isExpired(now)) return QStringLiteral("expired");
    if (isPaused()) return QStringLiteral("paused");
    if (isScheduled(now)) return QStringLiteral("scheduled");
    if (isCurrentlyActive(now)) return QStringLiteral("active");
    return QStringLiteral("inactive");
}

QString Subscription::status() const { return status(RecurringClock::now()); }

}  // namespace orvo
