// The invoice pull: pages along the server's change marks, one local
// transaction per document, the fetch of one document by its server id that
// the pull and the delivery orders use for a document they miss, and the
// storing of one pulled document with its lines.
#include "app/services/sync/postgres_invoice_sync_service.h"

#include "app/services/sync/change_tracking.h"
#include "app/services/sync/line_receipts.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/integer_server_ids.h"
#include "app/services/sync/invoice_pull_layout.h"
#include "app/services/sync/invoice_sync_columns.h"
#include "app/services/sync/local_batch.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "app/services/sync/order_sync_services.h"
#include "app/services/sync/warehouse_sync_service.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/pull_page_reader.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/pull_index_pause.h"
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/watermark_store.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <algorithm>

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

std::optional<qint64> PostgresInvoiceSyncService::localInvoice(qint64 remoteId)
{
    return integer_ids::localIdOf(db().connection(), QStringLiteral("invoices"), remoteId);
}

const QSet<QString>& PostgresInvoiceSyncService::columns(pqxx::connection& remote)
{
    if (!columns_) columns_ = ic::probe(remote);
    return *columns_;
}

QString PostgresInvoiceSyncService::invoiceColumnList()
{
    const bool subscription = columns_->contains(QStringLiteral("invoices.subscription_id"));
    const bool number = columns_->contains(QStringLiteral("invoices.order_number"));
    return QStringLiteral("id, customer_id::text, warehouse_id::text, original_invoice_id, updated_at, %1, sync_xid, "
                          "confirmed_sales_order_id, %2, %3")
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

std::optional<QString> PostgresInvoiceSyncService::ensureLocal(const char* table, const QString& id)
{
    if (id.isEmpty()) return std::nullopt;
    // Most documents of a pull name the same customers and products again.
    const QString t = QString::fromLatin1(table);
    const bool here = references_.here(db().connection(), t, id, [&] {
        if (pullBatch_) pullBatch_->end();
        AppLogger::w(QStringLiteral("Invoice names %1 %2 not found locally - fetching from remote...").arg(t, id));
        if (t == QLatin1String("contacts")) (void)catalogue().contacts().pullSingle(id);
        else if (t == QLatin1String("products")) (void)catalogue().products().pullSingle(id);
        else if (references_.once(QStringLiteral("pull:warehouses"))) WarehouseSyncService(db()).pullThenPush();
    });
    return here ? std::optional<QString>(id) : std::nullopt;
}

sql::SqlValue PostgresInvoiceSyncService::localReference(const pqxx::field& reference, qint64 remoteId)
{
    if (reference.is_null()) return {};
    const qint64 target = reference.as<long long>();
    // A document naming itself, or one of a chain still being fetched, is linked only when already here.
    if (target != remoteId && !fetching_.contains(target) && !localInvoice(target)) {
        if (pullBatch_) pullBatch_->end();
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
    const auto local = localInvoice(target);
    if (!local && target != remoteId)
        AppLogger::w(QStringLiteral("Failed to fetch invoice %1 - continuing without reference").arg(target));
    return local ? sql::SqlValue(*local) : sql::SqlValue();
}

sql::SqlValue PostgresInvoiceSyncService::localSubscription(const pqxx::field& subscription)
{
    if (subscription.is_null()) return {};
    const qint64 remoteId = subscription.as<long long>();
    const auto find = [&] { return integer_ids::localIdOf(db().connection(), QStringLiteral("subscriptions"), remoteId); };
    auto local = find();
    if (!local && references_.once(QStringLiteral("pull:subscription:") + QString::number(remoteId))) {
        if (pullBatch_) pullBatch_->end();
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
    return local ? sql::SqlValue(*local) : sql::SqlValue();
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
    QStringList lineNames{QStringLiteral("product_id"), QStringLiteral("warehouse_id"), QStringLiteral("updated_at")};
    for (const auto& column : ic::lineColumns(*columns_)) lineNames << QString::fromLatin1(column.name);
    p.lines = child_tables::pullStatements(lineTable(), std::move(lineNames));
    pullStatements_ = std::move(p);
    return *pullStatements_;
}

void PostgresInvoiceSyncService::syncSingleInvoiceByRemoteId(qint64 remoteId)
{
    if (fetching_.contains(remoteId)) return;
    const auto remote = SyncConnection::open();
    (void)columns(*remote);
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.invoices"));
    pqxx::result rows;
    std::vector<pqxx::row> lines;
    {
        pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(*remote);
        rows = sync_sql::exec(tx, QStringLiteral("SELECT %1 FROM public.invoices WHERE id = $1::bigint").arg(invoiceColumnList()),
                              {std::to_string(remoteId)});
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
    const auto local = localInvoice(remoteId);
    AppLogger::i(QStringLiteral("Fetched and applied missing invoice: remote_id=%1, local_id=%2 with %3 lines")
                     .arg(remoteId)
                     .arg(local ? QString::number(*local) : QStringLiteral("none"))
                     .arg(lines.size()));
}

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

// Stores a page's documents in short local batches; a failed document holds
// the cursor before it (run.held), so the next pull retries it.
void PostgresInvoiceSyncService::storePulledRows(PullRun& run, const pqxx::result& rows,
                                                 std::map<qint64, std::vector<pqxx::row>>& lines)
{
    run.reached.reset();
    run.held = false;
    for (const auto& row : rows) {
        ++run.done;
        pullBatch_->open();
        try {
            applyPulled(row, lines[row[0].as<long long>()]);
        } catch (const SyncRunEnded&) {
            pullBatch_.reset();
            throw;
        } catch (const std::exception& error) {
            run.held = true;
            AppLogger::e(QStringLiteral("Error processing invoice row %1").arg(row[0].c_str()), error);
        }
        if (pullBatch_) pullBatch_->endIfDue();
        if (!run.held)
            run.reached = PullCursor::after(row[run.markColumn].as<long long>(), invPullKey(row[0].as<long long>()), run.xmin);
        const int done = run.done;
        const int total = run.total;
        if (run.onProgress && (done % 10 == 0 || done == total))
            run.onProgress(SyncOperation::pull, done, std::max(done, total), QStringLiteral("Invoice #%1").arg(row[0].c_str()),
                           done == total ? QStringLiteral("Completed pulling %1 invoices").arg(done)
                                         : QStringLiteral("Processed %1 of %2 invoices").arg(done).arg(total));
    }
    if (pullBatch_) pullBatch_->end();
}

void PostgresInvoiceSyncService::pull()
{
    const ProgressCallback& onProgress = progress_;
    AppLogger::i(QStringLiteral("=== INVOICE PULL SYNC START ==="));
    std::optional<PullCursor> cursor = watermarks().pullCursor();
    const auto remote = SyncConnection::open();
    repairColumnsOnce(*remote);
    (void)columns(*remote);
    {
        // One schema change for both: the UI thread's connection reads the schema again once.
        sql::Transaction tracking(db().connection());
        invoiceGuard().ensureTracking(QStringLiteral("invoice"));
        LineReceipts(db().connection()).ensureTracking();
        tracking.commit();
    }
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.invoices"));
    // What a pull stores can be pulled again: no flush per commit, and the UI thread's writes go first.
    const sync_sql::RelaxedSync relaxed(db().connection());
    const struct BatchEnds {
        std::optional<LocalBatch>& batch;
        ~BatchEnds() { batch.reset(); }
    } batchEnds{pullBatch_};
    // What the last run found here may have gone since; the server's columns may have changed.
    references_.forgetFoundHere();
    pullStatements_.reset();
    // Documents and lines filled from empty by more than one page get their
    // plain indexes built once at the end, but for the documents' server id
    // the pull looks them up by.
    PullRun run{onProgress, invMarkColumn(),
                !db().connection().queryValue("SELECT 1 FROM invoices LIMIT 1").has_value() &&
                    !db().connection().queryValue("SELECT 1 FROM invoice_lines LIMIT 1").has_value()};
    pullBatch_.emplace(db().connection(), run.empty ? BaseSyncService::kFillBatchMs : BaseSyncService::kLocalBatchMs);
    pullPages(*remote, run, cursor);
    AppLogger::i(QStringLiteral("=== INVOICE PULL SYNC COMPLETE ==="));
}

// The pages along the server's change marks with each page's lines, all in
// one snapshot and read ahead by the engine's reader while a page is stored;
// the stored cursor never passes the snapshot's xmin.
void PostgresInvoiceSyncService::pullPages(pqxx::connection& remote, PullRun& run, const std::optional<PullCursor>& cursor)
{
    const int lineInvoice = kLineShared + int(ic::lineColumns(*columns_).size());
    PullPageReader::Query query{invoiceColumnList(), QStringLiteral("public.invoices"), invMarkColumn() + 4, kInvoicePullPage};
    query.children = [lines = lineSelect()](pqxx::transaction_base& tx, const std::string& ids) {
        return sync_sql::exec(tx, lines, {ids});
    };
    query.raw = true;
    if (cursor && cursor->afterId) query.after = std::make_pair(cursor->mark, *cursor->afterId);
    else if (cursor) query.openAt = cursor->mark;
    std::optional<PullIndexPause> paused;
    PullPageReader reader(remote, std::move(query));
    while (const auto page = reader.next()) {
        run.xmin = page->snapshotXmin;
        if (page->total) {
            run.total = int(*page->total);
            AppLogger::i(QStringLiteral("Pulled %1 invoices from remote").arg(run.total));
            if (run.onProgress) run.onProgress(SyncOperation::pull, 0, run.total, std::nullopt, QStringLiteral("Processing invoices..."));
        }
        if (!paused && run.empty && run.total > kInvoicePullPage) {
            paused.emplace(db().connection(), QStringList{QStringLiteral("invoice_lines"), QStringLiteral("invoices")},
                           AppDatabase::allSchemaEntities(), QSet<QString>{QStringLiteral("idx_invoices_remote_id")});
        }
        std::map<qint64, std::vector<pqxx::row>> lines;
        for (const auto& l : page->children) lines[l[lineInvoice].as<long long>()].push_back(l);
        storePulledRows(run, page->raw, lines);
        if (!run.held && page->last) run.reached = PullCursor{run.xmin, std::nullopt};
        if (run.reached) watermarks().storePullCursor(*run.reached);
        SyncRun::reportRows(QStringLiteral("invoices"), run.done, std::max(run.done, run.total));
        SyncRun::checkpoint();
        // A held document ends the run here: the pages read ahead are not stored.
        if (run.held || page->last) break;
    }
    if (run.done == 0) AppLogger::i(QStringLiteral("No new or updated invoices to pull"));
    if (paused) paused->restore();
}

// One pulled document stored with its lines, unsent local edits weighed
// against the server's row.
namespace {

using invoice_pull::kInvoiceShared;

// Fields changed here and not sent yet keep their local values over the
// server's row; the push that follows weighs them against it.
QSet<QString> unsentFields(sql::Connection& c, qint64 here)
{
    QSet<QString> keepLocal;
    const PendingRow pending = ChangeTracking(c, QStringLiteral("invoices")).pendingFor(QString::number(here));
    const bool unsentLines =
        c.queryValue("SELECT count(*) FROM invoice_lines WHERE invoice_id = ? AND is_pushed = 0", {sql::SqlValue(here)})
            ->integer() > 0;
    if (!pending.empty() && !unsentLines) {
        for (auto it = pending.fields.constBegin(); it != pending.fields.constEnd(); ++it) keepLocal.insert(it.key());
        keepLocal.insert(QStringLiteral("updated_at"));
    }
    return keepLocal;
}

// An unsent local edit newer than the server's row: the pull leaves the document as it is.
bool localVersionNewer(qint64 localId, const sql::SqlValue& localStamp, const std::optional<QDateTime>& remoteUpdated)
{
    const auto localUpdated = sync_values::localDate(sync_values::fromLocal(localStamp));
    if (!sync_values::unsentLocalEditWins(localUpdated, remoteUpdated)) return false;
    AppLogger::i(QStringLiteral("Skipped update for invoice %1: local version is newer (local: %2, remote: %3).")
                     .arg(localId)
                     .arg(localUpdated->toUTC().toString(Qt::ISODate),
                          remoteUpdated ? remoteUpdated->toUTC().toString(Qt::ISODate) : QString()));
    return true;
}

}  // namespace

// Every local document names its customer: one the server has without a
// customer is kept under the walk-in customer (the server's row keeps none).
QString PostgresInvoiceSyncService::pulledCustomer(const pqxx::row& r, qint64 remoteId)
{
    std::optional<QString> customer;
    if (r[1].is_null()) {
        AppLogger::w(QStringLiteral("Invoice %1 has no customer on the server - stored under the walk-in customer").arg(remoteId));
        customer = ContactDataService(db()).getOrCreateWalkInCustomer().id;
    } else {
        customer = ensureLocal("contacts", QString::fromUtf8(r[1].c_str()));
    }
    if (!customer) throw std::runtime_error("customer with remote ID " + std::string(r[1].c_str()) + " not found locally after sync");
    return *customer;
}

void PostgresInvoiceSyncService::applyPulled(const pqxx::row& r, const std::vector<pqxx::row>& lines)
{
    const qint64 remoteId = r[0].as<long long>();
    // Documents being stored are not fetched again by the references of those they fetch.
    fetching_.insert(remoteId);
    struct Done {
        QSet<qint64>& set;
        qint64 id;
        ~Done() { set.remove(id); }
    } done{fetching_, remoteId};
    const QString customer = pulledCustomer(r, remoteId);
    const auto warehouse = r[2].is_null() ? std::nullopt : ensureLocal("warehouses", QString::fromUtf8(r[2].c_str()));
    std::map<std::string, std::optional<QString>> products;
    for (const auto& l : lines)
        if (!l[1].is_null() && !products.count(l[1].c_str()))
            products[l[1].c_str()] = ensureLocal("products", QString::fromUtf8(l[1].c_str()));
    // Referenced documents and the subscription come first, each in its own transaction.
    const int mark = invoice_pull::markColumn();
    const sql::SqlValue original = localReference(r[3], remoteId);
    const sql::SqlValue confirmed = localReference(r[mark + 1], remoteId);
    const sql::SqlValue subscription = localSubscription(r[mark + 2]);
    auto& c = db().connection();
    const auto remoteUpdated = sync_values::parseRemoteDate(sync_values::fromRemote(r[4]));
    sql::Transaction transaction(c);
    // The document is stored whole, lines too: its unsent lines' stamps count as its own.
    const auto local = c.query("SELECT id, max(coalesce(updated_at, 0), coalesce((SELECT max(l.updated_at) FROM invoice_lines l "
                               "WHERE l.invoice_id = invoices.id AND l.is_pushed = 0), 0)), is_pushed FROM invoices "
                               "WHERE remote_id = ? LIMIT 1",
                               {sql::SqlValue(remoteId)});
    const bool unsentHere = !local.empty() && local.front().valueAt(2).integer() != 1;
    const QSet<QString> keepLocal = unsentHere ? unsentFields(c, local.front().valueAt(0).integer()) : QSet<QString>{};
    if (keepLocal.isEmpty() && unsentHere &&
        localVersionNewer(local.front().valueAt(0).integer(), local.front().valueAt(1), remoteUpdated))
        return;
    const PullStatements& statements = pullStatements();
    sql::Args values{sql::SqlValue(customer), warehouse ? sql::SqlValue(*warehouse) : sql::SqlValue(), original, confirmed,
                     subscription,
                     remoteUpdated ? sql::SqlValue(qint64(remoteUpdated->toSecsSinceEpoch())) : sql::SqlValue()};
    values.reserve(std::size_t(statements.names.size()) + 1);
    for (size_t i = 0; i < ic::invoiceColumns().size(); ++i)
        values.push_back(ic::toLocal(r[kInvoiceShared + int(i)], ic::invoiceColumns()[i]));
    // A server without the column keeps the number this device holds.
    if (columns_->contains(QStringLiteral("invoices.order_number")))
        values.push_back(r[mark + 3].is_null() ? sql::SqlValue() : sql::SqlValue(QString::fromUtf8(r[mark + 3].c_str())));
    const bool fresh = local.empty();
    qint64 localId = 0;
    if (fresh) {
        values.push_back(sql::SqlValue(remoteId));
        c.execute(statements.insertInvoice, values);
        localId = c.lastInsertRowId();
        AppLogger::d(QStringLiteral("Inserted new invoice %1 from remote %2").arg(localId).arg(remoteId));
    } else {
        localId = local.front().valueAt(0).integer();
        updatePulledInvoice(localId, values, keepLocal);
        AppLogger::d(QStringLiteral("Updated local invoice %1 from remote %2").arg(localId).arg(remoteId));
    }
    storePulledLines(localId, fresh, lines, products, warehouse);
    if (lines.empty())
        AppLogger::w(QStringLiteral("Invoice %1 (remote %2) has no lines in remote database").arg(localId).arg(remoteId));
    transaction.commit();
}

// The server's row over the local document, but for the fields kept here.
void PostgresInvoiceSyncService::updatePulledInvoice(qint64 localId, const sql::Args& values,
                                                     const QSet<QString>& keepLocal)
{
    auto& c = db().connection();
    const QStringList& names = pullStatements().names;
    QStringList sets;
    sql::Args kept;
    // A server without the subscription column cannot say the link is gone: the local one stays.
    const bool serverHasSubscription = columns_->contains(QStringLiteral("invoices.subscription_id"));
    for (int i = 0; i < names.size(); ++i) {
        if (keepLocal.contains(names[i])) continue;
        if (!serverHasSubscription && names[i] == QLatin1String("subscription_id")) continue;
        sets << names[i] + QStringLiteral(" = ?");
        kept.push_back(values[std::size_t(i)]);
    }
    kept.push_back(sql::SqlValue(localId));
    c.execute(("UPDATE invoices SET " + sets.join(QStringLiteral(", ")) + ", is_pushed = 1 WHERE id = ?").toStdString(),
              kept);
    if (!keepLocal.isEmpty())
        c.execute("UPDATE invoices SET is_pushed = 0 WHERE id = ?", {sql::SqlValue(localId)});
}

// Lines by the server's id: receipts and options kept, only lines gone remotely removed.
void PostgresInvoiceSyncService::storePulledLines(qint64 localId, bool fresh, const std::vector<pqxx::row>& lines,
                                                  std::map<std::string, std::optional<QString>>& products,
                                                  const std::optional<QString>& warehouse)
{
    auto& c = db().connection();
    const std::vector<ic::Column> lineColumns = ic::lineColumns(*columns_);
    // Goods received here and not sent yet stay, unsent: the push adds them to the server's.
    const QHash<qint64, qint64> receipts = fresh ? QHash<qint64, qint64>{} : LineReceipts(c).unsentOf(localId);
    const auto receivedAt = std::find_if(lineColumns.begin(), lineColumns.end(), [](const ic::Column& column) {
        return std::string(column.name) == "received_quantity";
    });
    std::vector<child_tables::PulledChild> pulled;
    pulled.reserve(lines.size());
    for (const auto& l : lines) {
        const qint64 lineId = l[0].as<long long>();
        const auto product = l[1].is_null() ? std::nullopt : products[l[1].c_str()];
        // A line without its own warehouse takes the document's.
        const auto lineWarehouse = l[2].is_null() ? warehouse : ensureLocal("warehouses", QString::fromUtf8(l[2].c_str()));
        const auto lineUpdated = sync_values::parseRemoteDate(sync_values::fromRemote(l[3]));
        child_tables::PulledChild child{lineId,
                                        {product ? sql::SqlValue(*product) : sql::SqlValue(),
                                         lineWarehouse ? sql::SqlValue(*lineWarehouse) : sql::SqlValue(),
                                         lineUpdated ? sql::SqlValue(qint64(lineUpdated->toSecsSinceEpoch())) : sql::SqlValue()},
                                        receipts.contains(lineId) && receivedAt != lineColumns.end()};
        child.values.reserve(lineColumns.size() + 5);
        for (size_t i = 0; i < lineColumns.size(); ++i) child.values.push_back(ic::toLocal(l[kLineShared + int(i)], lineColumns[i]));
        // The line's columns follow its product, warehouse and updated_at.
        if (child.keepsUnsent) child.values[3 + std::size_t(receivedAt - lineColumns.begin())] = sql::SqlValue(receipts[lineId]);
        pulled.push_back(std::move(child));
    }
    child_tables::storeChildren(c, lineTable(), pullStatements().lines, localId, fresh, pulled);
}

}  // namespace orvo
