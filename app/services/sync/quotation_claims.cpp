#include "app/services/sync/quotation_claims.h"

#include "app/models/order_type.h"
#include "app/services/sync/sync_sql.h"

namespace orvo {

std::optional<QString> QuotationClaims::claim(pqxx::transaction_base& tx, sql::Connection& local, qint64 orderLocalId,
                                              qint64 orderRemoteId)
{
    // A quotation the server lacks (no server id yet, or reserved and never
    // sent) was seen by no other device: there is nothing to claim.
    const auto quotations = local.query(
        "SELECT remote_id, coalesce(nullif(order_number, ''), '#' || id) FROM invoices WHERE confirmed_sales_order_id = ? AND "
        "remote_id IS NOT NULL AND id <> ?",
        {sql::SqlValue(orderLocalId), sql::SqlValue(orderLocalId)});
    const std::string mine = std::to_string(orderRemoteId);
    const std::string confirmed = std::string("quotation") + kConfirmedSuffix;
    for (const auto& q : quotations) {
        const std::string quotation = std::to_string(q.valueAt(0).integer());
        // Locked first, so a second device's order waits for the first one's
        // transaction and then reads the claim it made.
        const pqxx::result taken = sync_sql::exec(
            tx,
            QStringLiteral("SELECT q.confirmed_sales_order_id IS NOT NULL AND q.confirmed_sales_order_id <> $2::bigint "
                           "AND EXISTS (SELECT 1 FROM public.invoices o WHERE o.id = q.confirmed_sales_order_id "
                           "AND o.deleted_at IS NULL), coalesce(q.order_number, '') "
                           "FROM public.invoices q WHERE q.id = $1::bigint FOR UPDATE"),
            {quotation, mine});
        if (taken.empty()) continue;
        if (taken[0][0].as<bool>()) {
            // As this device shows the quotation: its number, else its id here.
            QString number = QString::fromStdString(taken[0][1].as<std::string>());
            if (number.isEmpty()) number = q.valueAt(1).text();
            return QStringLiteral("Quotation %1 was already confirmed into a sales order on another device").arg(number);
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
    return std::nullopt;
}

}  // namespace orvo
