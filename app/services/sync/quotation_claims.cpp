#include "app/services/sync/quotation_claims.h"

#include "app/data/queries/sync_hold_queries.h"
#include "app/models/order_type.h"
#include "app/services/sync/sync_sql.h"
#include "base/sqlite/transaction.h"

#include <QDateTime>

namespace orvo {

namespace {

QString takenReason(const QString& quotation, const QString& winner)
{
    if (winner.isEmpty())
        return QStringLiteral("Quotation %1 was already confirmed into a sales order on another device").arg(quotation);
    return QStringLiteral("Quotation %1 was already confirmed into sales order %2 on another device").arg(quotation, winner);
}

}  // namespace

std::optional<QuotationClaims::Loss> QuotationClaims::claim(pqxx::transaction_base& tx, sql::Connection& local,
                                                            qint64 orderLocalId, qint64 orderRemoteId)
{
    // A quotation the server lacks (no server id yet, or reserved and never
    // sent) was seen by no other device: there is nothing to claim.
    const auto quotations = local.query(
        "SELECT remote_id, coalesce(nullif(order_number, ''), '#' || id), id FROM invoices WHERE "
        "confirmed_sales_order_id = ? AND remote_id IS NOT NULL AND id <> ?",
        {sql::SqlValue(orderLocalId), sql::SqlValue(orderLocalId)});
    const std::string mine = std::to_string(orderRemoteId);
    const std::string confirmed = std::string("quotation") + kConfirmedSuffix;
    for (const auto& q : quotations) {
        const std::string quotation = std::to_string(q.valueAt(0).integer());
        // Locked first, so a second device's order waits for the first one's
        // transaction and then reads the claim it made.
        const pqxx::result taken = sync_sql::exec(
            tx,
            QStringLiteral("SELECT o.id, coalesce(q.order_number, ''), coalesce(o.order_number, '') "
                           "FROM public.invoices q LEFT JOIN public.invoices o ON o.id = q.confirmed_sales_order_id "
                           "AND o.id <> $2::bigint AND o.deleted_at IS NULL WHERE q.id = $1::bigint FOR UPDATE OF q"),
            {quotation, mine});
        if (taken.empty()) continue;
        if (!taken[0][0].is_null()) {
            // As this device shows the quotation: its number, else its id here.
            QString number = QString::fromStdString(taken[0][1].as<std::string>());
            if (number.isEmpty()) number = q.valueAt(1).text();
            return Loss{takenReason(number, QString::fromStdString(taken[0][2].as<std::string>())),
                        q.valueAt(2).integer(), taken[0][0].as<qint64>()};
        }
        // Only the link: the quotation's own push brings its other fields (its
        // confirmed type) as it always did. A quotation another device
        // cancelled keeps its cancellation; that push weighs it as any edit of both sides.
        sync_sql::exec(tx,
                       QStringLiteral("UPDATE public.invoices SET confirmed_sales_order_id = $2::bigint "
                                      "WHERE id = $1::bigint AND order_type IN ('quotation', $3) "
                                      "AND confirmed_sales_order_id IS DISTINCT FROM $2::bigint"),
                       {quotation, mine, confirmed});
    }
    // One that lost its quotation before stays held, its quotation pointing elsewhere since.
    const QString id = QString::number(orderLocalId);
    SyncHoldQueries holds(local);
    if (quotations.empty() && holds.lostClaim(id))
        return Loss{holds.reason(QStringLiteral("invoices"), id)
                        .value_or(QStringLiteral("Its quotation was already confirmed into a sales order on another device")),
                    0, 0};
    return std::nullopt;
}

void QuotationClaims::settle(sql::Connection& local, qint64 orderLocalId, const Loss& loss,
                             std::optional<qint64> winnerLocalId)
{
    if (!loss.quotation) return;
    const QString id = QString::number(orderLocalId);
    sql::Transaction tx(local);
    const auto quotation = local.queryValue("SELECT remote_id FROM invoices WHERE id = ?", {sql::SqlValue(loss.quotation)});
    if (!quotation || quotation->isNull()) return;
    SyncHoldQueries holds(local);
    // Held whatever the run did with the refusal: unheld, the order would go up once unlinked.
    holds.hold(QStringLiteral("invoices"), id, loss.reason, QDateTime::currentSecsSinceEpoch());
    holds.markLostClaim(id, quotation->integer());
    if (winnerLocalId)
        local.execute("UPDATE invoices SET confirmed_sales_order_id = ? WHERE id = ? AND confirmed_sales_order_id = ?",
                      {sql::SqlValue(*winnerLocalId), sql::SqlValue(loss.quotation), sql::SqlValue(orderLocalId)});
    tx.commit();
}

}  // namespace orvo
