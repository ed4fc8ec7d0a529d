/*
 * Sends local invoices with their lines to the server and records here what went up. Each document
 * is prepared (read, with the documents it refers to brought to the server), given server ids,
 * written inside a server transaction, and settled locally once that has committed. A run does
 * this in batches through the hooks set up in push(); a single invoice goes through pushInvoice,
 * which the reference lookup can also call again for another document. A refused document throws
 * HeldDocument while being written. Quotation claims lost on the way wait in lostClaims_ until no
 * server transaction is open.
 */
#include "app/services/sync/postgres_invoice_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/sync_hold_queries.h"
#include "app/services/sync/child_table_runs.h"
#include "app/services/sync/invoice_column_repair.h"
#include "app/services/sync/invoice_push_rows.h"
#include "app/services/sync/invoice_sync_columns.h"
#include "app/services/sync/quotation_claims.h"
#include "app/services/sync/renewal_periods.h"
#include "app/services/sync/return_limits.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_device.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/watermark_store.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <pqxx/transaction>

namespace orvo {

PostgresInvoiceSyncService::PostgresInvoiceSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("invoices"), std::nullopt),
      references_(db,
                  {[this](pqxx::connection& remote, const SyncRow& invoice, int depth) {
                       // The depth goes round with the recursion: pushInvoice, prepareInvoice,
                       // reachServer and back here for a document that must go up first.
                       return pushInvoice(remote, invoice, depth);
                   },
                   [this](qint64 serverId) { syncSingleInvoiceByRemoteId(serverId); }},
                  pullBatch_)
{
}

PostgresInvoiceSyncService::~PostgresInvoiceSyncService() = default;

// Reserving, sending and marking the lines all take this one description, so they agree on tables
// and keys. It is built on the first call and the reference stays valid afterwards.
const child_tables::ChildTable& PostgresInvoiceSyncService::lineTable()
{
    static const child_tables::ChildTable lines{QStringLiteral("invoice_lines"), QStringLiteral("public.invoice_lines"),
                                                QStringLiteral("invoice_id"), QStringLiteral("invoices"),
                                                QStringLiteral("public.invoices"), QStringLiteral("_lines")};
    return lines;
}

void PostgresInvoiceSyncService::resetColumnRepairForTesting()
{
    invoice_columns::resetRepairForTesting();
}

void PostgresInvoiceSyncService::repairColumnsOnce(pqxx::connection& remote)
{
    invoice_columns::repairOnce(remote, db());
    // Both caches may describe the columns as they were before the repair; the next columns() call
    // reads them afresh.
    columns_.reset();
    pullRows_.reset();
}

// Without a permitted run it returns quietly. A failing step is logged and thrown again, so after
// a failed pull the push doesn't start and local edits stay unsent.
void PostgresInvoiceSyncService::pullThenPush(const SyncProgressCallback& onProgress)
{
    if (!mayRun(QStringLiteral("Skipping invoice sync: no user logged in"))) return;
    progress_ = onProgress;
    const auto step = [](const char* failure, const std::function<void()>& run) {
        try {
            run();
        } catch (const std::exception& error) {
            AppLogger::e(QString::fromLatin1(failure), error);
            throw;
        }
    };
    step("Invoice pull failed", [&] { pull(); });
    step("Invoice push failed", [&] { push(); });
}

// Builds a new guard on each call, so what plan, touch and settle share travels in the plan kept
// in WrittenInvoice, not in the guard.
FieldGuard PostgresInvoiceSyncService::invoiceGuard()
{
    return invoice_push::guard(db().connection());
}

// Gathers all that writeInvoice needs, before any server transaction for this invoice is open.
// Returns nothing when a document it refers to could not be brought to the server; the invoice is
// then not sent.
std::optional<PostgresInvoiceSyncService::ReadyInvoice>
PostgresInvoiceSyncService::prepareInvoice(pqxx::connection& remote, const SyncRow& inv, int depth, bool reserve)
{
    auto& c = db().connection();
    const qint64 id = inv.value(QStringLiteral("id")).toLongLong();
    (void)columns(remote);
    std::vector<SyncRow> lines;
    qint64 unbookedUpTo = 0;
    QSet<QString> receiptsChanged;
    {
        // The lines and the stock they moved, as of one moment.
        sql::Transaction read(c, sql::Transaction::Mode::deferred);
        // Read in the same transaction as the lines, so the mark covers just the stock moves these
        // lines stand for. settleInvoice books up to this mark; a move recorded while the invoice
        // is on its way stays unbooked for a later push.
        unbookedUpTo = StockQueries(c).unbookedMark();
        for (const auto& r : c.query("SELECT * FROM invoice_lines WHERE invoice_id = ? ORDER BY id", {sql::SqlValue(id)}))
            lines.push_back(sync_sql::toSyncRow(r));
        receiptsChanged = LineReceipts(c).changedOf(id);
        // Ends before reachServer, which may push another invoice and open a local write
        // transaction of its own on this connection.
        read.commit();
    }
    const auto names = references_.reachServer(remote, inv, lines, depth);
    if (!names) return std::nullopt;
    std::vector<ReadyInvoice> ready;
    ready.push_back(ReadyInvoice{inv, std::move(lines), inv.value(QStringLiteral("remote_id")), names->original,
                                 names->confirmed, names->subscription, unbookedUpTo, std::move(receiptsChanged)});
    // A batch passes false here and reserves for all its documents together through hooks.reserve.
    if (reserve) reserveServerIds(remote, ready);
    return std::move(ready.front());
}

void PostgresInvoiceSyncService::reserveServerIds(pqxx::connection& remote, std::vector<ReadyInvoice>& documents)
{
    std::vector<child_tables::Family> families;
    families.reserve(documents.size());
    // Must be a reference: the families keep pointers to each document's id and lines, through
    // which the reserved ids are filled in. The vector must not grow or move while they are in
    // use.
    for (ReadyInvoice& r : documents)
        families.push_back({r.invoice.value(QStringLiteral("id")).toLongLong(), &r.remoteId, &r.lines});
    child_tables::reserveIds(remote, db().connection(), lineTable(), families);
}

// Writes in the caller's transaction and leaves the commit to it. prepareInvoice must have run
// first: it fills columns_, which is read here unchecked, and the ids must be reserved. All checks
// that can hold the document come before its rows are written.
PostgresInvoiceSyncService::WrittenInvoice PostgresInvoiceSyncService::writeInvoice(pqxx::work& tx,
                                                                                    const ReadyInvoice& ready)
{
    const SyncRow& inv = ready.invoice;
    const QVariant& remoteId = ready.remoteId;
    const qint64 id = inv.value(QStringLiteral("id")).toLongLong();
    const QSet<QString>& have = *columns_;
    // A return checked against the returns other devices sent meanwhile, before anything is written.
    if (!ready.original.isNull()) {
        if (const auto reason = ReturnLimits::exceeded(tx, ready.original.toLongLong(), remoteId.toLongLong(),
                                                       inv.value(QStringLiteral("order_type")).toString(),
                                                       inv.value(QStringLiteral("total")).toDouble(), ready.lines))
            throw HeldDocument(reason->toStdString());
    }
    // An order confirmed from a quotation goes up only as that quotation's one order.
    if (auto loss = QuotationClaims::claim(tx, db().connection(), id, remoteId.toLongLong())) {
        // Copied before the loss is moved into the list, since its text can't be relied on
        // afterwards.
        const std::string reason = loss->reason.toStdString();
        // Kept in a member because the throw undoes the server transaction; settleLostClaims acts
        // on it later.
        lostClaims_.emplace_back(id, std::move(*loss));
        throw HeldDocument(reason);
    }
    // A renewal goes up only as the one of its period: another device's may be there first.
    if (have.contains(QStringLiteral("invoices.renewal_period"))) {
        if (const auto reason = RenewalPeriods::taken(tx, ready.subscription, inv.value(QStringLiteral("renewal_period")),
                                                      remoteId.toLongLong()))
            throw HeldDocument(reason->toStdString());
    }
    // Over a document the server has, only the fields changed here since go.
    WrittenInvoice written;
    written.plan = invoiceGuard().plan(tx, remoteId.toString().toStdString(), QString::number(id), inv);
    // An account whose lines lack the record of who received last takes the figure as before.
    const bool summable = have.contains(QStringLiteral("invoice_lines.received_quantity")) &&
                          have.contains(QStringLiteral("invoice_lines.sync_edits"));
    written.receipts = LineReceipts(db().connection()).plan(tx, ready.lines, summable ? ready.receiptsChanged : QSet<QString>{});
    // Has to come before upsertDocument, which writes the document from this plan.
    if (written.receipts.summed) invoiceGuard().touch(written.plan);
    invoice_push::upsertDocument(tx, inv, {remoteId, ready.original, ready.confirmed, ready.subscription}, written.plan, have);
    if (!thisDevice_) thisDevice_ = SyncDevice::of(db().connection());
    // Sends the lines as the receipt plan worked them out, not as read locally. The mark returned
    // is what settleInvoice stores as the server's state after this push.
    written.markAfter = child_tables::sendChildren(
        tx, lineTable(), remoteId, written.receipts.lines, invoice_push::lineColumns(inv, have),
        child_tables::childrenEdit(inv, ready.lines, thisDevice_->id, thisDevice_->name));
    LineReceipts::recordEdits(tx, written.receipts);
    // The mark the row had came with the guard's read (the row locked since); a
    // server id reserved by this push is a row the server lacked.
    const bool merged = !written.plan.conflicts.empty() || !written.plan.merged.empty() || written.receipts.summed;
    // Looks at the id in the local row, not at ready.remoteId, which is filled by now even for a
    // new invoice. A new one with reserved id 812 still has a null remote_id here, so its state
    // before is known: no mark. A row with a remote_id that the guard did not read counts as
    // unknown, and so does a merged one.
    written.beforeKnown = !merged && (written.plan.read || inv.value(QStringLiteral("remote_id")).isNull());
    written.markBefore = written.plan.read ? written.plan.serverMark : std::nullopt;
    return written;
}

// Call only after the server transaction has committed. The local marks, hold, stock and receipts
// change in one transaction, so a failure can't leave an invoice marked as sent with its stock
// still unbooked.
void PostgresInvoiceSyncService::settleInvoice(const ReadyInvoice& ready, const WrittenInvoice& written)
{
    auto& c = db().connection();
    const SyncRow& inv = ready.invoice;
    const std::vector<SyncRow>& lines = ready.lines;
    const qint64 id = inv.value(QStringLiteral("id")).toLongLong();
    sql::Transaction local(c);
    bool marked = false;
    // Tells which lines were not marked, and through `marked` whether the invoice was; the guard
    // and the receipts are settled by these results, not by what was sent.
    const QSet<QString> unmarkedLines = child_tables::markSent(c, lineTable(), inv, lines, &marked);
    // No longer held: its moves are back on the shelf before they count as booked.
    SyncHoldQueries(c).release(QStringLiteral("invoices"), QString::number(id));
    // The server booked the stock of what went up.
    StockQueries(c).booked(StockQueries::unbookedDocument(QStringLiteral("invoices"), QString::number(id)),
                           ready.unbookedUpTo);
    invoiceGuard().settle(QString::number(id), written.plan, marked);
    LineReceipts(c).settle(written.receipts.plans, unmarkedLines);
    // An edit made here before the next pull stores this version is made over it.
    if (written.beforeKnown) (void)child_tables::pushedOver(c, lineTable(), id, written.markBefore, written.markAfter);
    local.commit();
    AppLogger::i(QStringLiteral("Pushed invoice %1 to remote (remote ID: %2) with %3 lines")
                     .arg(id)
                     .arg(ready.remoteId.toLongLong())
                     .arg(lines.size()));
}

void PostgresInvoiceSyncService::settleLostClaims()
{
    // Emptied before the loop, so each claim is settled once and one added during a fetch doesn't
    // change the list being walked.
    const auto lost = std::exchange(lostClaims_, {});
    for (const auto& [order, loss] : lost) {
        // A winner id of 0 means no winning order is named, and the claim is settled without one.
        // Otherwise the local copy is used, or fetched when it isn't here yet.
        std::optional<qint64> winner = loss.winnerServerId ? localInvoice(loss.winnerServerId) : std::nullopt;
        if (loss.winnerServerId && !winner) {
            try {
                syncSingleInvoiceByRemoteId(loss.winnerServerId);
                winner = localInvoice(loss.winnerServerId);
            } catch (const SyncRunEnded&) {
                // Stands before the general handler so the end of the run stops the loop instead
                // of being logged as a failed fetch.
                throw;
            } catch (const std::exception& error) {
                // The quotation keeps its link until a later run; the order stays held either way.
                AppLogger::e(QStringLiteral("Could not fetch the sales order that won quotation %1").arg(loss.quotation), error);
            }
        }
        QuotationClaims::settle(db().connection(), order, loss, winner);
    }
}

// Returns false when the invoice is held or a document it refers to can't be brought up; other
// errors are thrown on. Preparing comes before the transaction because it may push another
// document over the same connection, which takes one transaction at a time.
bool PostgresInvoiceSyncService::pushInvoice(pqxx::connection& remote, const SyncRow& inv, int depth)
{
    const auto ready = prepareInvoice(remote, inv, depth);
    if (!ready) return false;
    WrittenInvoice written;
    try {
        // The document and its lines in one transaction: the server's stock moves once or not at all.
        pqxx::work tx(remote);
        // Kept outside the try block because settling needs it after the transaction is gone. On a
        // throw the transaction is destroyed uncommitted, and so rolled back, before the handler
        // records the refusal.
        written = writeInvoice(tx, *ready);
        tx.commit();
    } catch (const HeldDocument& error) {
        // Held as in a run's batch, also when sent first for another document that names it.
        child_tables::detail::refuse(db().connection(), QStringLiteral("invoices"), inv.value(QStringLiteral("id")),
                                     error, true);
        // A nested push leaves its lost claim in the list; in a run, push() settles it after the
        // batches.
        if (depth == 0) settleLostClaims();
        return false;
    }
    settleInvoice(*ready, written);
    return true;
}

// Sends the row whatever its is_pushed flag says. False means not found or not sent, while
// connection and database errors are thrown.
bool PostgresInvoiceSyncService::pushSingleInvoice(qint64 localId)
{
    AppLogger::d(QStringLiteral("Pushing single invoice: %1").arg(localId));
    const auto rows = db().connection().query("SELECT * FROM invoices WHERE id = ?", {sql::SqlValue(localId)});
    if (rows.empty()) {
        AppLogger::w(QStringLiteral("Invoice not found: %1").arg(localId));
        return false;
    }
    const auto remote = SyncConnection::open();
    try {
        SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.invoices"));
        return pushInvoice(*remote, sync_sql::toSyncRow(rows.front()), 0);
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error pushing single invoice %1").arg(localId), error);
        throw;
    }
}

void PostgresInvoiceSyncService::push()
{
    AppLogger::d(QStringLiteral("=== INVOICE PUSH SYNC START ==="));
    // Taken before the rows are read, and stored as the push mark at the end. In a run from
    // 10:00:00 to 10:00:20, an edit made at 10:00:05 is thus later than the mark.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    std::vector<SyncRow> rows;
    for (const auto& r : db().connection().query("SELECT * FROM invoices WHERE is_pushed = 0 ORDER BY id"))
        rows.push_back(sync_sql::toSyncRow(r));
    // Returns before a connection is opened and leaves the push mark as it was.
    if (rows.empty()) {
        AppLogger::d(QStringLiteral("No unpushed invoices to push"));
        return;
    }
    AppLogger::d(QStringLiteral("Found %1 unpushed invoices").arg(rows.size()));
    const int n = int(rows.size());
    if (progress_) progress_(SyncOperation::push, 0, n, std::nullopt, QStringLiteral("Pushing invoices..."));
    const auto remote = SyncConnection::open();
    // Goes before columns(), as it empties that cache; the write hook needs it filled.
    repairColumnsOnce(*remote);
    (void)columns(*remote);
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.invoices"));
    invoiceGuard().ensureTracking(QStringLiteral("invoice"));
    LineReceipts(db().connection()).ensureTracking();
    child_tables::ParentPush<ReadyInvoice, WrittenInvoice> hooks;
    hooks.table = QStringLiteral("invoices");
    hooks.one = QStringLiteral("Invoice");
    hooks.perTransaction = kDocumentsPerPush;
    hooks.localId = [](const ReadyInvoice& r) { return r.invoice.value(QStringLiteral("id")); };
    // One that refers to another document may push it first: what waits goes before.
    hooks.namesAnother = [](const SyncRow& invoice) {
        // A return with original_invoice_id 12 gives true; an invoice with both columns null gives
        // false.
        for (const char* column : {"original_invoice_id", "confirmed_sales_order_id"}) {
            const QVariant v = invoice.value(QString::fromLatin1(column));
            if (v.isValid() && !v.isNull()) return true;
        }
        return false;
    };
    // The hooks hold `remote` by reference, which is sound because pushParents finishes with them
    // before this method returns.
    hooks.prepare = [this, &remote](const SyncRow& invoice) { return prepareInvoice(*remote, invoice, 0, false); };
    hooks.reserve = [this, &remote](std::vector<ReadyInvoice>& batch) { reserveServerIds(*remote, batch); };
    hooks.write = [this](pqxx::work& tx, const ReadyInvoice& ready) { return writeInvoice(tx, ready); };
    hooks.settle = [this](const ReadyInvoice& ready, const WrittenInvoice& written) { settleInvoice(ready, written); };
    const child_tables::PushCount count = child_tables::pushParents(*remote, db().connection(), rows, hooks, progress_);
    // Runs after the batches, when the connection is free of their transactions and a winning
    // order can be fetched.
    settleLostClaims();
    AppLogger::i(QStringLiteral("Pushed %1 invoices to remote").arg(count.pushed));
    // Moves on even when invoices were held: the next push picks its rows by is_pushed, not by
    // this mark.
    watermarks().update(WatermarkStore::Kind::push, start);
    if (count.held > 0)
        AppLogger::w(QStringLiteral("=== INVOICE PUSH SYNC ENDED: %1 of %2 invoices left unsent ===").arg(count.held).arg(n));
    else
        AppLogger::d(QStringLiteral("=== INVOICE PUSH SYNC COMPLETE ==="));
}

}  // namespace orvo

#include "moc_postgres_invoice_sync_service.cpp"
