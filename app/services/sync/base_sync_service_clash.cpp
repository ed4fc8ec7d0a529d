// The engine's answer to a push the server refused for a value another of its
// rows holds under a unique key, as the table's UniqueClashRule says.
#include "app/services/sync/base_sync_service.h"

#include "app/core/app_logger.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"

#include <pqxx/transaction>

namespace orvo {

// Tries the rule's columns in order and returns the first whose value another server row holds,
// with that row's shown columns under their own names. Later columns are not asked about once one
// has matched.
std::optional<std::pair<QString, SyncRow>> BaseSyncService::findClash(pqxx::connection& remote,
                                                                      const UniqueClashRule& rule, const SyncRow& row)
{
    // A row without an id gives a null here; the query's IS NULL test then lets every holder
    // count, where a bare comparison with null would match none.
    const auto id = sync_values::toRemoteParam(row.value(QStringLiteral("id")));
    for (const QString& column : rule.columns) {
        const auto value = sync_values::nonBlank(row.value(column));
        if (!value) continue;
        pqxx::result found;
        {
            // Each lookup has its own short transaction, closed before the next begins. pqxx
            // allows one at a time on a connection, and reviseServerRow later opens its own on
            // this same one.
            pqxx::work tx(remote);
            // Never the row itself: it may be on the server already, clashing on another column.
            found = sync_sql::exec(tx,
                                   QStringLiteral("SELECT %1 FROM %2 WHERE %3 = $1 AND ($2::text IS NULL OR id::text <> $2) LIMIT 1")
                                       .arg(rule.shown.join(QStringLiteral(", ")), config_->remoteTable, column),
                                   {value->toStdString(), id});
            tx.commit();
        }
        if (found.empty()) continue;
        SyncRow other;
        for (int i = 0; i < rule.shown.size(); ++i) other.insert(rule.shown[i], sync_values::fromRemote(found[0][i]));
        return std::make_pair(column, other);
    }
    return std::nullopt;
}

// Returns nothing when the refusal is not one this code can settle, which leaves the error to the
// caller. Otherwise the action says what becomes of the row: skip, retry, fail, or whatever
// keepBoth decides.
std::optional<PushErrorAction> BaseSyncService::settleClash(
    pqxx::connection& remote, const SyncRow& row, const std::exception& error, const ClashResolver& resolver)
{
    if (!config_ || !config_->uniqueClash || !resolver || !SyncRefusals::isUniqueClash(error)) return std::nullopt;
    const UniqueClashRule& rule = *config_->uniqueClash;
    const QVariant id = row.value(QStringLiteral("id"));
    try {
        const auto found = findClash(remote, rule, row);
        if (!found) return std::nullopt;
        const auto& [column, other] = *found;
        const auto question = rule.question(row, column, other);
        // The rule may decline to ask; the row then stays unsent without the resolver being
        // called.
        if (!question) return PushErrorAction::skip;
        const std::optional<QVariantMap> answer = resolver(*question);
        const QString resolution = answer ? answer->value(QStringLiteral("resolution")).toString() : QString();
        // No answer, or "cancelled": the row stays unsent and is asked about again.
        if (resolution.isEmpty() || resolution == QLatin1String("cancelled") || !sync_values::present(id))
            return PushErrorAction::skip;
        bool revised = false;
        for (const UniqueClashRule::Revision& revision : rule.revisions) {
            if (!revision.resolutions.contains(resolution)) continue;
            const auto text = sync_values::nonBlank(answer->value(revision.answerKey));
            // Blank text counts as an answer only for resolutions listed in blankClears, where it
            // writes null. For the others the revision is passed over and does not count as a
            // change.
            if (!text && !revision.blankClears.contains(resolution)) continue;
            const QVariant value = text ? QVariant(*text) : QVariant();
            // A server revision goes to the row holding the value, so the first of rule.shown has
            // to be that row's id. A local one goes to the refused row.
            if (revision.onServer)
                reviseServerRow(remote, other.value(rule.shown.front()), revision.column, value);
            else
                reviseLocalRow(id, revision.column, value);
            revised = true;
        }
        // Runs after the revisions, and its action replaces the retry or skip they would have led
        // to.
        if (resolution == QLatin1String("keepBoth") && rule.keepBoth) return rule.keepBoth(remote, row, column, other);
        // A changed answer without text settles nothing: asked again next run.
        return revised ? PushErrorAction::retry : PushErrorAction::skip;
    } catch (const SyncRunEnded&) {
        // Caught ahead of the general handler, so the end of a run reaches the caller instead of
        // being logged as this row's failure.
        throw;
    } catch (const std::exception& failure) {
        AppLogger::e(QStringLiteral("Settling a %1 clash failed").arg(entityName_), failure);
        return PushErrorAction::fail;
    }
}

}  // namespace orvo
