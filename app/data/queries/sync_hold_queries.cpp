#include "app/data/queries/sync_hold_queries.h"

namespace orvo {

void SyncHoldQueries::hold(const QString& table, const QString& rowId, const QString& reason, qint64 at)
{
    c_.execute("INSERT INTO sync_holds (table_name, row_id, reason, held_at) VALUES (?, ?, ?, ?) "
               "ON CONFLICT (table_name, row_id) DO UPDATE SET reason = excluded.reason",
               {table, rowId, reason, sql::SqlValue(at)});
}

void SyncHoldQueries::release(const QString& table, const QString& rowId)
{
    c_.execute("DELETE FROM sync_holds WHERE table_name = ? AND row_id = ?", {table, rowId});
}

std::optional<QString> SyncHoldQueries::reason(const QString& table, const QString& rowId) const
{
    const auto v = c_.queryValue("SELECT reason FROM sync_holds WHERE table_name = ? AND row_id = ?", {table, rowId});
    if (!v || v->isNull()) return std::nullopt;
    return v->text();
}

}  // namespace orvo
