/*
 * Locks the subscription's server row, then looks for another live invoice of the same period and
 * turns the one it finds into the reason for holding the renewal. The lock lasts until the
 * caller's transaction ends, so the renewal has to be written in that same transaction for a
 * waiting device to find it.
 */
#include "app/services/sync/renewal_periods.h"

#include "app/services/sync/invoice_sync_columns.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"

#include <QDateTime>

#include <string>

namespace orvo {

std::optional<QString> RenewalPeriods::taken(pqxx::transaction_base& tx, const QVariant& subscription,
                                             const QVariant& period, qint64 invoiceRemoteId)
{
    // A document without a subscription or a period is no renewal and leaves before any row is
    // locked.
    if (!subscription.isValid() || subscription.isNull() || !period.isValid() || period.isNull()) return std::nullopt;
    const auto at = sync_values::toRemoteParam(invoice_columns::toRemote(period, invoice_columns::Kind::date));
    if (!at) return std::nullopt;
    const std::string id = subscription.toString().toStdString();
    // Locked first, read after in a statement of its own: a renewal of another
    // device that waited for this lock sees the one that held it.
    if (sync_sql::exec(tx, QStringLiteral("SELECT 1 FROM public.subscriptions WHERE id = $1::bigint FOR UPDATE"), {id}).empty())
        return std::nullopt;
    // The invoice's own id is left out, so a renewal pushed a second time does not find itself; of
    // several matches the lowest id is the one named.
    const pqxx::result first = sync_sql::exec(
        tx,
        QStringLiteral("SELECT coalesce(order_number, '#' || id::text), renewal_period FROM public.invoices "
                       "WHERE subscription_id = $1::bigint AND renewal_period = $2::timestamptz AND deleted_at IS NULL "
                       "AND id <> $3::bigint ORDER BY id LIMIT 1"),
        {id, at, std::to_string(invoiceRemoteId)});
    if (first.empty()) return std::nullopt;
    const auto due = sync_values::localDate(period);
    return QStringLiteral("This subscription's period due %1 was already renewed on another device (invoice %2); "
                          "this renewal would bill it a second time")
        .arg(due ? due->toLocalTime().toString(QStringLiteral("MMM dd, yyyy")) : QString(),
             QString::fromUtf8(first[0][0].c_str()));
}

}  // namespace orvo
