/*
 * Keeps a row per held document in sync_holds and moves the stock figures along with it. Placing
 * and lifting a hold each run in one transaction, so an invoice's hold row and the standing of its
 * unbooked movements change together or not at all. The other methods read that row or add a lost
 * claim to it, which goes when the hold is deleted.
 */
#include "app/data/queries/sync_hold_queries.h"

#include "app/data/queries/stock_queries.h"
#include "base/sqlite/transaction.h"

namespace orvo {

void SyncHoldQueries::hold(const QString& table, const QString& rowId, const QString& reason, qint64 at)
{
    sql::Transaction tx(c_);
    // Read before the upsert, after which a first hold and a repeat look alike. A repeat only
    // replaces the reason: held_at keeps its first value and setHeld() is not called again.
    const bool already = this->reason(table, rowId).has_value();
    c_.execute("INSERT INTO sync_holds (table_name, row_id, reason, held_at) VALUES (?, ?, ?, ?) "
               "ON CONFLICT (table_name, row_id) DO UPDATE SET reason = excluded.reason",
               {table, rowId, reason, sql::SqlValue(at)});
    if (!already && table == QLatin1String("invoices")) StockQueries(c_).setHeld(StockQueries::unbookedDocument(table, rowId), true);
    tx.commit();
}

void SyncHoldQueries::release(const QString& table, const QString& rowId)
{
    sql::Transaction tx(c_);
    const bool held = reason(table, rowId).has_value();
    c_.execute("DELETE FROM sync_holds WHERE table_name = ? AND row_id = ?", {table, rowId});
    // The row is already deleted here, so the answer read beforehand decides; releasing an invoice
    // without a hold leaves stock alone.
    if (held && table == QLatin1String("invoices")) StockQueries(c_).setHeld(StockQueries::unbookedDocument(table, rowId), false);
    tx.commit();
}

QStringList SyncHoldQueries::rows(const QString& table) const
{
    QStringList out;
    for (const auto& r : c_.query("SELECT row_id FROM sync_holds WHERE table_name = ?", {table})) out << r.valueAt(0).text();
    return out;
}

std::optional<QString> SyncHoldQueries::reason(const QString& table, const QString& rowId) const
{
    const auto v = c_.queryValue("SELECT reason FROM sync_holds WHERE table_name = ? AND row_id = ?", {table, rowId});
    if (!v || v->isNull()) return std::nullopt;
    return v->text();
}

void SyncHoldQueries::markLostClaim(const QString& rowId, qint64 quotation)
{
    // An update only, so it changes nothing unless hold() ran first.
    c_.execute("UPDATE sync_holds SET lost_claim = ? WHERE table_name = 'invoices' AND row_id = ?",
               {sql::SqlValue(quotation), rowId});
}

std::optional<qint64> SyncHoldQueries::lostClaim(const QString& rowId) const
{
    const auto v = c_.queryValue("SELECT lost_claim FROM sync_holds WHERE table_name = 'invoices' AND row_id = ?", {rowId});
    if (!v || v->isNull()) return std::nullopt;
    return v->integer();
}

bool SyncHoldQueries::heldRenewal(const QString& rowId) const
{
    return c_.queryValue("SELECT 1 FROM sync_holds h JOIN invoices i ON i.id = CAST(h.row_id AS INTEGER) "
                         "WHERE h.table_name = 'invoices' AND h.row_id = ? AND i.renewal_period IS NOT NULL "
                         "AND i.subscription_id IS NOT NULL",
                         {rowId})
        .has_value();
}

}  // namespace orvo
