// The invoice pull: pages along the server's change marks, one local
// transaction per document, the fetch of one document by its server id that
// the pull and the delivery orders use for a document they miss, and the
// storing of one pulled document with its lines.
#include "app/services/sync/postgres_invoice_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/services/sync/child_table_runs.h"
#include "app/services/sync/invoice_sync_columns.h"
#include "app/services/sync/line_receipts.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_merge_rules.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <map>

namespace orvo {

namespace {

constexpr int kInvoicePullPage = 500;

}  // namespace

std::optional<qint64> PostgresInvoiceSyncService::localInvoice(qint64 remoteId)
{
    return integer_ids::localIdOf(db().connection(), QStringLiteral("invoices"), remoteId);
}

const QSet<QString>& PostgresInvoiceSyncService::columns(pqxx::connection& remote)
{
    if (!columns_) columns_ = invoice_columns::probe(remote);
    return *columns_;
}

const InvoicePullRows& PostgresInvoiceSyncService::pullRows()
{
    if (!pullRows_) {
        pullRows_.emplace(lineTable(), *columns_);
        linesClash_.reset();
    }
    return *pullRows_;
}

LinesClash& PostgresInvoiceSyncService::linesClash()
{
    const InvoicePullRows& rows = pullRows();
    if (!linesClash_) linesClash_.emplace(db().connection(), lineTable(), rows.lineStatements().names);
    return *linesClash_;
}

void PostgresInvoiceSyncService::syncSingleInvoiceByRemoteId(qint64 remoteId)
{
    if (references_.fetching(remoteId)) return;
    const auto remote = SyncConnection::open();
    (void)columns(*remote);
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.invoices"));
    pqxx::result rows;
    std::vector<pqxx::row> lines;
    {
        pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(*remote);
        rows = sync_sql::exec(tx, QStringLiteral("SELECT %1 FROM public.invoices WHERE id = $1::bigint").arg(pullRows().documentColumns()),
                              {std::to_string(remoteId)});
        if (!rows.empty())
            // The array text made by QString: g++ 12 -O2 misreads `"{" + std::to_string(...)` (-Wstringop-overflow).
            for (const auto& l : sync_sql::exec(tx, pullRows().lineSelect(), {QStringLiteral("{%1}").arg(remoteId).toStdString()}))
                lines.push_back(l);
    }
    if (rows.empty()) {
        AppLogger::w(QStringLiteral("Invoice not found in remote database: remote_id=%1").arg(remoteId));
        return;
    }
    applyPulled(rows[0], lines);
    linesClash().sendRecords(*remote);
    const auto local = localInvoice(remoteId);
    AppLogger::i(QStringLiteral("Fetched and applied missing invoice: remote_id=%1, local_id=%2 with %3 lines")
                     .arg(remoteId)
                     .arg(local ? QString::number(*local) : QStringLiteral("none"))
                     .arg(lines.size()));
}

void PostgresInvoiceSyncService::pull()
{
    AppLogger::d(QStringLiteral("=== INVOICE PULL SYNC START ==="));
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
    // What the last run found here may have gone since; the server's columns may have changed.
    references_.forgetFoundHere();
    pullRows_.reset();
    linesClash_.reset();
    const InvoicePullRows& rows = pullRows();
    child_tables::ParentPull pull;
    pull.table = QStringLiteral("invoices");
    pull.one = QStringLiteral("Invoice");
    pull.query = PullPageReader::Query{rows.documentColumns(), QStringLiteral("public.invoices"), rows.width(),
                                       kInvoicePullPage};
    pull.query.children = [lines = rows.lineSelect()](pqxx::transaction_base& tx, const std::string& ids) {
        return sync_sql::exec(tx, lines, {ids});
    };
    pull.markColumn = rows.markColumn();
    pull.childParentColumn = rows.lineDocumentColumn();
    // The documents' server id stays indexed: the pull looks them up by it.
    pull.localTables = QStringList{QStringLiteral("invoice_lines"), QStringLiteral("invoices")};
    pull.keptIndexes = QSet<QString>{QStringLiteral("idx_invoices_remote_id")};
    pull.store = [this](const pqxx::row& invoice, const std::vector<pqxx::row>& lines) { applyPulled(invoice, lines); };
    child_tables::pullParents(*remote, db(), watermarks(), pullBatch_, std::move(pull), progress_);
    linesClash().sendRecords(*remote);
    // What other devices recorded of the documents they merged (their conflicts name the server's ids).
    sync_merge::fetchRecords(*remote, db().connection(), QStringLiteral("invoices"), [this](const QString& serverId) {
        const auto local = localInvoice(serverId.toLongLong());
        return local ? std::optional<QString>(QString::number(*local)) : std::nullopt;
    });
    AppLogger::d(QStringLiteral("=== INVOICE PULL SYNC COMPLETE ==="));
}


void PostgresInvoiceSyncService::applyPulled(const pqxx::row& r, const std::vector<pqxx::row>& lines)
{
    const qint64 remoteId = r[0].as<long long>();
    // Documents being stored are not fetched again by the references of those they fetch.
    references_.startFetching(remoteId);
    struct Done {
        InvoiceReferences& references;
        qint64 id;
        ~Done() { references.endFetching(id); }
    } done{references_, remoteId};
    const QString customer = references_.customer(r, remoteId);
    const auto warehouse = r[2].is_null() ? std::nullopt : references_.local("warehouses", QString::fromUtf8(r[2].c_str()));
    std::map<std::string, std::optional<QString>> products;
    for (const auto& l : lines)
        if (!l[1].is_null() && !products.count(l[1].c_str()))
            products[l[1].c_str()] = references_.local("products", QString::fromUtf8(l[1].c_str()));
    // Referenced documents and the subscription come first, each in its own transaction.
    const InvoicePullRows& rows = pullRows();
    const sql::SqlValue original = references_.localReference(r[InvoicePullRows::kOriginal], remoteId);
    const sql::SqlValue confirmed = references_.localReference(r[rows.confirmedColumn()], remoteId);
    const sql::SqlValue subscription = references_.localSubscription(r[rows.subscriptionColumn()]);
    auto& c = db().connection();
    const auto remoteUpdated = sync_values::parseRemoteDate(sync_values::fromRemote(r[InvoicePullRows::kUpdated]));
    sql::Transaction transaction(c);
    // The document is stored whole, lines too: its unsent lines' stamps count as its own.
    const pqxx::field edits = r[rows.editsColumn()];
    const qint64 mark = r[rows.markColumn()].as<long long>();
    const child_tables::LocalParent local = child_tables::localParent(
        c, lineTable(), remoteId, remoteUpdated, edits.is_null() ? QByteArray() : QByteArray(edits.c_str()), mark);
    if (local.keepWhole) {
        // Its push replaces the server's lines: those another device made are on record.
        if (local.childrenChangedThere)
            linesClash().record(*local.id, remoteId, local, linesClash().localLines(*local.id),
                                linesClash().pulledLines(lines));
        transaction.commit();
        return;
    }
    const QString lost = local.replaced ? linesClash().dropLostEdit(*local.id) : QString();
    sql::Args values = rows.documentValues(r, customer, warehouse, original, confirmed, subscription, remoteUpdated);
    const bool fresh = !local.id;
    qint64 localId = 0;
    if (fresh) {
        values.push_back(sql::SqlValue(remoteId));
        c.execute(rows.insertDocument(), values);
        localId = c.lastInsertRowId();
        AppLogger::d(QStringLiteral("Inserted new invoice %1 from remote %2").arg(localId).arg(remoteId));
    } else {
        localId = *local.id;
        child_tables::updateParent(c, lineTable(), localId, rows.documentNames(), values, local.keepLocal, rows.keptHere());
        AppLogger::d(QStringLiteral("Updated local invoice %1 from remote %2").arg(localId).arg(remoteId));
    }
    storePulledLines(localId, fresh, lines, products, warehouse);
    child_tables::storedFrom(c, lineTable(), localId, mark);
    if (local.replaced) linesClash().record(localId, remoteId, local, lost, linesClash().localLines(localId));
    if (lines.empty())
        AppLogger::w(QStringLiteral("Invoice %1 (remote %2) has no lines in remote database").arg(localId).arg(remoteId));
    transaction.commit();
}

// Lines by the server's id: receipts and options kept, only lines gone remotely removed.
void PostgresInvoiceSyncService::storePulledLines(qint64 localId, bool fresh, const std::vector<pqxx::row>& lines,
                                                  std::map<std::string, std::optional<QString>>& products,
                                                  const std::optional<QString>& warehouse)
{
    auto& c = db().connection();
    const InvoicePullRows& rows = pullRows();
    // Goods received here and not sent yet stay, unsent: the push adds them to the server's.
    const QHash<qint64, qint64> receipts = fresh ? QHash<qint64, qint64>{} : LineReceipts(c).unsentOf(localId);
    std::vector<child_tables::PulledChild> pulled;
    pulled.reserve(lines.size());
    for (const auto& l : lines) {
        const qint64 lineId = l[0].as<long long>();
        const auto product = l[1].is_null() ? std::nullopt : products[l[1].c_str()];
        // A line without its own warehouse takes the document's.
        const auto lineWarehouse = l[2].is_null() ? warehouse : references_.local("warehouses", QString::fromUtf8(l[2].c_str()));
        const auto received = receipts.contains(lineId) ? std::optional<qint64>(receipts[lineId]) : std::nullopt;
        pulled.push_back(rows.line(l, product, lineWarehouse, received));
    }
    child_tables::storeChildren(c, lineTable(), rows.lineStatements(), localId, fresh, std::move(pulled));
}

}  // namespace orvo
