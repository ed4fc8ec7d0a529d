/*
 * Answers whether a row exists by looking in the run's memory, then in the database, then once
 * more after one attempt to bring it. Only found rows are remembered; a missing one is looked for
 * again on each call.
 */
#include "app/services/sync/run_references.h"

#include "app/services/sync/sync_sql.h"
#include "base/sqlite/connection.h"

#include <pqxx/nontransaction>

namespace orvo {

bool RunReferences::here(sql::Connection& c, const QString& table, const QString& id, const std::function<void()>& bring)
{
    const QString key = table + QLatin1Char(':') + id;
    if (foundHere_.contains(key)) return true;
    const auto look = [&] {
        const bool found = c.queryValue("SELECT 1 FROM " + table.toStdString() + " WHERE id = ?", {id}).has_value();
        if (found) foundHere_.insert(key);
        return found;
    };
    if (look()) return true;
    // Without a way to bring the row the attempt is not used up, so a later call that has one may
    // still try. The prefix keeps fetches and sends of the same key apart in the shared set.
    if (!bring || !once(QStringLiteral("fetch:") + key)) return false;
    bring();
    return look();
}

bool RunReferences::there(pqxx::connection& remote, const QString& remoteTable, const QString& id, const QString& idType,
                          const std::function<void()>& bring)
{
    const QString key = remoteTable + QLatin1Char(':') + id;
    if (foundThere_.contains(key)) return true;
    const auto look = [&] {
        // Lives only for this look, so the connection has no open transaction when bring runs.
        pqxx::nontransaction tx(remote);
        const bool found =
            !sync_sql::exec(tx, QStringLiteral("SELECT 1 FROM %1 WHERE id = $1::%2").arg(remoteTable, idType), {id.toStdString()})
                 .empty();
        if (found) foundThere_.insert(key);
        return found;
    };
    if (look()) return true;
    if (!bring || !once(QStringLiteral("send:") + key)) return false;
    bring();
    return look();
}

bool RunReferences::once(const QString& key)
{
    if (tried_.contains(key)) return false;
    // Marked before the caller acts, so an attempt that fails, or leads back to the same row, is
    // not repeated.
    tried_.insert(key);
    return true;
}

}  // namespace orvo
