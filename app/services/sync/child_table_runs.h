// The runs of a parent table with child tables (child_tables.h): the pull of
// the parents along their change marks, each page read with its children in
// one snapshot and each parent stored whole in its own savepoint of short
// local batches; and the push of the unsent parents, several to a remote
// transaction, each in a savepoint of its own so that one the server refuses
// is rolled back alone. What a parent table needs of its own (its references,
// how a row is written and settled) comes as the hooks. Blocking, on the sync
// worker, over the run's connections.
#pragma once

#include "app/services/sync/local_batch.h"
#include "app/services/sync/pull_page_reader.h"
#include "app/services/sync/return_limits.h"
#include "app/services/sync/sync_records.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_step.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include <pqxx/connection>
#include <pqxx/result>
#include <pqxx/transaction>

namespace orvo {

class AppDatabase;
class WatermarkStore;
namespace sql {
class Connection;
}

namespace child_tables {

// How the parents of a pull are read and stored.
struct ParentPull {
    QString table;     // "invoices": the run's rows and log lines
    QString one;       // "Invoice": a progress line's item
    // The parents' query: raw rows, each page's children read with it.
    PullPageReader::Query query;
    int markColumn = 0;         // where a parent row holds its change mark
    int childParentColumn = 0;  // where a child row names its parent's server id
    // The local tables of parent and children: filled from empty over several
    // pages, their plain indexes are built once at the end, but for `keptIndexes`.
    QStringList localTables;
    QSet<QString> keptIndexes;
    // Stores one parent with its children; throws when it could not (the cursor then stays before it).
    std::function<void(const pqxx::row& parent, const std::vector<pqxx::row>& children)> store;
};

// Pulls from the cursor `marks` holds; `batch` is the run's local batch
// (a store that must fetch from the server first ends it).
void pullParents(pqxx::connection& remote, AppDatabase& db, WatermarkStore& marks, std::optional<LocalBatch>& batch,
                 ParentPull pull, const SyncProgressCallback& onProgress);

// Whether the pull's local tables hold no row yet.
[[nodiscard]] bool fillsFromEmpty(AppDatabase& db, const QStringList& localTables);

// How the unsent parents of a push are readied, written and settled; `Ready`
// is one parent checked and readied, `Written` what its write planned.
template <class Ready, class Written>
struct ParentPush {
    QString table;  // "invoices": refusals and holds name it
    QString one;    // "Invoice"
    int perTransaction = 50;
    // The local id of a readied parent.
    std::function<QVariant(const Ready&)> localId;
    // Whether a parent (read again) names another of its table: what is ready goes first.
    std::function<bool(const SyncRow&)> namesAnother;
    // None: it waits (the reason recorded by the hook).
    std::function<std::optional<Ready>(const SyncRow&)> prepare;
    // Server ids for the parents and children of a transaction, taken before it.
    std::function<void(std::vector<Ready>&)> reserve;
    // Writes one parent in `tx`; a HeldDocument holds it here (nothing of it written).
    std::function<Written(pqxx::work& tx, const Ready&)> write;
    // Once committed, in the local transaction of the batch.
    std::function<void(const Ready&, const Written&)> settle;
};

struct PushCount {
    int pushed = 0;
    int held = 0;
};

namespace detail {
// A parent that stays unsent, named in the run's result; held here too when `hold`.
void refuse(sql::Connection& local, const QString& table, const QVariant& id, const std::exception& error, bool hold);
[[nodiscard]] std::optional<SyncRow> unsentAgain(sql::Connection& local, const QString& table, const QVariant& id);
void progress(const SyncProgressCallback& onProgress, const QString& table, const QString& one, const SyncRow& row,
              int done, int total, int pushed);
// Runs `settle` in one local transaction.
void settleAll(sql::Connection& local, const std::function<void()>& settle);
}  // namespace detail

// Sends `rows` (the unsent parents as read); what went and what stays.
template <class Ready, class Written>
PushCount pushParents(pqxx::connection& remote, sql::Connection& local, const std::vector<SyncRow>& rows,
                      const ParentPush<Ready, Written>& hooks, const SyncProgressCallback& onProgress)
{
    PushCount count;
    std::vector<Ready> batch;
    const auto refuseBatch = [&](const std::exception& error) {
        for (const Ready& r : batch) detail::refuse(local, hooks.table, hooks.localId(r), error, false);
        count.held += int(batch.size());
        batch.clear();
    };
    const auto send = [&] {
        if (batch.empty()) return;
        hooks.reserve(batch);
        std::vector<std::pair<std::size_t, Written>> written;
        {
            pqxx::work tx(remote);
            for (std::size_t i = 0; i < batch.size(); ++i) {
                tx.exec0("SAVEPOINT parent_push");
                try {
                    written.emplace_back(i, hooks.write(tx, batch[i]));
                    tx.exec0("RELEASE SAVEPOINT parent_push");
                } catch (const pqxx::sql_error& error) {
                    if (!remote.is_open()) throw;
                    tx.exec0("ROLLBACK TO SAVEPOINT parent_push");
                    detail::refuse(local, hooks.table, hooks.localId(batch[i]), error, false);
                    ++count.held;
                } catch (const HeldDocument& error) {
                    tx.exec0("ROLLBACK TO SAVEPOINT parent_push");
                    detail::refuse(local, hooks.table, hooks.localId(batch[i]), error, true);
                    ++count.held;
                }
            }
            tx.commit();
        }
        detail::settleAll(local, [&] {
            for (const auto& [i, sent] : written) hooks.settle(batch[i], sent);
        });
        count.pushed += int(written.size());
        batch.clear();
    };
    int done = 0;
    const int n = int(rows.size());
    for (const SyncRow& row : rows) {
        ++done;
        try {
            // Read again: sent meanwhile as the parent another one names, it is not here.
            if (const auto fresh = detail::unsentAgain(local, hooks.table, row.value(QStringLiteral("id")))) {
                if (hooks.namesAnother(*fresh)) send();
                if (auto ready = hooks.prepare(*fresh)) batch.push_back(std::move(*ready));
                else ++count.held;
            }
            if (int(batch.size()) >= hooks.perTransaction) send();
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            if (!remote.is_open()) throw;
            // A batch that failed as a whole stays unsent, its parents with the ids kept for them.
            if (batch.empty()) {
                detail::refuse(local, hooks.table, row.value(QStringLiteral("id")), error, false);
                ++count.held;
            }
            refuseBatch(error);
        }
        detail::progress(onProgress, hooks.table, hooks.one, row, done, n, count.pushed);
        SyncRun::checkpoint();
    }
    try {
        send();
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        if (!remote.is_open()) throw;
        refuseBatch(error);
    }
    return count;
}

}  // namespace child_tables
}  // namespace orvo
