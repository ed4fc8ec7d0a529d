// The invoice pull: pages along the server's change marks, one local
// transaction per document, and the fetch of one document by its server id
// that the pull and the delivery orders use for a document they miss.
#include "app/services/sync/postgres_invoice_sync_service.h"

#include "app/services/sync/change_tracking.h"
#include "app/services/sync/line_receipts.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/invoice_pull_layout.h"
#include "app/services/sync/invoice_sync_columns.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "app/services/sync/order_sync_services.h"
#include "app/services/sync/warehouse_sync_service.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/pull_index_pause.h"
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/watermark_store.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QElapsedTimer>

#include <algorithm>
#include <future>

#include <map>
#include <stdexcept>

namespace orvo {

namespace {

namespace ic = invoice_columns;

constexpr int kInvoicePullPage = 500;

using invoice_pull::kLineShared;

int invMarkColumn()
{
    return invoice_pull::markColumn();
}

QString invPullKey(qint64 id)
{
    return QStringLiteral("%1").arg(id, 19, 10, QLatin1Char('0'));
}

}  // namespace

const QSet<QString>& PostgresInvoiceSyncService::columns(pqxx::connection& remote)
{
    if (!columns_) columns_ = ic::probe(remote);
    return *columns_;
}

QString PostgresInvoiceSyncService::invoiceSelect()
{
    const bool subscription = columns_->contains(QStringLiteral("invoices.subscription_id"));
    const bool number = columns_->contains(QStringLiteral("invoices.order_number"));
    return QStringLiteral("SELECT id, customer_id::text, warehouse_id::text, original_invoice_id, updated_at, %1, sync_xid, "
                          "confirmed_sales_order_id, %2, %3 FROM public.invoices\n")
        .arg(ic::names(ic::invoiceColumns()).join(QStringLiteral(", ")),
             subscription ? QStringLiteral("subscription_id") : QStringLiteral("NULL::bigint"),
             number ? QStringLiteral("order_number") : QStringLiteral("NULL::text"));
}

QString PostgresInvoiceSyncService::lineSelect()
{
    return QStringLiteral("SELECT id, product_id::text, warehouse_id::text, updated_at, %1, invoice_id FROM "
                          "public.invoice_lines WHERE invoice_id = ANY($1::bigint[]) ORDER BY id")
        .arg(ic::names(ic::lineColumns(*columns_)).join(QStringLiteral(", ")));
}

std::optional<qint64> PostgresInvoiceSyncService::_getInvoiceLocalId(qint64 remoteId)
{
    try {
        const auto v = db().connection().queryValue("SELECT id FROM invoices WHERE remote_id = ? LIMIT 1",
                                                    {sql::SqlValue(remoteId)});
        if (v && !v->isNull()) return v->integer();
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Failed to get local ID for remote invoice ID %1: %2").arg(remoteId).arg(error.what()));
    }
    return std::nullopt;
}

std::optional<QString> PostgresInvoiceSyncService::ensureLocal(const char* table, const QString& id)
{
    if (id.isEmpty()) return std::nullopt;
    // Most documents of a pull name the same customers and products again.
    const QString found = QString::fromLatin1(table) + QLatin1Char(':') + id;
    if (foundHere_ && foundHere_->contains(found)) return id;
    const std::string sql = "SELECT 1 FROM " + std::string(table) + " WHERE id = ?";
    const auto here = [&] {
        const bool there = db().connection().queryValue(sql, {id}).has_value();
        if (there && foundHere_) foundHere_->insert(found);
        return there;
    };
    if (here()) return id;
    const QString key = QStringLiteral("pull:") + QString::fromLatin1(table) + QLatin1Char(':') + id;
    if (triedThisRun_.contains(key)) return std::nullopt;
    triedThisRun_.insert(key);
    endPullBatch();
    AppLogger::w(QStringLiteral("Invoice names %1 %2 not found locally - fetching from remote...")
                     .arg(QString::fromLatin1(table), id));
    const std::string t(table);
    if (t == "contacts") (void)catalogue().contacts().pullSingle(id);
    else if (t == "products") (void)catalogue().products().pullSingle(id);
    else if (!triedThisRun_.contains(QStringLiteral("pull:warehouses"))) {
        triedThisRun_.insert(QStringLiteral("pull:warehouses"));
        WarehouseSyncService(db()).pullThenPush();
    }
    return here() ? std::optional<QString>(id) : std::nullopt;
}

sql::SqlValue PostgresInvoiceSyncService::localReference(const pqxx::field& reference, qint64 remoteId)
{
    if (reference.is_null()) return {};
    const qint64 target = reference.as<long long>();
    // A document naming itself, or one of a chain still being fetched, is linked only when already here.
    if (target != remoteId && !fetching_.contains(target) && !_getInvoiceLocalId(target)) {
        endPullBatch();
        AppLogger::w(QStringLiteral("Invoice %1 refers to invoice %2 not found locally - fetching from remote...")
                         .arg(remoteId)
                         .arg(target));
        try {
            syncSingleInvoiceByRemoteId(target);
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to fetch missing invoice from remote"), error);
        }
    }
    const auto local = _getInvoiceLocalId(target);
    if (!local && target != remoteId)
        AppLogger::w(QStringLiteral("Failed to fetch invoice %1 - continuing without reference").arg(target));
    return local ? sql::SqlValue(*local) : sql::SqlValue();
}

sql::SqlValue PostgresInvoiceSyncService::localSubscription(const pqxx::field& subscription)
{
    if (subscription.is_null()) return {};
    const qint64 remoteId = subscription.as<long long>();
    const auto find = [&] {
        return db().connection().queryValue("SELECT id FROM subscriptions WHERE remote_id = ? LIMIT 1",
                                            {sql::SqlValue(remoteId)});
    };
    auto local = find();
    const QString key = QStringLiteral("pull:subscription:") + QString::number(remoteId);
    if (!local && !triedThisRun_.contains(key)) {
        triedThisRun_.insert(key);
        endPullBatch();
        AppLogger::w(QStringLiteral("Invoice has subscription ID %1 not found locally - fetching from remote...").arg(remoteId));
        try {
            SubscriptionSyncService(db()).syncSingleSubscriptionByRemoteId(remoteId);
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to fetch missing subscription from remote"), error);
        }
        local = find();
    }
    if (!local) AppLogger::w(QStringLiteral("Failed to fetch subscription %1 - continuing without subscription reference").arg(remoteId));
    return local ? *local : sql::SqlValue();
}

void PostgresInvoiceSyncService::endPullBatch()
{
    if (!pullBatch_) return;
    std::unique_ptr<sql::Transaction> batch = std::move(pullBatch_);
    batch->commit();
}

const PostgresInvoiceSyncService::PullStatements& PostgresInvoiceSyncService::pullStatements()
{
    if (pullStatements_) return *pullStatements_;
    PullStatements p;
    p.names = QStringList{QStringLiteral("customer_id"), QStringLiteral("warehouse_id"), QStringLiteral("original_invoice_id"),
                          QStringLiteral("confirmed_sales_order_id"), QStringLiteral("subscription_id"),
                          QStringLiteral("updated_at")};
    for (const auto& column : ic::invoiceColumns()) p.names << QString::fromLatin1(column.name);
    if (columns_->contains(QStringLiteral("invoices.order_number"))) p.names << QStringLiteral("order_number");
    p.insertInvoice = ("INSERT INTO invoices (" + p.names.join(QStringLiteral(", ")) + ", remote_id, is_pushed) VALUES (" +
                       QStringList(p.names.size() + 1, QStringLiteral("?")).join(QStringLiteral(", ")) + ", 1)")
                          .toStdString();
    p.lineNames = QStringList{QStringLiteral("product_id"), QStringLiteral("warehouse_id"), QStringLiteral("updated_at")};
    for (const auto& column : ic::lineColumns(*columns_)) p.lineNames << QString::fromLatin1(column.name);
    p.updateLine = ("UPDATE invoice_lines SET " + p.lineNames.join(QStringLiteral(" = ?, ")) +
                    " = ?, is_pushed = 1 WHERE invoice_id = ? AND remote_id = ?")
                       .toStdString();
    p.insertLine = ("INSERT INTO invoice_lines (" + p.lineNames.join(QStringLiteral(", ")) +
                    ", invoice_id, remote_id, is_pushed) VALUES (" +
                    QStringList(p.lineNames.size() + 2, QStringLiteral("?")).join(QStringLiteral(", ")) + ", 1)")
                       .toStdString();
    pullStatements_ = std::move(p);
    return *pullStatements_;
}

void PostgresInvoiceSyncService::syncSingleInvoiceByRemoteId(qint64 remoteId)
{
    if (fetching_.contains(remoteId)) return;
    const auto remote = openTenantConnection();
    (void)columns(*remote);
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.invoices"));
    pqxx::result rows;
    std::vector<pqxx::row> lines;
    {
        pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(*remote);
        rows = sync_sql::exec(tx, invoiceSelect() + QStringLiteral("WHERE id = $1::bigint"), {std::to_string(remoteId)});
        if (!rows.empty())
            // The array text made by QString: g++ 12 -O2 misreads `"{" + std::to_string(...)` (-Wstringop-overflow).
            for (const auto& l : sync_sql::exec(tx, lineSelect(), {QStringLiteral("{%1}").arg(remoteId).toStdString()}))
                lines.push_back(l);
    }
    if (rows.empty()) {
        AppLogger::w(QStringLiteral("Invoice not found in remote database: remote_id=%1").arg(remoteId));
        return;
    }
    applyPulled(rows[0], lines);
    const auto local = _getInvoiceLocalId(remoteId);
    AppLogger::i(QStringLiteral("Fetched and applied missing invoice: remote_id=%1, local_id=%2 with %3 lines")
                     .arg(remoteId)
                     .arg(local ? QString::number(*local) : QStringLiteral("none"))
                     .arg(lines.size()));
}

// The statements a pull reads its pages with, made once per run.
struct PostgresInvoiceSyncService::PullQueries {
    QString documents;
    QString lines;
    int lineInvoiceColumn = 0;
};

struct PostgresInvoiceSyncService::PullPage {
    pqxx::result rows;
    std::map<qint64, std::vector<pqxx::row>> lines;
    qint64 xmin = 0;
    std::optional<int> total;
};

// What a run has stored so far, and where the page being stored got to.
struct PostgresInvoiceSyncService::PullRun {
    const ProgressCallback& onProgress;
    int markColumn = 0;
    bool empty = false;
    qint64 xmin = 0;
    int done = 0;
    int total = 0;
    std::optional<PullCursor> reached;
    bool held = false;
};

// One snapshot for a page of documents and their lines. Pages follow the
// last row read, `after`, or the stored cursor on the first page.
PostgresInvoiceSyncService::PullPage PostgresInvoiceSyncService::fetchPullPage(
    pqxx::connection& remote, const PullQueries& queries, const std::optional<std::pair<qint64, qint64>>& after,
    const std::optional<PullCursor>& from, bool count)
{
    PullPage page;
    pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(remote);
    page.xmin = sync_sql::beginPages(tx);
    sync_sql::RemoteParams params;
    QString filter;
    if (after) {
        filter = QStringLiteral("WHERE (sync_xid, id) > ($1::bigint, $2::bigint)\n");
        params = {std::to_string(after->first), std::to_string(after->second)};
    } else if (from && from->afterId) {
        filter = QStringLiteral("WHERE (sync_xid, id) > ($1::bigint, $2::bigint)\n");
        params = {std::to_string(from->mark), from->afterId->toStdString()};
    } else if (from) {
        filter = QStringLiteral("WHERE sync_xid >= $1::bigint\n");
        params = {std::to_string(from->mark)};
    }
    if (count)
        page.total = int(sync_sql::exec(tx, QStringLiteral("SELECT count(*) FROM public.invoices ") + filter, params)[0][0]
                             .as<long long>());
    page.rows = sync_sql::exec(
        tx, queries.documents + filter + QStringLiteral("ORDER BY sync_xid, id LIMIT %1").arg(kInvoicePullPage), params);
    QStringList ids;
    for (const auto& row : page.rows) ids << QString::fromUtf8(row[0].c_str());
    if (!ids.isEmpty()) {
        // The lines are found by their invoice and sorted, not read in key order.
        sync_sql::sortAgain(tx);
        for (const auto& l : sync_sql::exec(tx, queries.lines, {("{" + ids.join(QLatin1Char(',')) + "}").toStdString()}))
            page.lines[l[queries.lineInvoiceColumn].as<long long>()].push_back(l);
    }
    return page;
}

// Stores a page's documents in short local batches; a failed document holds
// the cursor before it (run.held), so the next pull retries it.
void PostgresInvoiceSyncService::storePulledRows(PullRun& run, const pqxx::result& rows,
                                                 std::map<qint64, std::vector<pqxx::row>>& lines)
{
    run.reached.reset();
    run.held = false;
    // A batch ends once open this long, or at once when the UI thread waits for the file.
    QElapsedTimer batchOpen;
    for (const auto& row : rows) {
        ++run.done;
        if (!pullBatch_) {
            pullBatch_ = std::make_unique<sql::Transaction>(db().connection());
            batchOpen.start();
        }
        try {
            applyPulled(row, lines[row[0].as<long long>()]);
        } catch (const SyncRunEnded&) {
            pullBatch_.reset();
            throw;
        } catch (const std::exception& error) {
            run.held = true;
            AppLogger::e(QStringLiteral("Error processing invoice row %1").arg(row[0].c_str()), error);
        }
        if (pullBatch_ && (batchOpen.elapsed() >= (run.empty ? BaseSyncService::kFillBatchMs : BaseSyncService::kLocalBatchMs) ||
                           db().connection().waitingWriters() > 0))
            endPullBatch();
        if (!run.held)
            run.reached = PullCursor::after(row[run.markColumn].as<long long>(), invPullKey(row[0].as<long long>()), run.xmin);
        const int done = run.done;
        const int total = run.total;
        if (run.onProgress && (done % 10 == 0 || done == total))
            run.onProgress(SyncOperation::pull, done, std::max(done, total), QStringLiteral("Invoice #%1").arg(row[0].c_str()),
                           done == total ? QStringLiteral("Completed pulling %1 invoices").arg(done)
                                         : QStringLiteral("Processed %1 of %2 invoices").arg(done).arg(total));
    }
    endPullBatch();
}

void PostgresInvoiceSyncService::_pull(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== INVOICE PULL SYNC START ==="));
    std::optional<PullCursor> cursor = watermarks().pullCursor();
    const auto remote = openTenantConnection();
    repairColumnsOnce(*remote);
    (void)columns(*remote);
    invoiceGuard().ensureTracking(QStringLiteral("invoice"));
    LineReceipts(db().connection()).ensureTracking();
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.invoices"));
    // What a pull stores can be pulled again: no flush per commit, and the UI thread's writes go first.
    const sync_sql::RelaxedSync relaxed(db().connection());
    const struct BatchEnds {
        std::unique_ptr<sql::Transaction>& batch;
        std::optional<QSet<QString>>& found;
        ~BatchEnds()
        {
            batch.reset();
            found.reset();
        }
    } batchEnds{pullBatch_, foundHere_};
    // What the last run found here may have gone since; the server's columns may have changed.
    foundHere_.emplace();
    pullStatements_.reset();
    const PullQueries queries{invoiceSelect(), lineSelect(), kLineShared + int(ic::lineColumns(*columns_).size())};
    // Documents and lines filled from empty by more than one page get their
    // plain indexes built once at the end, but for the documents' server id
    // the pull looks them up by.
    PullRun run{onProgress, invMarkColumn(),
                !db().connection().queryValue("SELECT 1 FROM invoices LIMIT 1").has_value() &&
                    !db().connection().queryValue("SELECT 1 FROM invoice_lines LIMIT 1").has_value()};
    pullPages(*remote, queries, run, cursor);
    AppLogger::i(QStringLiteral("=== INVOICE PULL SYNC COMPLETE ==="));
}

// Pages follow the last row read; the stored cursor never passes the first
// page's xmin, since marks from there on may belong to transactions its
// snapshot did not see (a later page cannot tell them apart).
void PostgresInvoiceSyncService::pullPages(pqxx::connection& remote, const PullQueries& queries, PullRun& run,
                                           std::optional<PullCursor> cursor)
{
    std::optional<std::pair<qint64, qint64>> position;
    std::optional<qint64> runXmin;
    std::optional<PullIndexPause> paused;
    // The next page is read from the server while this one is stored; the
    // remote connection is the reader's alone meanwhile (what the store
    // fetches goes over connections of its own).
    std::future<PullPage> ahead;
    const struct AheadEnds {
        std::future<PullPage>& ahead;
        ~AheadEnds()
        {
            if (ahead.valid()) ahead.wait();
        }
    } aheadEnds{ahead};
    for (bool more = true; more;) {
        PullPage page = ahead.valid() ? ahead.get() : fetchPullPage(remote, queries, position, cursor, run.done == 0);
        const pqxx::result rows = std::move(page.rows);
        if (!runXmin) runXmin = page.xmin;
        run.xmin = *runXmin;
        if (page.total) run.total = *page.total;
        if (int(rows.size()) == kInvoicePullPage) {
            const std::pair<qint64, qint64> next{rows.back()[run.markColumn].as<long long>(), rows.back()[0].as<long long>()};
            ahead = std::async(std::launch::async, [&remote, &queries, next] {
                return fetchPullPage(remote, queries, next, std::nullopt, false);
            });
        }
        if (run.done == 0) {
            if (rows.empty()) AppLogger::i(QStringLiteral("No new or updated invoices to pull"));
            else {
                AppLogger::i(QStringLiteral("Pulled %1 invoices from remote").arg(run.total));
                if (run.onProgress)
                    run.onProgress(SyncOperation::pull, 0, run.total, std::nullopt, QStringLiteral("Processing invoices..."));
            }
        }
        if (!paused && run.empty && run.total > kInvoicePullPage) {
            paused.emplace(db().connection(), QStringList{QStringLiteral("invoice_lines"), QStringLiteral("invoices")},
                           AppDatabase::allSchemaEntities(), QSet<QString>{QStringLiteral("idx_invoices_remote_id")});
        }
        storePulledRows(run, rows, page.lines);
        if (!run.held && int(rows.size()) < kInvoicePullPage) run.reached = PullCursor{run.xmin, std::nullopt};
        if (run.reached) watermarks().storePullCursor(*run.reached);
        SyncRun::reportRows(QStringLiteral("invoices"), run.done, std::max(run.done, run.total));
        if (!rows.empty()) position = {rows.back()[run.markColumn].as<long long>(), rows.back()[0].as<long long>()};
        more = !run.held && int(rows.size()) == kInvoicePullPage;
        // A held document ends the run here: the page read ahead is not stored.
        if (!more && ahead.valid()) {
            try {
                (void)ahead.get();
            } catch (const std::exception& error) {
                AppLogger::w(QStringLiteral("Invoice page read ahead failed: %1").arg(QString::fromUtf8(error.what())));
            }
        }
        cursor = run.reached;
        SyncRun::checkpoint();
    }
    if (paused) paused->restore();
}

}  // namespace orvo
