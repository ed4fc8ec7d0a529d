/*
 * Counts the attended sessions of a subscription in its current billing period and weighs them
 * against its limit. canCheckIn asks getSessionUsage, which loads the subscription, finds its
 * limit, derives the period, counts the records and hands both numbers to usageOf. Any step
 * without an answer ends the chain with none, which canCheckIn reads as limit not reached. Nothing
 * is cached between calls, so a renewal or a changed limit takes effect at the next question.
 */
#include "app/features/recurring/services/session_usage_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/recurring/services/recurring_clock.h"
#include "app/features/recurring/services/recurring_price_service.h"
#include "app/features/recurring/services/subscription_rows.h"

#include <algorithm>

namespace orvo {

namespace {

// Converts to local time before taking the date, so the day is the one on the local calendar even
// when the value is held in another zone.
QDateTime localMidnight(const QDateTime& value)
{
    // startOfDay moves past a midnight the zone skips (01:00 on such a day).
    return value.toLocalTime().date().startOfDay(Qt::LocalTime);
}

QString periodText(const QDateTime& value) { return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

}  // namespace

std::optional<Subscription> SessionUsageService::subscription(qint64 subscriptionId) const
{
    try {
        auto st = db_.connection().prepare("SELECT " + subscription_rows::subscriptionColumns() +
                                           " FROM subscriptions s WHERE s.id = ?");
        st->bind(1, subscriptionId);
        // Thrown into this method's own catch: a missing row is logged as an error and returned as
        // none, just like a failed read.
        if (!st->step()) throw std::runtime_error("Subscription not found");
        return subscription_rows::subscription(*st, QTimeZone::systemTimeZone());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting subscription %1").arg(subscriptionId),
                     QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

// The override wins only when above 0: override 5 with a plan of 12 gives 5, override 0 gives 12.
// The plan is looked up by id whatever its state, so deleting or deactivating a plan does not lift
// the limit of subscriptions that still refer to it.
std::optional<qint64> SessionUsageService::effectiveLimit(const Subscription& s) const
{
    if (s.sessionLimitOverride && *s.sessionLimitOverride > 0) return s.sessionLimitOverride;
    if (!s.recurringPriceId) return std::nullopt;
    const auto plan = RecurringPriceService(db_).getRecurringPriceById(*s.recurringPriceId);
    if (plan && plan->sessionLimit && *plan->sessionLimit > 0) return plan->sessionLimit;
    return std::nullopt;
}

std::optional<qint64> SessionUsageService::getEffectiveSessionLimit(qint64 subscriptionId) const
{
    try {
        const auto s = subscription(subscriptionId);
        return s ? effectiveLimit(*s) : std::nullopt;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting effective session limit for subscription %1").arg(subscriptionId),
                     error);
        return std::nullopt;
    }
}

// Runs from the last invoice, or the start date before any invoice, to the next invoice, else the
// end date, else a year ahead. An overdue period is stretched to the coming midnight: invoiced 1
// May and due 1 June, it spans 1 May to 4 June 00:00 when asked on 3 June, so that day's sessions
// still count against the old period.
std::optional<BillingPeriod> SessionUsageService::calculateBillingPeriod(const Subscription& s)
{
    const QDateTime now = RecurringClock::now();
    if (now < s.startDate) return std::nullopt;
    const QDateTime start = localMidnight(s.lastInvoiceDate.value_or(s.startDate));
    QDateTime end;
    if (s.nextInvoiceDate) {
        end = localMidnight(*s.nextInvoiceDate);
    } else if (s.endDate) {
        end = localMidnight(*s.endDate);
    } else {
        // With neither a renewal nor an end date the period stays open, its end moving along with
        // now.
        end = now.addMSecs(365LL * 24 * 60 * 60 * 1000);
    }
    // Must precede the extension below, which could push a reversed end past the start and hide
    // the bad dates. Equal days pass, as when a subscription is invoiced and ends on one day.
    if (end < start) {
        AppLogger::w(QStringLiteral("Invalid billing period: end (%1) is before start (%2)")
                         .arg(periodText(end), periodText(start)));
        return std::nullopt;
    }
    // A period lasts until it is renewed: ending it at the due date let every
    // session attended while the renewal waited (or on a covered
    // subscription's last day) go uncounted, so the limit never stopped anyone.
    if (now >= end) end = now.toLocalTime().date().addDays(1).startOfDay(Qt::LocalTime);
    // The invoice moment is passed on with its time of day, because the start has been cut to
    // midnight and can no longer split that first day.
    return BillingPeriod{start, end, s.lastInvoiceDate};
}

qint64 SessionUsageService::countSessionsInBillingPeriod(qint64 subscriptionId, const QDateTime& start,
                                                         const QDateTime& end,
                                                         const std::optional<QDateTime>& invoicedAt) const
{
    try {
        // Stored whole seconds: at or after start, before end.
        const qint64 from = (start.toMSecsSinceEpoch() + 999) / 1000;
        // Rounding both bounds up keeps the comparison exact for whole seconds: an end of 10,500
        // ms becomes 11, so a record at second 10 counts and one at 11 does not.
        const qint64 to = (end.toMSecsSinceEpoch() + 999) / 1000;
        // Bound twice in the query. As NULL it switches the check-in test off; otherwise, for an
        // invoice at 14:00, a check-in at 10:00 that day is left out, while one at 15:00 or
        // without a recorded time counts.
        const sql::SqlValue opened = invoicedAt ? sql::SqlValue(invoicedAt->toSecsSinceEpoch()) : sql::SqlValue();
        const auto value = db_.connection().queryValue(
            "SELECT COUNT(*) FROM attendance_records r JOIN attendance_subjects j ON j.id = r.subject_id "
            "WHERE j.subscription_id = ? AND j.deleted_at IS NULL AND r.deleted_at IS NULL "
            "AND r.status = 'present' AND r.is_bonus_session = 0 AND r.attendance_date >= ? "
            "AND r.attendance_date < ? AND (? IS NULL OR r.check_in_time IS NULL OR r.check_in_time >= ?)",
            {subscriptionId, from, to, opened, opened});
        return value ? value->integer() : 0;
    } catch (const std::exception& error) {
        AppLogger::e(
            QStringLiteral("Error counting sessions in billing period for subscription %1").arg(subscriptionId),
            error);
        // Zero reads as no session used, so a failed count does not stop a check-in.
        return 0;
    }
}

// Needs a limit above 0, as it divides by it; effectiveLimit returns no other. For a limit of 8, 5
// used is 62.5 percent and green, 6 is 75 and yellow, 8 is 100 and red. With 10 used, the
// percentage stays at 100 and the remainder at 0, but usedSessions keeps the 10.
SessionUsageInfo SessionUsageService::usageOf(qint64 used, qint64 limit)
{
    SessionUsageInfo info;
    info.usedSessions = used;
    info.sessionLimit = limit;
    info.remainingSessions = std::max<qint64>(0, limit - used);
    // The casts keep the fraction; whole-number division would give 0 until the limit is reached.
    info.usagePercent = std::clamp(double(used) / double(limit) * 100.0, 0.0, 100.0);
    info.status = info.usagePercent >= 100.0  ? SessionStatus::red
                  : info.usagePercent >= 75.0 ? SessionStatus::yellow
                                              : SessionStatus::green;
    return info;
}

std::optional<SessionUsageInfo> SessionUsageService::getSessionUsage(qint64 subscriptionId) const
{
    try {
        const auto s = subscription(subscriptionId);
        if (!s) {
            AppLogger::w(QStringLiteral("Subscription %1 not found").arg(subscriptionId));
            return std::nullopt;
        }
        // None here means no usage to report, not a refusal: canCheckIn does not stop a paused or
        // inactive subscription.
        if (!s->isCurrentlyActive() || s->pausedAt) {
            AppLogger::i(QStringLiteral("Subscription %1 is not active or is paused").arg(subscriptionId));
            return std::nullopt;
        }
        const auto limit = effectiveLimit(*s);
        // Leaves before the period and count are worked out, so an unlimited subscription costs no
        // attendance query.
        if (!limit) return std::nullopt;
        const auto period = calculateBillingPeriod(*s);
        if (!period) {
            AppLogger::w(QStringLiteral("Could not calculate billing period for subscription %1").arg(subscriptionId));
            return std::nullopt;
        }
        return usageOf(countSessionsInBillingPeriod(subscriptionId, period->start, period->end, period->invoicedAt),
                       *limit);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting session usage for subscription %1").arg(subscriptionId), error);
        return std::nullopt;
    }
}

SessionCheckResult SessionUsageService::canCheckIn(qint64 subscriptionId) const
{
    try {
        const auto usage = getSessionUsage(subscriptionId);
        if (!usage) return {};
        // True in the first field means stop, the reverse of what the method's name suggests. It
        // compares the counts and not the rounded-off percentage: 7 of 8 passes, 8 of 8 is
        // reached.
        return {usage->usedSessions >= usage->sessionLimit, usage};
    } catch (const std::exception& error) {
        // Kept on purpose: a failed check lets the check-in through.
        AppLogger::e(QStringLiteral("Error checking if subscriber can check in for subscription %1").arg(subscriptionId),
                     error);
        return {};
    }
}

}  // namespace orvo
