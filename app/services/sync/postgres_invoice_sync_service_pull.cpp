// The invoice pull: pages along the server's change marks, one local
// transaction per document, the fetch of one document by its server id that
// the pull and the delivery orders use for a document they miss, and the
// storing of one pulled document with its lines.
#include "app/services/sync/postgres_invoice_sync_service.h"

#include "app/services/sync/change_tracking.h"
#include "app/services/sync/child_table_runs.h"
#include "app/services/sync/line_receipts.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/integer_server_ids.h"
#include "app/services/sync/invoice_pull_layout.h"
#include "app/services/sync/invoice_sync_columns.h"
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

using invoice_pull::kInvoiceShared;
using invoice_pull::kLineShared;

int invMarkColumn()
{
    return invoice_pull::markColumn();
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
    if (references_.fetching(remoteId)) return;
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

void PostgresInvoiceSyncService::pull()
{
    AppLogger::i(QStringLiteral("=== INVOICE PULL SYNC START ==="));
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
    pullStatements_.reset();
    child_tables::ParentPull pull;
    pull.table = QStringLiteral("invoices");
    pull.one = QStringLiteral("Invoice");
    pull.query = PullPageReader::Query{invoiceColumnList(), QStringLiteral("public.invoices"), invMarkColumn() + 4,
                                       kInvoicePullPage};
    pull.query.children = [lines = lineSelect()](pqxx::transaction_base& tx, const std::string& ids) {
        return sync_sql::exec(tx, lines, {ids});
    };
    pull.markColumn = invMarkColumn();
    pull.childParentColumn = kLineShared + int(ic::lineColumns(*columns_).size());
    // The documents' server id stays indexed: the pull looks them up by it.
    pull.localTables = QStringList{QStringLiteral("invoice_lines"), QStringLiteral("invoices")};
    pull.keptIndexes = QSet<QString>{QStringLiteral("idx_invoices_remote_id")};
    pull.store = [this](const pqxx::row& invoice, const std::vector<pqxx::row>& lines) { applyPulled(invoice, lines); };
    child_tables::pullParents(*remote, db(), watermarks(), pullBatch_, std::move(pull), progress_);
    AppLogger::i(QStringLiteral("=== INVOICE PULL SYNC COMPLETE ==="));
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
    const int mark = invoice_pull::markColumn();
    const sql::SqlValue original = references_.localReference(r[3], remoteId);
    const sql::SqlValue confirmed = references_.localReference(r[mark + 1], remoteId);
    const sql::SqlValue subscription = references_.localSubscription(r[mark + 2]);
    auto& c = db().connection();
    const auto remoteUpdated = sync_values::parseRemoteDate(sync_values::fromRemote(r[4]));
    sql::Transaction transaction(c);
    // The document is stored whole, lines too: its unsent lines' stamps count as its own.
    const child_tables::LocalParent local = child_tables::localParent(c, lineTable(), remoteId, remoteUpdated);
    if (local.keepWhole) return;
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
    const bool fresh = !local.id;
    qint64 localId = 0;
    if (fresh) {
        values.push_back(sql::SqlValue(remoteId));
        c.execute(statements.insertInvoice, values);
        localId = c.lastInsertRowId();
        AppLogger::d(QStringLiteral("Inserted new invoice %1 from remote %2").arg(localId).arg(remoteId));
    } else {
        localId = *local.id;
        // A server without the subscription column cannot say the link is gone: the local one stays.
        const QSet<QString> leave = columns_->contains(QStringLiteral("invoices.subscription_id"))
                                        ? QSet<QString>{}
                                        : QSet<QString>{QStringLiteral("subscription_id")};
        child_tables::updateParent(c, lineTable(), localId, statements.names, values, local.keepLocal, leave);
        AppLogger::d(QStringLiteral("Updated local invoice %1 from remote %2").arg(localId).arg(remoteId));
    }
    storePulledLines(localId, fresh, lines, products, warehouse);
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
        const auto lineWarehouse = l[2].is_null() ? warehouse : references_.local("warehouses", QString::fromUtf8(l[2].c_str()));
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
