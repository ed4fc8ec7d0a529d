// Invoices and their lines between the local file and the account's database:
// an engine service (its run rule and watermarks) whose lines are a child
// table, pulled and pushed by the engine's parent runs (child_table_runs.h:
// one remote transaction with the document, server ids reserved first, lines
// written by id, pulled in the document's page). Both are keyed by the
// server's integer ids (kept locally as `remote_id`); customers, products and
// warehouses carry the same UUID on both sides. What documents need beyond
// the engine are its hooks: what they name goes first (InvoiceReferences);
// the document's own fields go through FieldGuard (amount_paid summed) and its
// row is written by invoice_push; received quantities go through
// LineReceipts; a return is checked by ReturnLimits; the stock moves they
// made are booked once sent; pulled rows are read by InvoicePullRows; lines
// both devices changed are weighed whole (LinesClash); an
// older account's line columns are repaired once a process
// (invoice_column_repair). Blocking, on the sync worker; one per run.
#pragma once

#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/child_tables.h"
#include "app/services/sync/field_guard.h"
#include "app/services/sync/invoice_pull_rows.h"
#include "app/services/sync/invoice_references.h"
#include "app/services/sync/line_receipts.h"
#include "app/services/sync/lines_clash.h"
#include "app/services/sync/local_batch.h"
#include "app/services/sync/quotation_claims.h"
#include "app/services/sync/sync_device.h"
#include "app/services/sync/sync_step.h"

#include <QSet>

#include <pqxx/connection>
#include <pqxx/result>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvo {

class PostgresInvoiceSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit PostgresInvoiceSyncService(AppDatabase& db);
    ~PostgresInvoiceSyncService() override;

    // Completes normally when nobody is signed in; fails with the first failing step.
    void pullThenPush() override { pullThenPush({}); }
    void pullThenPush(const SyncProgressCallback& onProgress);
    void pull() override;
    void push() override;

    // Sends one local invoice now (with what it needs first); true when it went up.
    bool pushSingleInvoice(qint64 localId);
    // Fetches one document by its server id, with what it names first, and stores it; a newer unpushed
    // local edit is kept. A chain of references that leads back to a document being fetched ends there.
    void syncSingleInvoiceByRemoteId(qint64 remoteId);
    // Once per process: the line columns an older account lacks (invoice_column_repair.h).
    void repairColumnsOnce(pqxx::connection& remote);
    static void resetColumnRepairForTesting();

private:
    using ProgressCallback = SyncProgressCallback;
    [[nodiscard]] static const child_tables::ChildTable& lineTable();
    ProgressCallback progress_;
    // The local document of a server id, none when not here.
    [[nodiscard]] std::optional<qint64> localInvoice(qint64 remoteId);
    void applyPulled(const pqxx::row& invoice, const std::vector<pqxx::row>& lines);
    void storePulledLines(qint64 localId, bool fresh, const std::vector<pqxx::row>& lines,
                          std::map<std::string, std::optional<QString>>& products, const std::optional<QString>& warehouse);
    // What a push may overwrite of a document the server has.
    [[nodiscard]] FieldGuard invoiceGuard();
    // How the pull reads and stores rows, for the columns the server has.
    [[nodiscard]] const InvoicePullRows& pullRows();
    // Documents whose lines met another device's at this pull (made with pullRows()).
    [[nodiscard]] LinesClash& linesClash();
    [[nodiscard]] const QSet<QString>& columns(pqxx::connection& remote);
    bool pushInvoice(pqxx::connection& remote, const SyncRow& invoice, int depth);
    // A document checked and given its server ids, ready to be written.
    struct ReadyInvoice {
        SyncRow invoice;
        std::vector<SyncRow> lines;
        QVariant remoteId, original, confirmed, subscription;
        qint64 unbookedUpTo = 0;  // the stock moves read with the lines (sync_unbooked_stock)
        QSet<QString> receiptsChanged;  // local ids of the lines whose received quantity changed here
    };
    // What a document's write planned: its own fields and its lines' received quantities.
    struct WrittenInvoice {
        FieldGuard::Plan plan;
        LineReceipts::Planned receipts;
        // The server's row as this device sent it, no other device's value merged in:
        // at which mark it was found (beforeKnown; none: new there) and left.
        bool beforeKnown = false;
        std::optional<qint64> markBefore;
        qint64 markAfter = 0;
    };
    static constexpr int kDocumentsPerPush = 50;
    // None: held back (the reason recorded) or waiting for the one it refers to.
    // Its server ids reserved too unless `reserve` is false (a batch reserves them for all its documents).
    [[nodiscard]] std::optional<ReadyInvoice> prepareInvoice(pqxx::connection& remote, const SyncRow& invoice, int depth,
                                                             bool reserve = true);
    void reserveServerIds(pqxx::connection& remote, std::vector<ReadyInvoice>& documents);
    [[nodiscard]] WrittenInvoice writeInvoice(pqxx::work& tx, const ReadyInvoice& ready);
    // Once written and committed: marked sent when unchanged since read.
    void settleInvoice(const ReadyInvoice& ready, const WrittenInvoice& written);
    // After a push: the orders that lost their quotation to another device's
    // order stay held, their quotations pointed at the winners (fetched first).
    void settleLostClaims();
    std::optional<QSet<QString>> columns_;
    // While a pull runs: its short local transactions of several documents
    // each (each document its own savepoint; one that must fetch a missing
    // reference from the server first ends the open one).
    std::optional<LocalBatch> pullBatch_;
    InvoiceReferences references_;
    std::optional<InvoicePullRows> pullRows_;
    std::optional<LinesClash> linesClash_;
    std::optional<SyncDevice> thisDevice_;  // who the lines' edit record names
    std::vector<std::pair<qint64, QuotationClaims::Loss>> lostClaims_;  // by the order's local id, this push
};

}  // namespace orvo
