// What an invoice names, brought before it: on a push its customer,
// warehouse, products (with their package relations), subscription and the
// documents it refers to reach the server first; on a pull those missing here
// are fetched first. Each is asked about and brought at most once a run. A
// document whose references cannot reach the server waits unsent, held back
// and named in the run's refusals (sent without them, the links would be
// lost for good). Blocking, on the sync worker; one per invoice sync.
#pragma once

#include "app/services/sync/local_batch.h"
#include "app/services/sync/run_references.h"
#include "app/services/sync/sync_records.h"
#include "base/sqlite/sql_value.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <pqxx/connection>
#include <pqxx/result>

namespace orvo {

class AppDatabase;
class CatalogueSyncServices;

class InvoiceReferences {
public:
    // The invoice sync's own sending and fetching of a referred document.
    struct Documents {
        std::function<bool(pqxx::connection& remote, const SyncRow& invoice, int depth)> push;
        std::function<void(qint64 serverId)> fetch;
    };
    // `batch`: the pull's open local batch, ended before anything is fetched.
    InvoiceReferences(AppDatabase& db, Documents documents, std::optional<LocalBatch>& batch);
    ~InvoiceReferences();

    // A document's references as the server's ids, each sent first where the
    // server lacks it; none: the document waits (held back, or until the one
    // it refers to is up). `depth` bounds a chain of referred documents.
    struct RemoteNames {
        QVariant original, confirmed, subscription;
    };
    [[nodiscard]] std::optional<RemoteNames> reachServer(pqxx::connection& remote, const SyncRow& invoice,
                                                         const std::vector<SyncRow>& lines, int depth);
    // Logs and records why document `id` stays unsent; false.
    static bool holdBack(qint64 id, const QString& reason);

    // A pulled row's reference of `table` here, fetched first when missing; none when it cannot be had.
    [[nodiscard]] std::optional<QString> local(const char* table, const QString& id);
    // The local customer of a pulled document (the walk-in customer when the server's names none).
    [[nodiscard]] QString customer(const pqxx::row& invoice, qint64 remoteId);
    // A pulled document's reference (a server id) as a local id, the document fetched first.
    [[nodiscard]] sql::SqlValue localReference(const pqxx::field& reference, qint64 remoteId);
    [[nodiscard]] sql::SqlValue localSubscription(const pqxx::field& subscription);

    // Documents being stored are not fetched again by the references of those they fetch.
    [[nodiscard]] bool fetching(qint64 remoteId) const { return fetching_.contains(remoteId); }
    void startFetching(qint64 remoteId) { fetching_.insert(remoteId); }
    void endFetching(qint64 remoteId) { fetching_.remove(remoteId); }
    // What the last run found here may have gone since.
    void forgetFoundHere() { seen_.forgetFoundHere(); }

private:
    [[nodiscard]] bool ensureRemote(pqxx::connection& remote, const char* table, const QString& id);
    [[nodiscard]] std::optional<QVariant> remoteReference(pqxx::connection& remote, qint64 id, const QVariant& reference,
                                                          const char* column, int depth);
    // The subscription's server id, subscriptions synced first once a run; none: the document waits.
    [[nodiscard]] std::optional<QVariant> remoteSubscription(qint64 id, const QVariant& subscription);
    [[nodiscard]] std::optional<qint64> localInvoice(qint64 remoteId);
    [[nodiscard]] CatalogueSyncServices& catalogue();

    AppDatabase& db_;
    Documents documents_;
    std::optional<LocalBatch>& batch_;
    std::unique_ptr<CatalogueSyncServices> catalogue_;
    RunReferences seen_;
    QSet<qint64> fetching_;
};

}  // namespace orvo
