// Invoices and their lines between the local file and the account's database.
// Both are keyed by the server's integer ids (kept locally as `remote_id`);
// customers, products and warehouses carry the same UUID on both sides. An
// invoice goes up with its lines in one remote transaction, its customer,
// warehouse, products (with their package relations) and the invoice it
// refers to first, each at most once a run; server ids are reserved and kept
// before sending, so a lost acknowledgement writes no second document and no
// second line. Lines are written by id: receipts, options and line ids
// survive, and only lines gone on one side go on the other. The pull follows
// the server's change marks in pages and stores a document whole in one local
// transaction, keeping a newer unpushed local edit. Blocking, on the sync
// worker; one per run.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <QSet>

#include <pqxx/connection>
#include <pqxx/result>

#include <memory>

namespace orvo {

class CatalogueSyncServices;

class PostgresInvoiceSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    explicit PostgresInvoiceSyncService(AppDatabase& db);
    ~PostgresInvoiceSyncService() override;

    // Sends one local invoice now (with what it needs first); true when it went up.
    bool pushSingleInvoice(qint64 localId);
    // Adds the line columns older accounts lack; once per process.
    static void ensureRemoteColumns(pqxx::connection& remote);
    static void resetColumnRepairForTesting();

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    void applyPulled(const pqxx::row& invoice, const std::vector<pqxx::row>& lines);
    bool pushInvoice(pqxx::connection& remote, const SyncRow& invoice, int depth);
    [[nodiscard]] bool ensureRemote(pqxx::connection& remote, const char* table, const QString& id);
    [[nodiscard]] std::optional<QString> ensureLocal(const char* table, const QString& id);
    [[nodiscard]] CatalogueSyncServices& catalogue();

    std::unique_ptr<CatalogueSyncServices> catalogue_;
    QSet<QString> triedThisRun_;
};

}  // namespace orvo
